// Platform: packed sounds (packed.h). The packed form: "LPS1", the kind (0 deflated as it is, 1
// predicted), the unpacked size (4 bytes, little-endian), and the zlib stream.
//
// A predicted sound is the WAV's 44-byte header; for each block of 4096 samples, its predictor:
// the order (one byte, up to 32), the fraction bits of its coefficients (one byte, up to 30) and
// that many coefficients (4 bytes each, little-endian); every sample's miss, the sample less its
// prediction from the samples before it, folded to small unsigned numbers, low bytes first and high
// bytes after; then whatever bytes follow the samples, as they are. The prediction is integer
// arithmetic, so the unpacker gets back the very samples the packer saw, on every machine.
#include "sound/packed.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

constexpr char kMagic[4] = {'L', 'P', 'S', '1'};
constexpr size_t kHeader = 9, kWavHeader = 44, kMostUnpacked = 64u << 20;
// Coefficients of about 20 significant bits: fewer miss more, more buy nothing. Orders past 32
// save a few kilobytes more on the held notes, at twice the time to unpack them.
constexpr int kBlock = 4096, kMostOrder = 32, kMostShift = 30, kPrecision = 20;
constexpr double kPi = 3.14159265358979323846;
enum Kind : uint8_t { kAsItIs = 0, kPredicted = 1 };

// A sample's prediction: the sum of the samples before it, each times its coefficient (the
// nearest first), with `shift` fraction bits.
struct Predictor
{
    std::vector<int32_t> c;
    int shift = 0;
};

bool PlainWav16(const std::vector<uint8_t>& wav)
{
    return wav.size() >= kWavHeader && std::memcmp(wav.data(), "RIFF", 4) == 0 &&
           std::memcmp(wav.data() + 8, "WAVEfmt ", 8) == 0 && wav[20] == 1 && wav[21] == 0 &&
           wav[34] == 16 && wav[35] == 0 && std::memcmp(wav.data() + 36, "data", 4) == 0;
}

uint32_t Get32(const uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
}

// How many samples the "data" chunk holds, as far as the file goes.
size_t SampleCount(const std::vector<uint8_t>& wav)
{
    return std::min<size_t>(Get32(wav.data() + 40), wav.size() - kWavHeader) / 2;
}

// The prediction of sample `i` from the ones before it (none before the first).
int16_t Predict(const Predictor& p, const int16_t* s, size_t i)
{
    const size_t order = std::min(p.c.size(), i);
    const int16_t* before = s + i - 1;
    // Four sums, so that each product need not wait for the one before it.
    int64_t a = 0, b = 0, c = 0, d = 0;
    size_t j = 0;
    for (; j + 4 <= order; j += 4, before -= 4) {
        a += int64_t{p.c[j]} * before[0];
        b += int64_t{p.c[j + 1]} * before[-1];
        c += int64_t{p.c[j + 2]} * before[-2];
        d += int64_t{p.c[j + 3]} * before[-3];
    }
    for (; j < order; ++j, --before) a += int64_t{p.c[j]} * before[0];
    // Rounded down, whatever the sign: shifted while positive (the sum is far below 2^62), so as
    // not to lean on how a compiler shifts negative numbers.
    constexpr uint64_t kLift = uint64_t{1} << 62;
    const int64_t total = a + b + c + d;
    const uint64_t q = ((static_cast<uint64_t>(total) + kLift) >> p.shift) - (kLift >> p.shift);
    return static_cast<int16_t>(static_cast<uint16_t>(q));
}

uint16_t Fold(int16_t miss)
{
    return static_cast<uint16_t>(miss < 0 ? ~(2 * static_cast<uint32_t>(miss)) : 2 * miss);
}

int16_t Unfold(uint16_t folded)
{
    return static_cast<int16_t>(folded & 1 ? ~(folded >> 1) : folded >> 1);
}

int16_t Miss(const Predictor& p, const int16_t* s, size_t i)
{
    return static_cast<int16_t>(static_cast<uint16_t>(s[i] - Predict(p, s, i)));
}

// The linear predictors of every order up to kMostOrder that fit `n` samples from `s` best, by
// the windowed autocorrelation and Levinson's recursion; the packer keeps whichever misses least.
std::vector<std::vector<double>> Fits(const int16_t* s, size_t n)
{
    std::vector<double> x(n), r(kMostOrder + 1, 0.0);
    for (size_t i = 0; i < n; ++i) x[i] = s[i] * (0.5 - 0.5 * std::cos(2 * kPi * (i + 0.5) / n));
    for (int k = 0; k <= kMostOrder; ++k)
        for (size_t i = k; i < n; ++i) r[k] += x[i] * x[i - k];
    std::vector<std::vector<double>> fits{{}};
    std::vector<double> a;
    double error = r[0] * (1 + 1e-9);
    for (int m = 1; m <= kMostOrder && error > 0; ++m) {
        double k = r[m];
        for (int j = 0; j < m - 1; ++j) k -= a[j] * r[m - 1 - j];
        k /= error;
        std::vector<double> next(m);
        for (int j = 0; j < m - 1; ++j) next[j] = a[j] - k * a[m - 2 - j];
        next[m - 1] = k;
        a = next;
        error *= 1 - k * k;
        fits.push_back(a);
    }
    return fits;
}

