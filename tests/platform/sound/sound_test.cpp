// Tests: the mixer, band-limited pitching, and sound without a device.
#include <SDL.h>

#include <cmath>
#include <cstdlib>

#include "canvas/canvas.h"
#include "display/video.h"
#include "fixture.h"
#include "input/input.h"
#include "input/keys.h"
#include "os/os.h"
#include "seam.h"
#include "sound/mixer.h"
#include "sound/packed.h"
#include "sound/sound.h"
#include "system.h"

using namespace platform;

namespace {

SampleBuffer Constant(float v, size_t n)
{
    return std::make_shared<const std::vector<float>>(n, v);
}

std::vector<float> Tone(double hz, double rate, double seconds)
{
    const double pi = std::acos(-1.0);
    std::vector<float> s(static_cast<size_t>(rate * seconds));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float>(0.5 * std::sin(2 * pi * hz * i / rate));
    return s;
}

double Rms(const std::vector<float>& s, size_t from, size_t to)
{
    double e = 0;
    for (size_t i = from; i < to; ++i) e += s[i] * s[i];
    return std::sqrt(e / (to - from));
}

// A headless program whose mix the test renders itself at 48 kHz; everything reset after.
struct HeadlessMix
{
    HeadlessMix()
    {
        seam::Reset();
        seam::UseHeadless();
        Init();
        seam::CaptureAudio(true, 48000);
    }
    ~HeadlessMix() { seam::Reset(); }
};

}  // namespace

