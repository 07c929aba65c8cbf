// End-to-end helper: the sounds in a recording, and the length of a WAV file.
//   soundprobe sounds FILE RATE   FILE holds signed 16-bit stereo frames at RATE; prints a line
//                                 per sound heard: its start and its length in milliseconds,
//                                 from the loudness of 10 ms windows. Quiet of 200 ms or more
//                                 parts two sounds.
//   soundprobe gaps FILE RATE     the same, with two more numbers a line: the dropouts inside
//                                 the sound (stretches of 1 ms or more of exact silence, which a
//                                 player that was not fed in time leaves) and their milliseconds
//   soundprobe length FILE.wav    prints the length of the WAV file's sound in milliseconds
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int kWindowMs = 10;
constexpr int kQuietWindows = 20;   // 200 ms
constexpr double kLoudRms = 0.001;  // about -60 dB of full scale

std::vector<unsigned char> ReadAll(const char* path)
{
    std::vector<unsigned char> bytes;
    if (FILE* f = std::fopen(path, "rb")) {
        unsigned char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

uint32_t Le32(const unsigned char* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Stretches of at least 1 ms of exact silence between sound in [from, to), and their length in
// milliseconds.
std::pair<int, double> Dropouts(const std::vector<unsigned char>& bytes, size_t from, size_t to,
                                int rate)
{
    int count = 0;
    size_t silent = 0, total = 0;
    bool sounded = false;
    const size_t shortest = static_cast<size_t>(rate) / 1000;
    for (size_t i = from; i < to; ++i) {
        const uint32_t frame = Le32(&bytes[4 * i]);
        if (frame == 0) {
            ++silent;
            continue;
        }
        if (sounded && silent >= shortest) {
            ++count;
            total += silent;
        }
        sounded = true;
        silent = 0;
    }
    return {count, static_cast<double>(total) * 1000.0 / rate};
}

int Sounds(const char* path, int rate, bool gaps)
{
    const auto bytes = ReadAll(path);
    const size_t frames = bytes.size() / 4;
    const size_t window = static_cast<size_t>(rate) * kWindowMs / 1000;
    std::vector<bool> loud;
    for (size_t start = 0; start + window <= frames; start += window) {
        double sum = 0;
        for (size_t i = start; i < start + window; ++i) {
            for (int c = 0; c < 2; ++c) {
                const auto* p = &bytes[4 * i + 2 * c];
                const double v = static_cast<int16_t>(p[0] | p[1] << 8) / 32768.0;
                sum += v * v;
            }
        }
        loud.push_back(std::sqrt(sum / (2.0 * window)) > kLoudRms);
    }
    for (size_t i = 0; i < loud.size();) {
        if (!loud[i]) {
            ++i;
            continue;
        }
        size_t last = i, quiet = 0;
        for (size_t j = i + 1; j < loud.size() && quiet < kQuietWindows; ++j) {
            if (loud[j]) {
                last = j;
                quiet = 0;
            } else {
                ++quiet;
            }
        }
        std::printf("%zu %zu", i * kWindowMs, (last + 1 - i) * kWindowMs);
        if (gaps) {
            const auto [count, ms] = Dropouts(bytes, i * window, (last + 1) * window, rate);
            std::printf(" %d %.1f", count, ms);
        }
        std::printf("\n");
        i = last + 1;
    }
    return 0;
}

int Length(const char* path)
{
    const auto b = ReadAll(path);
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(&b[8], "WAVE", 4))
        return 1;
    uint32_t byteRate = 0;
    for (size_t pos = 12; pos + 8 <= b.size();) {
        const uint32_t size = Le32(&b[pos + 4]);
        if (!std::memcmp(&b[pos], "fmt ", 4) && pos + 16 <= b.size()) byteRate = Le32(&b[pos + 16]);
        if (!std::memcmp(&b[pos], "data", 4) && byteRate) {
            std::printf("%llu\n", static_cast<unsigned long long>(size) * 1000 / byteRate);
            return 0;
        }
        pos += 8 + size + (size & 1);
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "sounds") == 0)
        return Sounds(argv[2], std::atoi(argv[3]), false);
    if (argc == 4 && std::strcmp(argv[1], "gaps") == 0)
        return Sounds(argv[2], std::atoi(argv[3]), true);
    if (argc == 3 && std::strcmp(argv[1], "length") == 0) return Length(argv[2]);
    std::fprintf(stderr, "usage: soundprobe sounds|gaps FILE RATE | soundprobe length FILE.wav\n");
    return 2;
}
