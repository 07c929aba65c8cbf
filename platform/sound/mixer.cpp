// Platform: band-limited resampling and the channel mixer.
#include "sound/mixer.h"

#include <samplerate.h>

#include <algorithm>

namespace platform {

std::vector<float> Resample(const std::vector<float>& in, double inRate, double outRate)
{
    // The comparisons are negated so that a NaN rate is refused along with zero and negative ones.
    if (in.empty() || !(inRate > 0) || !(outRate > 0)) return {};
    // The converter takes ratios up to 256 either way. Slowed down further, a sound plays 256
    // times its length and no longer; pitched further up, every audible frequency lies above
    // the output's Nyquist limit: the result is silence.
    const double ratio = std::min(outRate / inRate, kSlowestResample);
    // The extra frame makes room for the fraction the cast cuts off: 1000 samples from 44100 to
    // 48000 make 1088.4, so room for 1089.
    const size_t outFrames = static_cast<size_t>(static_cast<double>(in.size()) * ratio) + 1;
    std::vector<float> out(outFrames, 0.0f);
    if (ratio < 1.0 / kSlowestResample) return out;
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = static_cast<long>(in.size());
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size());
    data.src_ratio = ratio;
    if (src_simple(&data, SRC_SINC_FASTEST, 1) != 0) return {};
    out.resize(static_cast<size_t>(data.output_frames_gen));
    return out;
}

void Mixer::Start(int channel, SampleBuffer buffer)
{
    // Empty buffers never become channels, so Replace can divide by the old buffer's size.
    if (!buffer || buffer->empty()) return;
    channels_.push_back(Channel{channel, std::move(buffer), 0.0});
}

void Mixer::Replace(int channel, SampleBuffer buffer)
{
    if (!buffer || buffer->empty()) return;
    // Start may add several channels with one id; only the earliest still playing is swapped.
    for (Channel& c : channels_) {
        if (c.id != channel) continue;
        // Must come before the swap, as it needs the old length: at 300 of 1000 samples, a
        // 500-sample buffer goes on from 150.
        c.position = c.position * static_cast<double>(buffer->size()) / c.buffer->size();
        c.buffer = std::move(buffer);
        return;
    }
}

void Mixer::SetMuted(bool muted, int fadeFrames)
{
    target_ = muted ? 0.0f : 1.0f;
    // Zero or negative fadeFrames count as 1, which makes the whole change in one frame.
    step_ = 1.0f / static_cast<float>(std::max(1, fadeFrames));
}

void Mixer::Mix(float* out, int frames)
{
    std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
    for (Channel& c : channels_) {
        const std::vector<float>& s = *c.buffer;
        size_t pos = static_cast<size_t>(c.position);
        for (int i = 0; i < frames && pos < s.size(); ++i, ++pos) {
            out[2 * i] += s[pos];
            out[2 * i + 1] += s[pos];
        }
        c.position = static_cast<double>(pos);
    }
    // Skipped only at full gain with no fade under way; while muted it keeps running to multiply
    // by 0. The gain carries over between calls, so a fade may span several.
    for (int i = 0; i < frames && (gain_ != 1.0f || target_ != 1.0f); ++i) {
        gain_ =
            gain_ < target_ ? std::min(target_, gain_ + step_) : std::max(target_, gain_ - step_);
        out[2 * i] *= gain_;
        out[2 * i + 1] *= gain_;
    }
    for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    // Positions advance while muted too, so silenced channels still end on time.
    channels_.erase(std::remove_if(channels_.begin(), channels_.end(),
                                   [](const Channel& c) { return c.position >= c.buffer->size(); }),
                    channels_.end());
}

}  // namespace platform