// About how many bits the block's misses and its predictor cost.
double Cost(const Predictor& p, const int16_t* s, size_t from, size_t to)
{
    double bits = 32.0 * p.c.size();
    for (size_t i = from; i < to; ++i) bits += std::log2(1.0 + Fold(Miss(p, s, i)));
    return bits;
}

std::vector<uint8_t> Predicted(const std::vector<uint8_t>& wav)
{
    const size_t n = SampleCount(wav);
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<int16_t>(wav[kWavHeader + 2 * i] | wav[kWavHeader + 2 * i + 1] << 8);
    std::vector<uint8_t> out(wav.begin(), wav.begin() + kWavHeader), low, high;
    for (size_t from = 0; from < n; from += kBlock) {
        const size_t to = std::min(n, from + kBlock);
        Predictor best{{1}, 0};
        double bestCost = Cost(best, s.data(), from, to);
        for (const std::vector<double>& fit : Fits(s.data() + from, to - from)) {
            // As many fraction bits as the largest coefficient leaves room for.
            double largest = 0;
            for (double a : fit) largest = std::max(largest, std::fabs(a));
            Predictor p;
            p.shift = std::clamp(
                kPrecision - static_cast<int>(std::ceil(std::log2(largest + 1e-9))), 0, kMostShift);
            for (double a : fit)
                p.c.push_back(static_cast<int32_t>(std::clamp<long long>(
                    std::llround(std::ldexp(a, p.shift)), INT32_MIN, INT32_MAX)));
            const double cost = Cost(p, s.data(), from, to);
            if (cost < bestCost) best = p, bestCost = cost;
        }
        out.push_back(static_cast<uint8_t>(best.c.size()));
        out.push_back(static_cast<uint8_t>(best.shift));
        for (int32_t c : best.c)
            for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(uint32_t(c) >> (8 * b)));
        for (size_t i = from; i < to; ++i) {
            const uint16_t folded = Fold(Miss(best, s.data(), i));
            low.push_back(static_cast<uint8_t>(folded));
            high.push_back(static_cast<uint8_t>(folded >> 8));
        }
    }
    out.insert(out.end(), low.begin(), low.end());
    out.insert(out.end(), high.begin(), high.end());
    out.insert(out.end(), wav.begin() + kWavHeader + 2 * n, wav.end());
    return out;
}

// `plain`, a predicted sound as it came out of zlib, back into the WAV of `size` bytes.
bool Unpredict(const std::vector<uint8_t>& plain, size_t size, std::vector<uint8_t>* wav)
{
    if (plain.size() < kWavHeader || size < kWavHeader) return false;
    wav->assign(plain.begin(), plain.begin() + kWavHeader);
    if (!PlainWav16(*wav)) return false;
    wav->resize(size);
    const size_t n = SampleCount(*wav);
    std::vector<Predictor> predictors;
    size_t at = kWavHeader;
    for (size_t from = 0; from < n; from += kBlock) {
        if (plain.size() - at < 2 || plain[at] > kMostOrder || plain[at + 1] > kMostShift)
            return false;
        Predictor p{std::vector<int32_t>(plain[at]), plain[at + 1]};
        at += 2;
        if (plain.size() - at < 4 * p.c.size()) return false;
        for (int32_t& c : p.c) c = static_cast<int32_t>(Get32(&plain[at])), at += 4;
        predictors.push_back(p);
    }
    if (plain.size() - at != 2 * n + (size - kWavHeader - 2 * n)) return false;
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) {
        const uint16_t folded = static_cast<uint16_t>(plain[at + i] | plain[at + n + i] << 8);
        const int16_t guess = Predict(predictors[i / kBlock], s.data(), i);
        s[i] = static_cast<int16_t>(static_cast<uint16_t>(guess + Unfold(folded)));
        (*wav)[kWavHeader + 2 * i] = static_cast<uint8_t>(s[i]);
        (*wav)[kWavHeader + 2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(s[i]) >> 8);
    }
    std::copy(plain.begin() + at + 2 * n, plain.end(), wav->begin() + kWavHeader + 2 * n);
    return true;
}

}  // namespace

std::vector<uint8_t> PackSound(const std::vector<uint8_t>& wav)
{
    const Kind kind = PlainWav16(wav) ? kPredicted : kAsItIs;
    const std::vector<uint8_t> plain = kind == kPredicted ? Predicted(wav) : wav;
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
    const size_t unpacked = Get32(bytes + 5);
    if ((kind != kAsItIs && kind != kPredicted) || unpacked > kMostUnpacked) return false;
    // A predicted sound is never larger than its WAV and the block table.
    const size_t most = unpacked + (unpacked / 2 / kBlock + 1) * (2 + 4 * kMostOrder);
    std::vector<uint8_t> plain(kind == kAsItIs ? unpacked : most);
    uLongf length = static_cast<uLongf>(plain.size());
    if (uncompress(plain.data(), &length, bytes + kHeader, static_cast<uLong>(size - kHeader)) !=
        Z_OK) {
        return false;
    }
    plain.resize(length);
    if (kind == kPredicted) return Unpredict(plain, unpacked, wav);
    if (length != unpacked) return false;
    *wav = std::move(plain);
    return true;
}

}  // namespace platform
