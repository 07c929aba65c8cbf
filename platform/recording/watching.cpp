// Platform: what the watcher of a recording can ask of the player: pause, go to a moment, step
// a frame, change the speed; and where the watcher is.
#include <algorithm>

#include "internal.h"
#include "os/os.h"
#include "recording/player.h"
#include "recording/recording.h"

namespace platform {

bool WatchAtSpeed(double speed)
{
    return internal::SetSpeed(speed);
}

void WatchFromMoment(int32_t moment)
{
    internal::WatchFrom(moment);
}

namespace internal {

namespace {

// Where a watch started over in a new run of the program goes on, handed to it by the page
// before the recording is read: the fields of GoOnWith, in its order.
constexpr int kGoOnCount = 6;
bool goOnGiven = false;
int32_t goOn[kGoOnCount];

}  // namespace

void GoOnWith(int aim, int32_t moment, int frame, bool standing, int speed, int drawFrom)
{
    goOnGiven = true;
    const int32_t state[kGoOnCount] = {aim, moment, frame, standing, speed, drawFrom};
    std::copy(state, state + kGoOnCount, goOn);
}

void GoOnWhereGiven()
{
    if (!goOnGiven) return;
    goOnGiven = false;
    if (goOn[0] < static_cast<int>(Aim::kMoment) || goOn[0] > static_cast<int>(Aim::kFrame)) return;
    player.aim = static_cast<Aim>(goOn[0]);
    player.aimMoment = std::max(0, goOn[1]);
    player.aimFrame = std::max(0, goOn[2]);
    player.standing = goOn[3] != 0;
    player.speed = std::max(0, std::min(kSpeedCount - 1, static_cast<int>(goOn[4])));
    player.drawFrom = std::max(0, goOn[5]);
    if (player.drawFrom > 0) DiscardDrawing();
}

void StartOverTo(Aim aim, int32_t moment, int frame)
{
    if (player.original.bytes.empty()) return;
    player.aim = aim;
    player.aimMoment = moment;
    player.aimFrame = frame;
    // The frame gone to, where a run has shown it already; drawing starts there, or at the
    // frame that copied the canvas last before it, whose still it may show.
    int to = aim == Aim::kFrame ? frame : -1;
    const std::vector<int32_t>& seen = player.seen;
    if (aim == Aim::kMoment && !seen.empty() && moment < seen.back())
        to = std::max(
            0, static_cast<int>(std::upper_bound(seen.begin(), seen.end(), moment) - seen.begin()) -
                   1);
    player.drawFrom = 0;
    for (const int copied : player.copiedIn) {
        if (copied <= to) player.drawFrom = copied;
    }
    if (to >= 0 && player.drawFrom == 0) player.drawFrom = to;
    if (!os::StartsOverInProcess()) {
        // The page: a new run goes there, and this one ends, as quietly as starting over.
        const int32_t state[kGoOnCount] = {
            static_cast<int32_t>(aim), moment,       frame,
            player.standing,           player.speed, player.drawFrom};
        os::GoOnInNewRun(state, kGoOnCount);
        player.startingOver = true;
        EndProgram(0);
    }
    throw StartOver{};
}

PlaybackState Playback()
{
    return PlaybackState{player.position, player.length, kSpeeds[player.speed], player.standing};
}

std::string RecordingPath()
{
    return player.path;
}

void TogglePause()
{
    player.standing = !player.standing;
}

void GoTo(int32_t moment)
{
    if (moment < 0) moment = 0;
    if (moment >= player.position && player.atEnd) return;  // nothing lies ahead
    if (moment >= player.frameMoment) {
        player.aim = Aim::kMoment;
        player.aimMoment = moment;
        return;
    }
    StartOverTo(Aim::kMoment, moment, 0);
}

void StepFrames(int by)
{
    if (!player.standing) return;
    if (by > 0 && !player.atEnd) {
        player.aim = Aim::kFrame;
        player.aimFrame = player.frames;
    }
    if (by < 0 && player.frames >= 2) StartOverTo(Aim::kFrame, 0, player.frames - 2);
}

void GoToFirstFrame()
{
    StartOverTo(Aim::kFrame, 0, 0);
}

void GoToEnd()
{
    player.standing = true;
    if (!player.atEnd) GoTo(INT32_MAX);
}

void ChangeSpeed(int by)
{
    player.speed = std::max(0, std::min(kSpeedCount - 1, player.speed + by));
    Reanchor(player.decoder->Clock());
}

bool SetSpeed(double speed)
{
    for (int i = 0; i < kSpeedCount; ++i) {
        if (kSpeeds[i] == speed) player.speed = i;
    }
    return kSpeeds[player.speed] == speed;
}

void WatchFrom(int32_t moment)
{
    player.aim = Aim::kMoment;
    player.aimMoment = moment;
    // Past the end: the last frame, paused.
    if (moment >= player.length) player.standing = true;
}

}  // namespace internal
}  // namespace platform
