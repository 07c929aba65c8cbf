// Platform: recording a session to a file and playing it back. Everything the game asks the
// outside world (the clock, the keys, the focus) is answered through Answer; recorded, the
// answers are kept in order, and played back, the same answers come again in the same order, so
// that the same frames follow, bit for bit. The file's format is recording/format.h's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recording/format.h"

namespace platform {

// Starts recording the session to `path`, a new file (an existing one is never overwritten),
// stamped with the game's version. On failure, false with the reason in `error`. Called before
// Init. A write that fails later stops the recording with one line on standard error; the game
// goes on, and the program ends with status kRecordingFailed.
bool RecordTo(const std::string& path, const std::string& gameVersion, std::string* error);
constexpr int kRecordingFailed = 3;

// Writes to `path`, a new file, the session recorded so far, ended where it stands: a complete
// recording that plays to the frame shown now, pause or title included. The recording goes on.
// On failure (nothing recorded, the recording stopped, the copy not written), false with the
// reason in `error`. Called between frames.
bool SaveSessionSoFar(const std::string& path, std::string* error);

// Reads and checks the whole recording at `path` (made by the game of `gameVersion`) and plays
// it from now on: the game's questions get the recorded answers. On failure, false with the
// reason in `error`. Called before Init.
bool ReplayFrom(const std::string& path, const std::string& gameVersion, std::string* error);
// The same for a recording already read, named `path` in messages (ReplayFrom and the fuzzer).
bool ReplayFromBytes(std::vector<uint8_t> bytes, const std::string& path,
                     const std::string& gameVersion, std::string* error);

namespace internal {

using recording::Question;
// The world's own answer to a question about `key` (0 for the clock and the focus).
using LiveAnswer = int32_t (*)(int key);

// Every question of the game goes through here (system.cpp and input/input.cpp): recording, the
// live answer is kept and given; playing back, the recorded one is given, at the pace it was given.
// A recording that ends, or that the game's questions do not fit, ends the program.
int32_t Answer(Question question, int key, LiveAnswer live);
bool Replaying();
// The game's Delay while a recording plays (system.cpp).
void DelayInReplay(int ms);

// Writes out what is recorded, closes the file and stops recording (Shutdown calls it).
void FinishRecording();
// Whether a recording was asked for and could not be written completely.
bool RecordingFailed();

// Back to a fresh process: no recording, no playback.
void ResetReplay();

}  // namespace internal
}  // namespace platform