TEST(Mixer, OverlappingStartsSumAndFinishedChannelsAreFreed)
{
    Mixer m;
    m.Start(1, Constant(0.25f, 3));
    m.Start(2, Constant(0.5f, 2));
    float out[8];
    m.Mix(out, 4);
    const float expected[8] = {0.75f, 0.75f, 0.75f, 0.75f, 0.25f, 0.25f, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
    EXPECT_EQ(m.ChannelsPlaying(), 0);
}

TEST(Mixer, ReplacingAChannelKeepsItsPlaceAndLoudSumsClip)
{
    Mixer m;
    m.Start(7, Constant(0.9f, 100));
    m.Start(8, Constant(0.9f, 100));
    float out[20];
    m.Mix(out, 10);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    m.Replace(7, Constant(0.1f, 50));   // half as long: 10 of 100 becomes 5 of 50
    m.Replace(99, Constant(0.1f, 50));  // unknown channels are ignored
    std::vector<float> rest(2 * 200);
    m.Mix(rest.data(), 200);
    EXPECT_FLOAT_EQ(rest[0], 1.0f);       // 0.1 + 0.9
    EXPECT_FLOAT_EQ(rest[2 * 45], 0.9f);  // channel 7 ended after 45 more frames
    EXPECT_EQ(m.ChannelsPlaying(), 0);
}

TEST(Resample, OutputLengthFollowsThePlaybackRate)
{
    const std::vector<float> second(22050, 0.1f);
    const struct
    {
        double multiple;
        size_t frames;
    } cases[] = {{1.0, 48000},         {0.5, 96000},        {1.5, 32000},
                 {2.5, 19200},         {10.5, 4571},  // the slowest the converter goes: 256 times
                 {0.001, 22050 * 256}, {1e-9, 22050 * 256}, {1e9, 1}};
    for (const auto& c : cases) {
        const auto out = Resample(second, 22050 * c.multiple, 48000);
        EXPECT_NEAR(static_cast<double>(out.size()), static_cast<double>(c.frames), 3.0)
            << c.multiple;
    }
}

TEST(Resample, PitchingAToneAboveNyquistLeavesItQuiet)
{
    const auto tone = Tone(3000, 22050, 0.5);
    const auto normal = Resample(tone, 22050, 48000);
    const auto high = Resample(tone, 22050 * 10.5, 48000);  // 31.5 kHz, above 24 kHz
    ASSERT_GT(high.size(), 1000u);
    EXPECT_GT(Rms(normal, 1000, normal.size() - 1000), 0.3);
    EXPECT_LT(Rms(high, 200, high.size() - 200), 0.02);
    const auto audible = Resample(tone, 22050 * 2.5, 48000);  // 7.5 kHz, well below
    EXPECT_GT(Rms(audible, 200, audible.size() - 200), 0.3);
}

TEST(SoundOutput, RecordsStartsAndMixesOverlappingSoundsHeadless)
{
    const HeadlessMix mix;
    Sound sound;
    sound.rate = 24000;
    sound.samples = std::make_shared<const std::vector<float>>(2400, 0.2f);
    const int a = PlaySound(&sound);
    const int b = PlaySound(&sound);
    SetChannelRate(b, 2.0f);
    EXPECT_NE(a, b);
    ASSERT_EQ(seam::SoundStarts().size(), 2u);
    EXPECT_EQ(seam::SoundStarts()[1].channel, b);
    EXPECT_FLOAT_EQ(seam::SoundStarts()[1].rate, 2.0f);
    Present();  // the frame's starts reach the mixer
    std::vector<float> out(2 * 6000);
    seam::MixSound(out.data(), 6000);
    EXPECT_NEAR(out[2 * 1000], 0.4f, 0.02f);   // both playing
    EXPECT_NEAR(out[2 * 3000], 0.2f, 0.02f);   // the faster one has finished
    EXPECT_NEAR(out[2 * 5000], 0.0f, 0.001f);  // both done
    EXPECT_EQ(PlaySound(nullptr), 0);
}

// The pop's rate is set right after its start; the audio callback may run in between. The
// mix must carry the pitched samples from the very first one.
TEST(SoundOutput, APitchedStartSoundsAtItsPitchFromTheFirstSample)
{
    const HeadlessMix mix;
    const auto tone = Tone(180, 22050, 0.1);
    Sound sound;
    sound.rate = 22050;
    sound.samples = std::make_shared<const std::vector<float>>(tone);
    const std::vector<float> pitched = Resample(tone, 22050 * 1.5, 48000);

    std::vector<float> out(2 * 512);
    const int channel = PlaySound(&sound);
    seam::MixSound(out.data(), 512);  // the callback runs between the two calls
    for (float v : out) ASSERT_EQ(v, 0.0f) << "nothing is heard before the frame's starts";
    SetChannelRate(channel, 1.5f);
    Present();
    seam::MixSound(out.data(), 512);
    for (int i = 0; i < 512; ++i) ASSERT_FLOAT_EQ(out[2 * i], pitched[i]) << "sample " << i;
}

// M (and a pad's north button) switches all sound off and on, fading over 50 ms rather than at
// once; the game never sees the key, and the mute holds for sounds started afterwards.
TEST(SoundOutput, MSwitchesAllSoundOffAndOnWithAShortFade)
{
    const HeadlessMix mix;
    Sound sound;
    sound.rate = 48000;
    sound.samples = std::make_shared<const std::vector<float>>(48000, 0.25f);
    PlaySound(&sound);
    Present();
    const auto mixed = [](int frames) {
        std::vector<float> out(2 * static_cast<size_t>(frames));
        seam::MixSound(out.data(), frames);
        std::vector<float> left;
        for (int i = 0; i < frames; ++i) left.push_back(out[2 * i]);
        return left;
    };
    EXPECT_NEAR(mixed(100).back(), 0.25f, 1e-5f);
    // Each switch: the level moves from where it was to where it goes within 50 ms (2,400
    // frames), never by more than a fade's step, and stays there. Muted, a new start stays
    // silent, and is heard with the other once the sound is back.
    for (const auto& [from, to] : {std::pair{0.25f, 0.0f}, std::pair{0.0f, 0.5f}}) {
        seam::ScriptPress(seam::Clock(), kKeyM);
        EXPECT_EQ(KeyHit(kKeyM), 0);
        const std::vector<float> fade = mixed(3000);
        const float step = std::fabs(to - from) / 2400;
        EXPECT_NEAR(fade[0], from, 2 * step);
        for (size_t i = 1; i < fade.size(); ++i)
            ASSERT_LE(std::fabs(fade[i] - fade[i - 1]), step * 1.01f) << i;
        EXPECT_NEAR(fade[2400], to, 1e-5f);
        EXPECT_NEAR(fade.back(), to, 1e-5f);
        if (to == 0.0f) {
            PlaySound(&sound);
            Present();
            EXPECT_EQ(mixed(100).back(), 0.0f);
        }
    }
}

// While all sound is off a sign says so at the foot of the picture on the screen, never in the
// frame presented; it holds over frames that change beneath it, comes back with a display opened
// while muted, and goes with the mute. A page says it in its bar instead: never on the picture.
TEST(SoundOutput, WhileMutedASignSaysSoOverTheScreenNeverInTheFrame)
{
    const HeadlessMix mix;
    const bool drawn = !os::PageShowsWindow();
    // The pixels where the screen and the frame differ, and whether all lie in the foot's right.
    const auto signed_ = [](bool* inFootsRight) {
        const uint32_t *screen = seam::OnScreen(), *frame = seam::LastPresented();
        int n = 0;
        *inFootsRight = true;
        for (int i = 0; i < kCanvasWidth * kCanvasHeight; ++i) {
            if ((screen[i] & 0xffffff) == (frame[i] & 0xffffff)) continue;
            ++n;
            *inFootsRight &= i % kCanvasWidth >= kCanvasWidth / 2 && i / kCanvasWidth >= 400;
        }
        return n;
    };
    const auto frame = [](int shade) {
        SetColour(shade, shade, shade);
        FillRect(0, 0, kCanvasWidth, kCanvasHeight);
        Present();
    };
    bool inPlace = false;
    ASSERT_TRUE(OpenDisplay(kCanvasWidth, kCanvasHeight));
    frame(90);
    EXPECT_EQ(signed_(&inPlace), 0);
    seam::ScriptPress(seam::Clock(), kKeyM);
    KeyHit(kKeyM);
    EXPECT_EQ(signed_(&inPlace) > 100, drawn) << "shown at once";
    EXPECT_TRUE(inPlace);
    frame(160);
    EXPECT_EQ(PresentedAt(600, 460), Rgb({160, 160, 160})) << "never in the frame";
    EXPECT_EQ(signed_(&inPlace) > 100, drawn) << "kept over a frame that changed beneath it";
    CloseDisplay();
    ASSERT_TRUE(OpenDisplay(kCanvasWidth, kCanvasHeight));
    frame(30);
    EXPECT_EQ(signed_(&inPlace) > 100, drawn) << "back with the next display";
    EXPECT_TRUE(inPlace);
    seam::ScriptPress(seam::Clock(), kKeyM);
    KeyHit(kKeyM);
    EXPECT_EQ(signed_(&inPlace), 0) << "gone with the mute";
}

// The sounds built into the game are packed: each unpacks to the very bytes packed, whatever its
// samples (predictions of the extremes wrap), its odd last byte, the chunks after its samples or
// its kind; a damaged one, and one claiming too much, is refused; bytes that are not packed are
// told apart.
TEST(PackedSound, UnpacksToTheBytesPackedAndRefusesDamage)
{
    // A WAV of `samples`, an odd byte in its data if asked, and `after` past the data.
    const auto wav = [](std::vector<int16_t> samples, bool oddByte,
                        std::vector<uint8_t> after = {}) {
        const uint32_t data = static_cast<uint32_t>(samples.size() * 2 + oddByte);
        std::vector<uint8_t> f = {'R',  'I',  'F', 'F', 0, 0, 0,  0, 'W', 'A', 'V',  'E',  'f', 'm',
                                  't',  ' ',  16,  0,   0, 0, 1,  0, 1,   0,   0x22, 0x56, 0,   0,
                                  0x44, 0xac, 0,   0,   2, 0, 16, 0, 'd', 'a', 't',  'a'};
        for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(data >> (8 * i)));
        for (int16_t v : samples) f.push_back(v & 0xff), f.push_back((v >> 8) & 0xff);
        if (oddByte) f.push_back(0x5a);
        f.insert(f.end(), after.begin(), after.end());
        return f;
    };
    std::vector<int16_t> tone;  // over two blocks of the predictor's, and a part of one
    for (int i = 0; i < 9000; ++i) tone.push_back(static_cast<int16_t>(20000 * std::sin(i * 0.05)));
    const std::vector<int16_t> extremes = {32767, -32768, 32767, -32768, 0, -1, 1, -32768};
    const std::vector<uint8_t> plainBytes = {'n', 'o', 't', ' ', 'a', ' ', 'W', 'A', 'V'};
    std::vector<uint8_t> cutShort = wav(tone, false);  // its data says more than it holds
    cutShort.resize(cutShort.size() - 301);
    for (const std::vector<uint8_t>& file :
         {wav(tone, false), wav(extremes, true),
          wav(tone, false, {'L', 'I', 'S', 'T', 3, 0, 0, 0, 1, 2, 3}), wav({}, false), cutShort,
          plainBytes, std::vector<uint8_t>{}}) {
        const std::vector<uint8_t> packed = PackSound(file);
        std::vector<uint8_t> back;
        bool isPacked = false;
        ASSERT_TRUE(UnpackSound(packed.data(), packed.size(), &back, &isPacked)) << file.size();
        EXPECT_TRUE(isPacked);
        EXPECT_EQ(back, file);
    }
    EXPECT_LT(PackSound(wav(tone, false)).size(), tone.size() * 2 / 4) << "a tone is predicted";

    const std::vector<uint8_t> good = PackSound(wav(tone, false));
    std::vector<uint8_t> cut(good.begin(), good.end() - 10), bent = good, greedy = good;
    bent[good.size() / 2] ^= 0x55;
    greedy[8] = 0x7f;  // 2 GiB unpacked
    for (const auto& damaged : {cut, bent, greedy}) {
        std::vector<uint8_t> back;
        bool isPacked = false;
        EXPECT_FALSE(UnpackSound(damaged.data(), damaged.size(), &back, &isPacked));
        EXPECT_TRUE(isPacked);
    }
    const std::vector<uint8_t> raw = wav(tone, false);
    std::vector<uint8_t> back;
    bool isPacked = true;
    EXPECT_FALSE(UnpackSound(raw.data(), raw.size(), &back, &isPacked));
    EXPECT_FALSE(isPacked) << "a plain WAV is no packed sound";
}

