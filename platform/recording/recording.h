// Platform: recording a session to a file and playing it back. Everything the game asks the
// outside world (the clock, the keys, the focus) is answered through Answer; recorded, the
// answers are kept in order, and played back, the same answers come again in the same order, so
// that the same frames follow, bit for bit. The file's format is recording/format.h's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "recording/format.h"

namespace platform {

// This session is played for `day` (YYYYMMDD; 0 for an ordinary session): fixed from now to its
// end, and recorded in its header. Called before RecordTo.
void PlayForDay(int32_t day);
// The day the session is played for: while a recording plays, the one it was played for (0 for
// an ordinary one, and for a recording of the format without days); otherwise PlayForDay's.
int32_t SessionDay();

// Starts recording the session to `path`, a new file (an existing one is never overwritten),
// stamped with the game's version. On failure, false with the reason in `error`. Called before
// Init. A write that fails later stops the recording with one line on standard error; the game
// goes on, and the program ends with status kRecordingFailed.
bool RecordTo(const std::string& path, const std::string& gameVersion, std::string* error);
constexpr int kRecordingFailed = 3;

// Starts recording a day's session (PlayForDay) where the player keeps their data:
// daily-YYYY-MM-DD-HHMMSS.lanepop, with the day and the time it began (UTC; -2 and on after it
// for another begun in the same second), in os.h's DataFolder, made if missing. On failure,
// false with the reason in `error`.
bool RecordTheDay(const std::string& gameVersion, std::string* error);
// No recording could be started, and the game plays on (the caller says so): the program ends
// with status kRecordingFailed, as when a recording stops.
void PlayUnrecorded();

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

// Runs the program's cycle `play` and gives its status. While a recording is watched, the
// watcher may go back in it: the cycle then runs again from its start, as often as asked.
int RunSession(const std::function<int()>& play);

// How a recording is watched, set after ReplayFrom and before Init: at `speed` times its pace
// (false unless one of 0.25, 0.5, 1, 2, 4, 8, 16), and from the frame at `moment`, in
// milliseconds since it began (past its end: the last frame, paused).
bool WatchAtSpeed(double speed);
void WatchFromMoment(int32_t moment);

// --verify: the recording at `path` ("-": standard input) is played as fast as it goes, with no
// window, no sound and no waiting; at its end one line of JSON on standard output says how each
// game went. False with the reason in `error` for a file that ReplayFrom refuses. Before Init.
bool VerifyFrom(const std::string& path, const std::string& gameVersion, std::string* error);
// --still: the frame at `moment` (INT32_MAX: the last) of the recording at `path`, written as a
// PNG to `out`, a new file; no window, no sound. False with the reason in `error` and the exit
// status in `status` (1: the recording is refused; 2: `out` exists or cannot be made).
bool StillFrom(const std::string& path, const std::string& gameVersion, int32_t moment,
               const std::string& out, std::string* error, int* status);
constexpr int32_t kLastMoment = INT32_MAX;

// The game tells how its games go, so that a recording can be scored (--verify) by the platform,
// which knows no game: as a game starts, where its score is kept; as it ends, how.
enum class GameEnd { kLost, kAbandoned };
void GameStarted(const int* score);
void GameEnded(GameEnd how);

namespace internal {

using recording::Question;
// The world's own answer to a question about `key` (0 for the clock and the focus).
using LiveAnswer = int32_t (*)(int key);

// Every question of the game goes through here (system.cpp and input/input.cpp): recording, the
// live answer is kept and given; playing back, the recorded one is given, at the pace it was given.
// A recording that ends, or that the game's questions do not fit, ends the program.
int32_t Answer(Question question, int key, LiveAnswer live);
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
