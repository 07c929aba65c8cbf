// Fuzz target: arbitrary bytes through the sound loader.
#include <cstddef>
#include <cstdint>

#include "sound/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto sound = platform::DecodeWav(data, size);
    if (sound && sound->samples) {
        volatile float sum = 0;
        for (float s : *sound->samples) sum = sum + s;
    }
    return 0;
}