// No sound device, either way it can fail: the game still starts sounds and goes on.
TEST(SoundOutput, MissingDeviceIsSilentAndSucceeds)
{
    for (const char* driver : {"no-such-driver", "disk"}) {
        seam::Reset();
        SDL_setenv("SDL_AUDIODRIVER", driver, 1);
        SDL_setenv("SDL_DISKAUDIOFILE", "/nonexistent-dir/out.raw",
                   1);  // the disk device cannot open
        Init();
        Sound sound;
        sound.rate = 22050;
        sound.samples = std::make_shared<const std::vector<float>>(100, 0.5f);
        const int channel = PlaySound(&sound);
        EXPECT_GT(channel, 0) << driver;
        SetChannelRate(channel, 10.5f);
        Shutdown();
    }
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    seam::Reset();
}

namespace {
// A minimal mono 16-bit PCM WAV; `claimed` overrides the data chunk's stated size.
std::vector<unsigned char> Wav(uint16_t tag, int samples, uint32_t claimed = 0)
{
    std::vector<unsigned char> b;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        b.push_back(static_cast<unsigned char>(v)), b.push_back(static_cast<unsigned char>(v >> 8));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(samples) * 2;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    put32(36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(16), put16(tag), put16(1), put32(22050), put32(44100), put16(2), put16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(claimed ? claimed : dataBytes);
    for (int i = 0; i < samples; ++i) put16(static_cast<uint16_t>(i * 100));
    return b;
}
}  // namespace

TEST(DecodeWav, ReadsPcmAndRefusesBrokenHeadersWithoutTrustingThem)
{
    const auto good = Wav(1, 100);
    const auto sound = DecodeWav(good.data(), good.size());
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->rate, 22050);
    EXPECT_EQ(sound->samples->size(), 100u);
    EXPECT_NEAR((*sound->samples)[1], 100 / 32768.0, 1e-4);

    const auto huge = Wav(1, 10, 0xA0000000u);  // claims gigabytes it does not have
    EXPECT_FALSE(DecodeWav(huge.data(), huge.size()));
    const auto compressed = Wav(2, 100);
    EXPECT_FALSE(DecodeWav(compressed.data(), compressed.size()));
    EXPECT_FALSE(DecodeWav(good.data(), good.size() - 20)) << "truncated";
    EXPECT_FALSE(DecodeWav(good.data(), 30));
}
