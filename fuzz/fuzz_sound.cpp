// Fuzz target: arbitrary bytes through the sound loader, and through the unpacker of built-in
// sounds to the loader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/packed.h"
#include "sound/sound.h"

namespace {

void Decode(const uint8_t* data, size_t size)
{
    const auto sound = platform::DecodeWav(data, size);
    if (sound && sound->samples) {
        volatile float sum = 0;
        for (float s : *sound->samples) sum = sum + s;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Decode(data, size);
    std::vector<uint8_t> wav;
    bool packed = false;
    if (platform::UnpackSound(data, size, &wav, &packed)) Decode(wav.data(), wav.size());
    return 0;
}
