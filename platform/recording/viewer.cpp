// Platform: the viewer's keys while a recording is watched. The keyboard: Space or P pauses and
// resumes; the arrows go 5 seconds on or back (Right, Left) and change the speed (Up, Down);
// period and comma step a frame on or back while paused; Home goes to the first frame, End to
// the last; Escape ends. A pad: A or Back pauses, the shoulders go 5 seconds back or on, the
// D-pad's left and right step frames while paused and its up and down change the speed, Start
// ends.
#include "input/keys.h"
#include "internal.h"
#include "recording/playback.h"

namespace platform::internal {
namespace {

constexpr int32_t kSeekStep = 5000;

int Keys(int key)
{
    return LiveHitsOf(false, key);
}
int Buttons(int key)
{
    return LiveHitsOf(true, key);
}

}  // namespace

void WatchKeys()
{
    if (Keys(kKeyEscape) + Buttons(kKeyEscape)) EndProgram(0);
    const int pauses = Keys(kKeySpace) + Keys(kKeyP) + Buttons(kKeySpace) + Buttons(kKeyP);
    if (pauses % 2) TogglePause();
    const int faster = Keys(kKeyUp) + Buttons(kKeyUp), slower = Keys(kKeyDown) + Buttons(kKeyDown);
    if (faster != slower) ChangeSpeed(faster - slower);
    const int steps = Keys(kKeyPeriod) + Buttons(kKeyRight) - Keys(kKeyComma) - Buttons(kKeyLeft);
    const int seeks = Keys(kKeyRight) + Buttons(kKeyPadRightShoulder) - Keys(kKeyLeft) -
                      Buttons(kKeyPadLeftShoulder);
    const bool home = Keys(kKeyHome) > 0, end = Keys(kKeyEnd) > 0;
    // Each of these may start the program's cycle over, and so not return: the keys are all
    // read first.
    if (steps) StepFrames(steps);
    if (seeks) GoTo(Playback().moment + seeks * kSeekStep);
    if (home) GoToFirstFrame();
    if (end) GoToEnd();
}

}  // namespace platform::internal
