// Platform: the viewer's keys while a recording is watched. The keyboard: Space or P pauses and
// resumes; the arrows go 5 seconds on or back (Right, Left) and change the speed (Up, Down);
// period and comma step a frame on or back while paused; Home goes to the first frame, End to
// the last; Escape ends. A pad: A or Back pauses, the shoulders go 5 seconds back or on, the
// D-pad's left and right step frames while paused and its up and down change the speed, Start
// ends. After each of them, for two seconds, a sign over the picture tells the moment, the length
// and the speed.
#include <cstdio>
#include <string>

#include "clock.h"
#include "input/keys.h"
#include "internal.h"
#include "os/os.h"
#include "recording/playback.h"

namespace platform::internal {
namespace {

constexpr int32_t kSeekStep = 5000;
constexpr int32_t kSignShows = 2000;

bool signShown = false;
int32_t signUntil = 0;
// The page's seek bar, let go at a moment not yet gone to.
bool seekAsked = false;
int32_t seekTo = 0;
// What the page's controls were last told.
PlaybackState told{-1, -1, 0, false};

// The page's controls follow the watcher; elsewhere this tells no one.
void TellWhere()
{
    const PlaybackState p = Playback();
    if (p.moment == told.moment && p.length == told.length && p.speed == told.speed &&
        p.standing == told.standing)
        return;
    told = p;
    os::ShowWatching(p.moment, p.length, p.speed, p.standing);
}

// A moment as minutes, seconds and tenths: "1:05.3".
std::string Clock(int32_t ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d.%d", ms / 60000, ms / 1000 % 60, ms / 100 % 10);
    return text;
}

std::string SignText()
{
    const PlaybackState p = Playback();
    const char* speed = p.speed == 0.25 ? "1/4x" : p.speed == 0.5 ? "1/2x" : nullptr;
    char times[16];
    std::snprintf(times, sizeof times, "%gx", p.speed);
    return Clock(p.moment) + " / " + Clock(p.length) + "  " + (speed ? speed : times) +
           (p.standing ? "  paused" : "");
}

int Keys(int key)
{
    return LiveHitsOf(false, key);
}
int Buttons(int key)
{
    return LiveHitsOf(true, key);
}

}  // namespace

void ResetViewer()
{
    signShown = false;
    seekAsked = false;
    told = PlaybackState{-1, -1, 0, false};
}

void SeekFromPage(int32_t moment)
{
    seekAsked = true;
    seekTo = moment;
}

void WatchKeys()
{
    PumpEvents();
    const int32_t now = LiveMillisecs(0);
    if (signShown && ClockDiff(now, signUntil) >= 0) {
        signShown = false;
        HideSign();
    }
    if (signShown) ShowSign(SignText());  // the moment moves on
    if (Keys(kKeyEscape) + Buttons(kKeyEscape)) EndProgram(0);
    const int pauses = Keys(kKeySpace) + Keys(kKeyP) + Buttons(kKeySpace) + Buttons(kKeyP);
    if (pauses % 2) TogglePause();
    const int faster = Keys(kKeyUp) + Buttons(kKeyUp), slower = Keys(kKeyDown) + Buttons(kKeyDown);
    if (faster != slower) ChangeSpeed(faster - slower);
    const int steps = Keys(kKeyPeriod) + Buttons(kKeyRight) - Keys(kKeyComma) - Buttons(kKeyLeft);
    const int seeks = Keys(kKeyRight) + Buttons(kKeyPadRightShoulder) - Keys(kKeyLeft) -
                      Buttons(kKeyPadLeftShoulder);
    const bool home = Keys(kKeyHome) > 0, end = Keys(kKeyEnd) > 0, seek = seekAsked;
    seekAsked = false;
    TellWhere();
    if (pauses || faster || slower || steps || seeks || home || end || seek) {
        signShown = true;
        signUntil = ClockAdd(now, kSignShows);
        ShowSign(SignText());
    }
    // Each of these may start the program's cycle over, and so not return: the keys are all
    // read first.
    if (steps) StepFrames(steps);
    if (seeks) GoTo(Playback().moment + seeks * kSeekStep);
    if (seek) GoTo(seekTo);
    if (home) GoToFirstFrame();
    if (end) GoToEnd();
}

}  // namespace platform::internal
