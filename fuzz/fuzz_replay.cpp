// Fuzz target: the reader of recordings, and playing one back against the questions a game asks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "input/input.h"
#include "recording/recording.h"
#include "seam.h"
#include "system.h"

namespace {
struct Ended
{
};
void ThrowEnded(int)
{
    throw Ended{};
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace platform;
    seam::Reset();
    seam::UseManualClock(1000);
    seam::SetEndHook(ThrowEnded);
    std::string error;
    if (!ReplayFromBytes(std::vector<uint8_t>(data, data + size), "input", "1.0.0", &error))
        return 0;
    // A frame's questions, over and over, until the recording ends or does not fit: the game
    // loop's wait first, then the keys. A replay whose recorded clock stands still from one
    // wait to the next must sleep through each of them, never run on without waiting.
    const int32_t start = seam::Clock();
    int stillWaits = 0;
    int32_t lastClock = 0;
    try {
        for (int frame = 0; frame < 2000; ++frame) {
            const int32_t clock = Millisecs();
            stillWaits += frame > 0 && clock == lastClock;
            lastClock = clock;
            Delay(1);
            for (int key : {kKeyUp, kKeyDown, kKeyLeft, kKeyRight}) KeyDown(key);
            KeyHit(kKeySpace);
            Millisecs();
            KeyHit(kKeyEscape);
            KeyHit(kKeyP);
            FocusLost();
        }
    } catch (const Ended&) {
    }
    if (ClockDiff(seam::Clock(), start) < stillWaits) __builtin_trap();
    return 0;
}
