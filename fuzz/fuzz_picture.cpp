// Fuzz target: arbitrary bytes through the picture loader's decoding, cutting and masking.
// The first four bytes choose the cell size and the cells asked for; the rest is the file.
#include <cstddef>
#include <cstdint>

#include "canvas/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    const int cellWidth = data[0] % 65, cellHeight = data[1] % 65;
    const int first = data[2] % 24 - 2, count = data[3] % 40 - 2;
    const auto picture = platform::DecodePng(data + 4, size - 4);
    if (!picture) return 0;
    std::vector<platform::Frame> frames =
        platform::CutCells(*picture, cellWidth, cellHeight, first, count);
    frames.push_back(
        platform::Frame{picture->width, picture->height, picture->channels, picture->pixels});
    for (platform::Frame& f : frames) platform::MaskFrame(f);
    return 0;
}
