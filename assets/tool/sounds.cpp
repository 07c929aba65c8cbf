// Asset generator: the five sound effects, synthesised from short recipes, and WAV writing.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "tool.h"

namespace assetgen {
namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

int SamplesFor(double ms)
{
    return static_cast<int>(std::lround(ms * kRate / 1000.0));
}

// A fixed noise source, so that every build makes the same bytes.
struct Noise
{
    uint32_t state = 12345;
    double Next()
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 8388608.0 - 1.0;
    }
};

// One-pole low-pass filter.
struct LowPass
{
    double a, y = 0;
    explicit LowPass(double cutoffHz) : a(1 - std::exp(-2 * kPi * cutoffHz / kRate)) {}
    double operator()(double x) { return y += a * (x - y); }
};

// Two-pole resonant band-pass filter.
struct BandPass
{
    double b0, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    BandPass(double hz, double q)
    {
        const double w = 2 * kPi * hz / kRate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        b0 = alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    double operator()(double x)
    {
        const double y = b0 * x - b0 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// Thrown: two short airy thumps, the second a little higher.
Samples Kick()
{
    Samples s(SamplesFor(181));
    Noise noise;
    for (int burst = 0; burst < 2; ++burst) {
        const int start = SamplesFor(burst * 92.0);
        LowPass tone(2200 + burst * 900);
        double phase = 0;
        for (int i = 0; i < SamplesFor(80) && start + i < static_cast<int>(s.size()); ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double env = std::exp(-t / 0.018);
            phase += 2 * kPi * (260 + burst * 70) * std::exp(-t / 0.03) / kRate;
            s[start + i] += env * (0.55 * std::sin(phase) + 0.6 * tone(noise.Next()));
        }
    }
    return s;
}

// Popped: a springy squash, a fast drop in pitch that wobbles back up.
Samples Stomp()
{
    Samples s(SamplesFor(275));
    Noise noise;
    LowPass squelch(1200);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double pitch = 140 + 420 * std::exp(-t / 0.025) +
                             60 * std::sin(2 * kPi * 22 * t) * std::exp(-t / 0.12);
        phase += 2 * kPi * pitch / kRate;
        const double body = std::sin(phase) + 0.3 * std::sin(2 * phase);
        s[i] =
            std::exp(-t / 0.08) * body * 0.7 + std::exp(-t / 0.012) * squelch(noise.Next()) * 0.8;
    }
    return s;
}

// Swapped: a dull wooden knock.
Samples Bump()
{
    Samples s(SamplesFor(215));
    Noise noise;
    LowPass click(900);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double knock = std::sin(2 * kPi * 118 * t) + 0.5 * std::sin(2 * kPi * 187 * t + 0.7) +
                             0.25 * std::sin(2 * kPi * 301 * t + 1.3);
        s[i] =
            std::exp(-t / 0.045) * knock * 0.6 + std::exp(-t / 0.006) * click(noise.Next()) * 1.5;
    }
    return s;
}

// Warning: something crumbling, a rattle of small grains over a low rumble.
Samples BreakBlock()
{
    Samples s(SamplesFor(547));
    Noise noise;
    LowPass rumble(180);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        s[i] = rumble(noise.Next()) * 2.2 * std::exp(-t / 0.2);
    }
    const int grains = 22;
    for (int g = 0; g < grains; ++g) {
        const double at = 0.004 + 0.45 * std::pow(g / static_cast<double>(grains), 1.4);
        BandPass ring(900 + 2400 * (0.5 + 0.5 * noise.Next()), 6);
        const int start = SamplesFor(at * 1000), length = SamplesFor(28);
        const double level = 1.0 - 0.75 * g / grains;
        for (int i = 0; i < length && start + i < static_cast<int>(s.size()); ++i) {
            const double e = std::exp(-static_cast<double>(i) / kRate / 0.006);
            s[start + i] += level * e * ring(noise.Next()) * 3.0;
        }
    }
    return s;
}

// Game over: a short falling jingle in soft square waves, ending on a held low note.
Samples GameOver()
{
    Samples s(SamplesFor(3774));
    struct Note
    {
        double startMs, lengthMs, hz;
    };
    // G5 E5 C5, G4 A4 B4, then C5 held over a low C.
    const Note notes[] = {{0, 300, 783.99},     {320, 300, 659.26},   {640, 420, 523.25},
                          {1120, 220, 392.00},  {1360, 220, 440.00},  {1600, 260, 493.88},
                          {1900, 1800, 523.25}, {1900, 1800, 261.63}, {1900, 1800, 130.81}};
    for (const Note& n : notes) {
        const int start = SamplesFor(n.startMs), length = SamplesFor(n.lengthMs);
        for (int i = 0; i < length && start + i < static_cast<int>(s.size()); ++i) {
            const double t = static_cast<double>(i) / kRate;
            // Four odd harmonics: a square wave with its edges rounded off.
            double v = 0;
            for (int h = 1; h <= 7; h += 2) v += std::sin(2 * kPi * n.hz * h * t) / h;
            const double attack = std::min(1.0, t / 0.01);
            const double release = std::min(1.0, (length - i) / (0.04 * kRate));
            const double vibrato = 1 + 0.04 * std::sin(2 * kPi * 5.5 * t) * std::min(1.0, t / 0.4);
            s[start + i] += 0.3 * v * attack * release * std::exp(-t / 1.6) * vibrato;
        }
    }
    return s;
}

