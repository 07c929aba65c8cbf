// Platform: sounds decoded from the asset catalogue, started on channels of their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Sound
{
  public:
    int rate = 0;                                       // the sound's own samples per second
    std::shared_ptr<const std::vector<float>> samples;  // mono, -1..1; shared with the mixer
};

// Decodes a RIFF WAVE (PCM, 8 or 16 bits, one or two channels) into a sound; null on failure.
std::unique_ptr<Sound> DecodeWav(const unsigned char* bytes, size_t size);

// A sound from the asset catalogue, or null for an unknown name or a file that does not decode.
std::unique_ptr<Sound> LoadSound(const std::string& name, int flags);

// Starts the sound from its beginning on a new channel, overlapping whatever plays, and gives
// that channel. The starts of a frame are heard together, from when the frame is presented (or
// the game sleeps), so that a rate set right after a start applies from its first sample.
// Without a sound device it plays nothing and still gives a channel; a missing sound gives
// channel 0.
int PlaySound(const Sound* sound);

// Sets a channel's playback rate as a multiple of its sound's own rate (1 is normal speed and
// pitch); any positive multiple, though none plays a sound longer than 256 times its length at
// the output's rate. Unknown or finished channels are ignored.
void SetChannelRate(int channel, float rate);

}  // namespace platform
