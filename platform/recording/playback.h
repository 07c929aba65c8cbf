// Platform: what the files of recording/ ask of each other: the recorder (recording.cpp) of the
// player (playback.cpp), the player of the viewer's keys (viewer.cpp) and of the scoring and
// stills (verify.cpp), and those of the player.
#pragma once

#include <cstdint>
#include <string>

#include "recording/format.h"

namespace platform::internal {

// Plays back the recording `r`, read from `path` and checked whole, whose clock moves `length`
// milliseconds from start to end (reading.cpp).
void StartPlayback(recording::Recording r, const std::string& path, int64_t length);
// The recorded answer to the game's question, given at the pace it was given; a recording that
// ends, or that the question does not fit, ends the program.
int32_t PlayAnswer(recording::Question question, int key);
// Back to a fresh process: nothing played back.
void ResetPlayback();
std::string RecordingPath();
// The recording being played back, as read.
const recording::Recording& PlayedRecording();

// How the recording is played: watched, scored to its end, or run to one frame for a still.
enum class PlaybackMode { kWatch, kVerify, kStill };
void SetPlaybackMode(PlaybackMode mode);

// Where the watcher is: the moment of the frame shown and the recording's length, in
// milliseconds, the speed, and whether it stands on the frame.
struct PlaybackState
{
    int32_t moment, length;
    double speed;
    bool standing;
};
PlaybackState Playback();

// What the watcher can ask (playback.cpp). Going back runs the program's cycle again: these
// may not return.
void TogglePause();
void GoTo(int32_t moment);
void StepFrames(int by);  // while standing: the next (1) or the previous (-1) frame
void GoToFirstFrame();
void GoToEnd();  // the last frame, standing on it
void ChangeSpeed(int by);
bool SetSpeed(double speed);
void WatchFrom(int32_t moment);
// In the page: a watch started over goes on in this run, as the run before it asked (its aim, of
// Aim in player.h, and its moment or frame; whether it stands; the speed by its number; the
// first frame drawn).
void GoOnWith(int aim, int32_t moment, int frame, bool standing, int speed, int drawFrom);
// In the page: the seek bar's moment to go to, taken at the viewer's next look at its keys.
void SeekFromPage(int32_t moment);

// Reads the watcher's keys and pads and does what they ask, and keeps the sign that tells where
// the watcher is (viewer.cpp).
void WatchKeys();
void ResetViewer();

// Scoring (verify.cpp): each frame presented, at its moment; the end of the recording.
void VerifyFrame(int32_t moment);
[[noreturn]] void VerifyEnded();
// The frame of a still was reached, and is the last one presented: it is written.
[[noreturn]] void StillReached();

}  // namespace platform::internal
