// Platform: WAV decoding through SDL, the audio device, and starting sounds on channels.
#include "sound/sound.h"

#include <SDL.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "catalogue.h"
#include "internal.h"
#include "os/os.h"
#include "seam.h"
#include "sound/mixer.h"
#include "sound/packed.h"

namespace platform {
namespace {

struct RecentStart
{
    int channel = 0;
    int rate = 0;
    std::shared_ptr<const std::vector<float>> samples;
};

// A start not yet handed to the mixer, with the rate it has been given so far.
struct PendingStart
{
    int channel;
    int rate;
    std::shared_ptr<const std::vector<float>> samples;
    float multiple;
    SampleBuffer atRate;  // made just before the hand-over
};

// A device that has asked for no sound for this long has stopped: a page in a hidden tab, whose
// timers the browser slows to one a second, or a device gone quiet. What is started meanwhile is
// dropped rather than kept, which would all sound at once when it asks again.
constexpr double kQuietDeviceMs = 250;
// A mute, and the sound's return, fade over this long: enough not to click.
constexpr int kMuteFadeMs = 50;

struct Audio
{
    SDL_AudioDeviceID device = 0;
    std::atomic<uint32_t> asked{0};  // the callbacks so far
    uint32_t askedBefore = 0;
    double lastAsked = 0;  // when the callbacks were last seen to go on
    bool missing = false;  // no device could be opened, and the player has not been told
    bool capture = false;  // headless tests that render the mix themselves
    int outputRate = 48000;
    Mixer mixer;
    bool muted = false;  // by the player, for as long as the program runs
    int nextChannel = 1;
    // Starts wait here until the frame is shown or the game sleeps, then reach the mixer
    // together: a rate set right after a start is in place from the sound's first sample.
    std::vector<PendingStart> pending;
    // Rate changes follow their start closely; the last few starts are enough to find them.
    std::array<RecentStart, 64> recent;
    // Each (sound, playback rate) is resampled once. The entry holds its source too, so that
    // the source's address cannot be reused by another sound while the entry lives.
    struct PreparedEntry
    {
        SampleBuffer source;
        SampleBuffer atRate;
    };
    std::map<std::pair<const void*, float>, PreparedEntry> prepared;
    std::vector<seam::SoundStart> log;
} audio;

void Callback(void*, Uint8* stream, int len) noexcept
{
    audio.asked.fetch_add(1, std::memory_order_relaxed);
    audio.mixer.Mix(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

bool Mixing()
{
    return audio.device != 0 || audio.capture;
}

// Runs a change to the mixer under the audio lock, which the callback holds while it mixes.
template <typename F>
void WithMixer(F change)
{
    if (audio.device) SDL_LockAudioDevice(audio.device);
    change(audio.mixer);
    if (audio.device) SDL_UnlockAudioDevice(audio.device);
}

bool DeviceQuiet()
{
    if (!audio.device) return false;
    const uint32_t asked = audio.asked.load(std::memory_order_relaxed);
    const double now = os::MonotonicMs();
    if (asked != audio.askedBefore) {
        audio.askedBefore = asked;
        audio.lastAsked = now;
    }
    return now - audio.lastAsked > kQuietDeviceMs;
}

SampleBuffer Prepared(const std::shared_ptr<const std::vector<float>>& samples, int rate,
                      float multiple)
{
    const auto key = std::make_pair(static_cast<const void*>(samples.get()), multiple);
    auto it = audio.prepared.find(key);
    if (it != audio.prepared.end()) return it->second.atRate;
    if (audio.prepared.size() >= 256) audio.prepared.clear();
    auto buffer = std::make_shared<const std::vector<float>>(
        Resample(*samples, static_cast<double>(rate) * multiple, audio.outputRate));
    audio.prepared.emplace(key, Audio::PreparedEntry{samples, buffer});
    return buffer;
}

}  // namespace

namespace internal {

void OpenAudio()
{
    CloseAudio();
    if (Seam().headless) return;
    // No sound device is no reason to stop: the game then runs silent, and says so once it
    // loads its sounds, which is after the display opened: without a display, that is all
    // there is to say.
    os::QuietSoundLibraries();
    audio.missing = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = Callback;
    audio.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!audio.device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    audio.missing = false;
    audio.outputRate = have.freq;
    audio.lastAsked = os::MonotonicMs();
    SDL_PauseAudioDevice(audio.device, 0);
}

void CloseAudio()
{
    if (audio.device) {
        SDL_CloseAudioDevice(audio.device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    audio.device = 0;
    audio.missing = false;
    audio.mixer = Mixer{};
    audio.mixer.SetMuted(audio.muted, 0);
    audio.prepared.clear();
    audio.recent = {};
    audio.pending.clear();
}

void SetMute(bool muted, bool fade)
{
    audio.muted = muted;
    const int frames = fade ? audio.outputRate * kMuteFadeMs / 1000 : 0;
    WithMixer([&](Mixer& m) { m.SetMuted(muted, frames); });
    os::ShowMuted(muted);
    ShowMuteSign(muted);
}

void SwitchMute()
{
    SetMute(!audio.muted, true);
}

void StopSounds()
{
    audio.pending.clear();
    WithMixer([](Mixer& m) { m.StopAll(); });
}

void StartPendingSounds()
{
    if (audio.pending.empty()) return;
    if (DeviceQuiet() || ReplaySilent()) {
        audio.pending.clear();
        WithMixer([](Mixer& m) { m.StopAll(); });
        return;
    }
    // Resampling happens out here; the audio lock is held only to hand the buffers over.
    for (PendingStart& p : audio.pending) p.atRate = Prepared(p.samples, p.rate, p.multiple);
    WithMixer([&](Mixer& m) {
        for (PendingStart& p : audio.pending) m.Start(p.channel, std::move(p.atRate));
    });
    audio.pending.clear();
}

}  // namespace internal

namespace {

uint32_t Le32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}
uint16_t Le16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Only plain PCM whose chunks up to "data" lie inside the bytes goes on to SDL, which would
// otherwise trust sizes in the header and ask for gigabytes on a broken file.
bool IsPlainPcmWav(const unsigned char* bytes, size_t size)
{
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    for (size_t pos = 12; pos + 8 <= size;) {
        const uint32_t length = Le32(bytes + pos + 4);
        if (length > size - pos - 8) return false;
        const unsigned char* body = bytes + pos + 8;
        if (std::memcmp(bytes + pos, "fmt ", 4) == 0) {
            if (length < 16) return false;
            const uint16_t tag = Le16(body), channels = Le16(body + 2), bits = Le16(body + 14);
            const uint32_t rate = Le32(body + 4);
            if (tag != 1 || channels < 1 || channels > 2 || (bits != 8 && bits != 16) || rate < 1 ||
                rate > 384000)
                return false;
            haveFormat = true;
        } else if (std::memcmp(bytes + pos, "data", 4) == 0) {
            return haveFormat;
        }
        pos += 8 + length + (length & 1);
    }
    return false;
}

}  // namespace

std::unique_ptr<Sound> DecodeWav(const unsigned char* bytes, size_t size)
{
    if (!bytes || size == 0 || size > 0x7fffffff || !IsPlainPcmWav(bytes, size)) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    if (!rw) return nullptr;
    SDL_AudioSpec spec{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &spec, &data, &length)) return nullptr;
    std::unique_ptr<Sound> sound;
    const int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
    SDL_AudioCVT cvt;
    if (frameBytes > 0 && spec.freq > 0 &&
        SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, 1,
                          spec.freq) >= 0) {
        const Uint32 whole = length / frameBytes * frameBytes;  // whole sample frames only
        std::vector<Uint8> work(static_cast<size_t>(whole) * (cvt.len_mult > 0 ? cvt.len_mult : 1));
        if (whole > 0) std::memcpy(work.data(), data, whole);
        cvt.buf = work.data();
        cvt.len = static_cast<int>(whole);
        if (whole == 0 || SDL_ConvertAudio(&cvt) == 0) {
            auto samples = std::make_shared<std::vector<float>>(cvt.len_cvt / sizeof(float));
            if (!samples->empty())
                std::memcpy(samples->data(), work.data(), samples->size() * sizeof(float));
            sound = std::make_unique<Sound>();
            sound->rate = spec.freq;
            sound->samples = std::move(samples);
        }
    }
    SDL_FreeWAV(data);
    return sound;
}

std::unique_ptr<Sound> LoadSound(const std::string& name, int)
{
    if (audio.missing) {
        os::WriteError("lanepop: no sound device; playing without sound\n");
        audio.missing = false;
    }
    os::TakeTurns();
    const AssetBytes file = FindAsset(name);
    if (!file.bytes || file.size <= 0) return nullptr;
    std::vector<uint8_t> wav;
    bool packed = false;
    if (UnpackSound(file.bytes, static_cast<size_t>(file.size), &wav, &packed))
        return DecodeWav(wav.data(), wav.size());
    return packed ? nullptr : DecodeWav(file.bytes, static_cast<size_t>(file.size));
}

int PlaySound(const Sound* played)
{
    if (!played) return 0;
    const Sound& sound = *played;
    const int channel = audio.nextChannel;
    audio.nextChannel = audio.nextChannel == INT32_MAX ? 1 : audio.nextChannel + 1;
    audio.recent[channel % audio.recent.size()] = RecentStart{channel, sound.rate, sound.samples};
    if (internal::Seam().headless) audio.log.push_back({&sound, channel, 1.0f});
    if (Mixing() && sound.samples)
        audio.pending.push_back({channel, sound.rate, sound.samples, 1.0f, nullptr});
    return channel;
}

void SetChannelRate(int channel, float rate)
{
    if (!(rate > 0)) return;
    const RecentStart& r = audio.recent[static_cast<size_t>(channel) % audio.recent.size()];
    if (channel <= 0 || r.channel != channel || !r.samples) return;
    for (auto it = audio.log.rbegin(); it != audio.log.rend(); ++it) {
        if (it->channel == channel) {
            it->rate = rate;
            break;
        }
    }
    if (!Mixing()) return;
    for (PendingStart& p : audio.pending) {
        if (p.channel == channel) {
            p.multiple = rate;
            return;
        }
    }
    auto buffer = Prepared(r.samples, r.rate, rate);
    WithMixer([&](Mixer& m) { m.Replace(channel, std::move(buffer)); });
}

namespace seam {

const std::vector<SoundStart>& SoundStarts()
{
    return audio.log;
}
void ClearSoundLog()
{
    audio.log.clear();
}

void CaptureAudio(bool on, int outputRate)
{
    audio.capture = on;
    audio.muted = false;
    internal::ShowMuteSign(false);
    if (audio.device) return;  // a real device decides its own rate
    audio.outputRate = outputRate;
    audio.mixer = Mixer{};
    audio.prepared.clear();
    audio.pending.clear();
}

void MixSound(float* stereo, int frames)
{
    WithMixer([&](Mixer& m) { m.Mix(stereo, frames); });
}

bool SoundMuted()
{
    return audio.muted;
}

}  // namespace seam
}  // namespace platform
