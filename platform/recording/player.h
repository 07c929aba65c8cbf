// Platform: the player's state, shared by the files that play a recording back: the pace and
// the frames (playback.cpp), and what the watcher can ask (watching.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "recording/format.h"
#include "recording/playback.h"

namespace platform::internal {

using recording::Decoder;

constexpr double kSpeeds[] = {0.25, 0.5, 1, 2, 4, 8, 16};
constexpr int kNormalSpeed = 2;
constexpr int kSpeedCount = sizeof kSpeeds / sizeof kSpeeds[0];
// Faster than played, a frame is shown only once this long after the last one shown: the
// display shows no more than 60 a second anyway.
constexpr int32_t kShownEvery = 15;
// The most that a playback fallen behind makes up by hurrying: the jitter of ordinary frames.
// Further behind (a machine too slow for the game, a stall), it gives up the rest and plays on
// from there, so that no wait of the session, the five seconds of a game's end above all, is
// cut short by more than this.
constexpr int32_t kMostMadeUp = 100;

// Thrown to run the program's cycle again from its start, caught by RunSession.
struct StartOver
{
};

enum class Aim { kNone, kMoment, kFrame };

struct Player
{
    std::optional<Decoder> decoder;
    recording::Recording original;  // what starting over plays again
    std::string path;
    PlaybackMode mode = PlaybackMode::kWatch;
    int32_t startClock = 0;
    int32_t day = 0;     // the day the session was played for (YYYYMMDD), 0 for an ordinary one
    int32_t length = 0;  // the moment of the recording's last answer
    // The recorded clock r is due on the live clock at anchorLive + (r - anchorRec) / speed.
    bool paced = false;
    int32_t anchorLive = 0, anchorRec = 0;
    int speed = kNormalSpeed;
    bool watched = false;
    int32_t lastWatch = 0;
    bool delayed = false;
    int32_t clockAtDelay = 0;
    // Frames presented since the start, the moment of the last, and when one was last shown.
    int frames = 0;
    int32_t frameMoment = 0;
    // Where the watcher is: the moment gone to by the last seek, or that of the frame shown.
    int32_t position = 0;
    bool shownAny = false;
    int32_t lastShown = 0;
    // What the watcher asked for: to stand on the frame shown, to go to a moment (the frame at
    // it) or to a frame by its number from 0.
    bool standing = false;
    Aim aim = Aim::kNone;
    int32_t aimMoment = 0;
    int aimFrame = 0;
    bool arriveAfterFrame = false;
    bool atEnd = false;
    bool startingOver = false;
    // What the runs so far have shown of the recording: each frame's moment, by its number, and
    // the frames during whose drawing the canvas was copied (a pause's still). A run started
    // over draws nothing before the frame `drawFrom`: the frame gone to, or the copy it needs.
    std::vector<int32_t> seen;
    std::vector<int> copiedIn;
    int copiesSeen = 0;
    int drawFrom = 0;
    bool stillFirstPass = false;  // --still: the frame is found first without drawing
};

// The recorded clock as the watcher stands now, from the next answer on: the anchor of the pace.
void Reanchor(int32_t recorded);
// Goes to a frame that lies behind: the program's cycle runs again from its start (in the page,
// a new run of the program does).
void StartOverTo(Aim aim, int32_t moment, int frame);
// The new run's side in the page: where the watch goes on, once its recording is read.
void GoOnWhereGiven();

}  // namespace platform::internal

namespace platform {
extern internal::Player player;
}