// Short fades at both ends (no clicks), then the level: the short effects sit at the same
// loudness, every peak at or below -1 dBFS.
std::vector<int16_t> Finish(Samples s, double targetRms)
{
    const size_t fade = SamplesFor(3);
    for (size_t i = 0; i < fade && i < s.size(); ++i) {
        const double g = static_cast<double>(i) / fade;
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
    double peak = 0, energy = 0;
    for (double v : s) {
        peak = std::max(peak, std::fabs(v));
        energy += v * v;
    }
    const double rms = std::sqrt(energy / s.size());
    const double ceiling = std::pow(10.0, -1.0 / 20.0) * 32767.0;
    double gain = targetRms > 0 && rms > 0 ? targetRms * 32767.0 / rms : ceiling / peak;
    gain = std::min(gain, ceiling / peak);
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) out[i] = static_cast<int16_t>(std::lround(s[i] * gain));
    return out;
}

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void PutText(std::vector<uint8_t>& b, const std::string& text, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        b.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}
void Chunk(std::vector<uint8_t>& file, const char* id, const std::vector<uint8_t>& body)
{
    file.insert(file.end(), id, id + 4);
    Put32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    if (body.size() % 2) file.push_back(0);
}

// RIFF WAVE: "fmt ", "data", then a comment, our editor's recipe note, a broadcast
// extension and a sampler chunk without loops. Loaders read up to "data" and stop.
std::vector<uint8_t> Wav(const std::vector<int16_t>& pcm, const std::string& description)
{
    std::vector<uint8_t> fmt, data, info, editor, bext, smpl;
    Put16(fmt, 1), Put16(fmt, 1), Put32(fmt, kRate), Put32(fmt, kRate * 2), Put16(fmt, 2),
        Put16(fmt, 16);
    for (int16_t v : pcm) Put16(data, static_cast<uint16_t>(v));

    const std::string comment = "Lanepop sound effect: " + description;
    info.insert(info.end(), {'I', 'N', 'F', 'O'});
    std::vector<uint8_t> icmt;
    PutText(icmt, comment, comment.size() + 1);
    Chunk(info, "ICMT", icmt);

    PutText(editor, "lanepop-assetgen recipe: " + description, 64);

    PutText(bext, description, 256);            // description
    PutText(bext, "Lanepop", 32);               // originator
    PutText(bext, "lanepop-assetgen", 32);      // originator reference
    PutText(bext, "2026-12-15", 10);            // origination date
    PutText(bext, "00:00:00", 8);               // origination time
    Put32(bext, 0), Put32(bext, 0);             // time reference
    Put16(bext, 1);                             // version
    bext.insert(bext.end(), 64 + 10 + 180, 0);  // UMID, loudness fields, reserved

    Put32(smpl, 0), Put32(smpl, 0);    // manufacturer, product
    Put32(smpl, 1000000000u / kRate);  // sample period, ns
    Put32(smpl, 60), Put32(smpl, 0);   // unity note, pitch fraction
    Put32(smpl, 0), Put32(smpl, 0);    // SMPTE format and offset
    Put32(smpl, 0), Put32(smpl, 0);    // no loops, no sampler data

    std::vector<uint8_t> body{'W', 'A', 'V', 'E'};
    Chunk(body, "fmt ", fmt);
    Chunk(body, "data", data);
    Chunk(body, "LIST", info);
    Chunk(body, "lped", editor);
    Chunk(body, "bext", bext);
    Chunk(body, "smpl", smpl);
    std::vector<uint8_t> file;
    Chunk(file, "RIFF", body);
    return file;
}

}  // namespace

std::vector<SoundFile> MakeSounds()
{
    const double effectRms = 0.16;  // about -16 dBFS for every short effect
    return {
        {"lp_kick.wav", Wav(Finish(Kick(), effectRms), "throw, two short bursts")},
        {"lp_stomp.wav", Wav(Finish(Stomp(), effectRms), "pop, a springy squash")},
        {"lp_bump.wav", Wav(Finish(Bump(), effectRms), "swap, a dull knock")},
        {"lp_breakblock.wav", Wav(Finish(BreakBlock(), effectRms), "warning, a crunchy crumble")},
        {"lp_gameover.wav", Wav(Finish(GameOver(), 0), "game over, a falling jingle")},
    };
}

}  // namespace assetgen
