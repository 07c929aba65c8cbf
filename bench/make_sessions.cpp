// Benchmarks: recordings for the scoreboard's load, made by the game here: COUNT sessions of
// MINUTES minutes of seeded play each (a new game after each lost one), every one another
// session (another start on the clock, another seed), written to FOLDER/session-N.lanepop.
//   make_sessions FOLDER COUNT MINUTES
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game.h"
#include "input/keys.h"
#include "player.h"
#include "recording/recording.h"
#include "script.h"
#include "seam.h"
#include "system.h"

using namespace platform;

namespace {

struct Ended
{
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_sessions FOLDER COUNT MINUTES\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int count = std::atoi(argv[2]);
    const double minutes = std::atof(argv[3]);
    for (int i = 1; i <= count; ++i) {
        const std::string path = folder + "/session-" + std::to_string(i) + ".lanepop";
        std::remove(path.c_str());
        script = Script{};
        script.player = ScriptedPlayer{static_cast<uint32_t>(i)};
        script.frames = static_cast<int>(minutes * 3600);
        seam::Reset();
        seam::UseHeadless();
        seam::UseManualClock(1000 + 1000 * i);
        seam::SetEndHook([](int) { throw Ended{}; });
        std::string error;
        if (!RecordTo(path, "1.0.0", &error)) {
            std::fprintf(stderr, "make_sessions: %s\n", error.c_str());
            return 1;
        }
        seam::SetFrameHook(PlayScript);
        try {
            RunSession(RunProgram);
        } catch (const Ended&) {
        }
        seam::Reset();
    }
    return 0;
}
