// Platform: the software mixer behind the audio callback, free of SDL so that tests can run it.
#pragma once

#include <memory>
#include <vector>

namespace platform {

using SampleBuffer = std::shared_ptr<const std::vector<float>>;

// Resamples mono samples from inRate to outRate with a band-limited converter, so that content
// above the output's Nyquist frequency is removed rather than folded back. The output is at most
// kSlowestResample times as long as the input, however slow the sound is played.
constexpr double kSlowestResample = 256.0;
std::vector<float> Resample(const std::vector<float>& in, double inRate, double outRate);

// Sums any number of channels, each a mono buffer already at the output rate, into stereo
// float frames. Channels that reach their end are freed. Not thread-safe: the caller holds
// the audio lock around every call.
class Mixer
{
  public:
    // Starts a buffer from its beginning on the given channel.
    void Start(int channel, SampleBuffer buffer);
    // Swaps a playing channel's buffer for the same sound at another rate, keeping its place.
    void Replace(int channel, SampleBuffer buffer);
    // Writes `frames` stereo frames (interleaved left, right), sums clipped to -1..1.
    void Mix(float* out, int frames);
    // Ends every channel.
    void StopAll() { channels_.clear(); }
    int ChannelsPlaying() const { return static_cast<int>(channels_.size()); }
    // Silences the whole mix, or brings it back, fading over `fadeFrames` frames: cut at once, a
    // sound clicks.
    void SetMuted(bool muted, int fadeFrames);
    bool Muted() const { return target_ == 0.0f; }

  private:
    struct Channel
    {
        int id;
        SampleBuffer buffer;
        double position;
    };
    std::vector<Channel> channels_;
    // The gain of the mix, moving by `step_` a frame toward `target_`.
    float gain_ = 1.0f, target_ = 1.0f, step_ = 1.0f;
};

}  // namespace platform
