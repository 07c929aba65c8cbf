// Tests: whole sessions through the real program, headless: recorded, played back or watched,
// with what each frame showed; and the scripted session of two games that the recording, the
// viewer's and the scoring's tests share.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "player.h"

// What a test's end hook throws instead of ending the process.
struct Ended
{
    int status;
};
void ThrowEnded(int status);

// A hash of the frame last presented, the colours of all its pixels.
uint64_t FrameHash();

struct Outcome
{
    std::vector<uint64_t> frames;
    int status = -1;
    int lastScore = 0, best = 0;
};

// Runs the program headless; `start` begins the recording or the playback, `onFrame` acts after
// every presented frame (with the frame's number, from 1). A run whose start fails runs nothing
// (status -1): the program would otherwise show its title for ever, waiting for keys that
// nobody sends.
Outcome RunWith(const std::function<bool()>& start, const std::function<void(int)>& onFrame);

// A path in this run's folder, with no file there.
std::string TempPath(const char* name);
// Starts recording to, or playing back from, `path`; a failure fails the test.
bool Record(const std::string& path);
bool Replay(const std::string& path);

// --verify of `path` run as the program would, its standard output caught.
struct Verified
{
    int status;
    std::string out;
};
Verified Verify(const std::string& path);
// The value of `key` in a line of JSON such as --verify's, its quotes taken off ("" without it).
std::string Field(const std::string& json, const std::string& key);
// The bytes of the file at `path`, none where it cannot be read.
std::string FileBytes(const std::string& path);

// Two games: the first played for a while, with a pause and a focus loss in it, then left to
// the Scuttlers until it is lost; the second abandoned with Escape; then Escape on the title.
// Frames come at 60 Hz with a stall now and then.
struct Session
{
    ScriptedPlayer player{28};
    int games = 0, inGame = 0, bestChain = 0, lost = 0;
    void Frame(int n);
};

// A frame as watching a recording at its pace shows it: its moment and the hash of its picture;
// and the game's state then.
struct PaceFrame
{
    int32_t moment;
    uint64_t hash;
    int gameState, score;
};

// The session of two games, recorded once in this run, and every frame of it as watching it at
// its pace shows it. Each runs the program: the first call comes before a test runs its own.
const std::string& Recorded();
const std::vector<PaceFrame>& AtPace();
// The frame at `moment`: the last one shown at or before it (the first, before the first).
int FrameAt(int32_t moment);
