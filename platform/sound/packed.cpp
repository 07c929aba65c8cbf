// Platform: packed sounds (packed.h). The packed form: "LPS1", the kind (0 deflated as it is, 1
// with its samples as steps in two planes), the unpacked size (4 bytes, little-endian), and the
// zlib stream.
#include "sound/packed.h"

#include <zlib.h>

#include <cstring>

namespace platform {
namespace {

constexpr char kMagic[4] = {'L', 'P', 'S', '1'};
constexpr size_t kHeader = 9, kWavHeader = 44, kMostUnpacked = 64u << 20;
enum Kind : uint8_t { kAsItIs = 0, kSteps = 1 };

bool PlainWav16(const std::vector<uint8_t>& wav)
{
    return wav.size() >= kWavHeader && std::memcmp(wav.data(), "RIFF", 4) == 0 &&
           std::memcmp(wav.data() + 8, "WAVEfmt ", 8) == 0 && wav[20] == 1 && wav[21] == 0 &&
           wav[34] == 16 && wav[35] == 0 && std::memcmp(wav.data() + 36, "data", 4) == 0;
}

// The samples after the header as steps, low bytes first and high bytes after; an odd byte at
// the end stays where it is. `Unsteps` undoes it.
std::vector<uint8_t> Steps(const std::vector<uint8_t>& wav)
{
    std::vector<uint8_t> out(wav.begin(), wav.end());
    const size_t n = (wav.size() - kWavHeader) / 2;
    uint16_t last = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint16_t s =
            static_cast<uint16_t>(wav[kWavHeader + 2 * i] | wav[kWavHeader + 2 * i + 1] << 8);
        const uint16_t step = static_cast<uint16_t>(s - last);
        last = s;
        out[kWavHeader + i] = static_cast<uint8_t>(step);
        out[kWavHeader + n + i] = static_cast<uint8_t>(step >> 8);
    }
    return out;
}

void Unsteps(std::vector<uint8_t>* wav)
{
    std::vector<uint8_t>& w = *wav;
    const size_t n = (w.size() - kWavHeader) / 2;
    const std::vector<uint8_t> planes(w.begin() + kWavHeader, w.begin() + kWavHeader + 2 * n);
    uint16_t last = 0;
    for (size_t i = 0; i < n; ++i) {
        last = static_cast<uint16_t>(last + (planes[i] | planes[n + i] << 8));
        w[kWavHeader + 2 * i] = static_cast<uint8_t>(last);
        w[kWavHeader + 2 * i + 1] = static_cast<uint8_t>(last >> 8);
    }
}

}  // namespace

std::vector<uint8_t> PackSound(const std::vector<uint8_t>& wav)
{
    const Kind kind = PlainWav16(wav) ? kSteps : kAsItIs;
    const std::vector<uint8_t> plain = kind == kSteps ? Steps(wav) : wav;
    uLongf length = compressBound(static_cast<uLong>(plain.size()));
    std::vector<uint8_t> out(kHeader + length);
    std::memcpy(out.data(), kMagic, 4);
    out[4] = kind;
    for (int i = 0; i < 4; ++i) out[5 + i] = static_cast<uint8_t>(wav.size() >> (8 * i));
    if (compress2(out.data() + kHeader, &length, plain.data(), static_cast<uLong>(plain.size()),
                  9) != Z_OK) {
        return {};
    }
    out.resize(kHeader + length);
    return out;
}

bool UnpackSound(const uint8_t* bytes, size_t size, std::vector<uint8_t>* wav, bool* packed)
{
    *packed = bytes && size >= kHeader && std::memcmp(bytes, kMagic, 4) == 0;
    if (!*packed) return false;
    const Kind kind = static_cast<Kind>(bytes[4]);
    const size_t unpacked = bytes[5] | bytes[6] << 8 | bytes[7] << 16 | size_t{bytes[8]} << 24;
    if ((kind != kAsItIs && kind != kSteps) || unpacked > kMostUnpacked) return false;
    wav->assign(unpacked, 0);
    uLongf length = static_cast<uLongf>(unpacked);
    if (uncompress(wav->data(), &length, bytes + kHeader, static_cast<uLong>(size - kHeader)) !=
            Z_OK ||
        length != unpacked) {
        return false;
    }
    if (kind == kSteps) {
        if (!PlainWav16(*wav)) return false;
        Unsteps(wav);
    }
    return true;
}

}  // namespace platform
