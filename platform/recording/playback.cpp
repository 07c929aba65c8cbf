// Platform: playing a recorded session back: at the pace it was played or at another speed,
// standing on a frame, and going to any moment: forward by answering on without waiting and
// drawing nothing that nobody sees, back by running the program's cycle again from its start.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include "clock.h"
#include "internal.h"
#include "os/os.h"
#include "recording/player.h"
#include "recording/recording.h"
#include "seam.h"

namespace platform {

internal::Player player;

namespace {

using internal::Aim;
using internal::kMostMadeUp;
using internal::kNormalSpeed;
using internal::kShownEvery;
using internal::kSpeeds;
using internal::Reanchor;
using internal::StartOver;
using recording::Decoder;
using recording::Question;

int32_t Moment()
{
    return ClockDiff(player.decoder->Clock(), player.startClock);
}

bool Watching()
{
    return player.mode == internal::PlaybackMode::kWatch;
}

int32_t DueAt(int32_t recorded)
{
    const double behind = ClockDiff(recorded, player.anchorRec) / kSpeeds[player.speed];
    return ClockAdd(player.anchorLive, static_cast<int32_t>(std::floor(behind)));
}

// Looks at the watcher's keys now and then: the game asks many questions a frame.
void WatchNowAndThen()
{
    if (!Watching()) return;
    const int32_t now = internal::LiveMillisecs(0);
    if (player.watched && ClockDiff(now, player.lastWatch) < 8) return;
    player.watched = true;
    player.lastWatch = now;
    internal::WatchKeys();
}

// Sleeps on the live clock, in steps short enough to answer the watcher's keys, until the time
// is up or the watcher sent the replay elsewhere.
void SleepWatching(int ms)
{
    const int32_t until = ClockAdd(internal::LiveMillisecs(0), ms);
    for (int32_t wait = ms; wait > 0 && player.aim == Aim::kNone;
         wait = ClockDiff(until, internal::LiveMillisecs(0))) {
        internal::LiveDelay(wait < 10 ? wait : 10);
        WatchNowAndThen();
    }
}

// The watcher stands on the frame shown until asked to play on or to go elsewhere; the frame
// stays on the screen meanwhile, whatever happens to the window.
void Stand()
{
    while (player.standing && player.aim == Aim::kNone) {
        internal::LiveDelay(10);
        internal::WatchKeys();
        internal::ShowAgainIfWindowChanged();
    }
    Reanchor(player.decoder->Clock());
}

// The recording has no more to play: a replay that was going somewhere stands on its last
// frame until the watcher plays on (which ends it) or goes back.
void StandAtTheEnd()
{
    player.position = std::max(player.frameMoment, player.length);
    player.aim = Aim::kNone;
    player.standing = true;
    player.atEnd = true;
    internal::ShowHeldFrame();
    while (player.standing || player.aim != Aim::kNone) {
        player.aim = Aim::kNone;  // nothing lies ahead
        Stand();
    }
}

// Each clock answer waits until as much time has passed, at the speed watched, as had when it
// was recorded.
void Pace(int32_t recorded)
{
    if (!player.paced) Reanchor(recorded);
    const int32_t late = ClockDiff(internal::LiveMillisecs(0), DueAt(recorded));
    if (late > kMostMadeUp) player.anchorLive = ClockAdd(player.anchorLive, late - kMostMadeUp);
    for (int32_t wait; player.aim == Aim::kNone &&
                       (wait = ClockDiff(DueAt(recorded), internal::LiveMillisecs(0))) > 0;) {
        SleepWatching(wait);
        if (player.standing && player.aim == Aim::kNone) Stand();  // before the frame due
    }
}

// A still's frame reached: found without drawing, it is gone to again, drawn; then written.
void StillArrived()
{
    if (!player.stillFirstPass) internal::StillReached();
    player.stillFirstPass = false;
    internal::StartOverTo(Aim::kFrame, 0, std::max(0, player.frames - 1));
}

// The frame aimed at is the last one presented, which nobody has seen: it is shown (or, for a
// still, written), and the replay goes on from it at its pace, or stands on it.
void Arrive()
{
    player.position = player.aim == Aim::kMoment
                          ? std::max(player.frameMoment, std::min(player.aimMoment, player.length))
                          : player.frameMoment;
    player.aim = Aim::kNone;
    if (player.mode == internal::PlaybackMode::kStill) StillArrived();
    internal::ShowHeldFrame();
    player.shownAny = true;
    player.lastShown = internal::LiveMillisecs(0);
    Reanchor(ClockAdd(player.startClock, player.frameMoment));
    if (player.standing) Stand();
}

// The recording has no more answers: a replay left to itself ends there, one that was going
// somewhere stands on its last frame first; a score or a still is made of it.
void AtTheEnd()
{
    if (player.mode == internal::PlaybackMode::kVerify) internal::VerifyEnded();
    if (player.mode == internal::PlaybackMode::kStill) StillArrived();
    if (player.aim != Aim::kNone || player.standing) StandAtTheEnd();
}

int32_t Play(Question q, int key)
{
    WatchNowAndThen();
    if (player.standing && player.aim == Aim::kNone) Stand();
    int32_t answer = 0;
    size_t offset = 0;
    switch (player.decoder->Next(q, key, &answer, &offset)) {
        case Decoder::Step::kAnswer:
            break;
        case Decoder::Step::kEnd:
            AtTheEnd();
            internal::EndProgram(0);
        case Decoder::Step::kUnfit:
            os::WriteError("lanepop: " + player.path + " does not fit this game at byte " +
                           std::to_string(offset) + "; the replay ends here\n");
            internal::EndProgram(1);
    }
    if (q != Question::kClock) return answer;
    // Once the clock has passed the moment aimed at, the last frame presented is the frame at it.
    if (player.aim == Aim::kMoment && player.frames > 0 && Moment() > player.aimMoment) Arrive();
    if (player.aim == Aim::kNone && Watching()) Pace(answer);
    return answer;
}

}  // namespace

int RunSession(const std::function<int()>& play)
{
    for (;;) {
        try {
            return play();
        } catch (const StartOver&) {
            internal::StopSounds();
            player.decoder.emplace(player.original);
            player.paced = player.delayed = player.watched = false;
            player.frames = 0;
            player.frameMoment = 0;
            player.atEnd = false;
            player.startingOver = true;
            if (player.drawFrom > 0)
                internal::DiscardDrawing();
            else
                internal::KeepDrawing();
        } catch (const std::bad_alloc&) {
            // A recording that needs more than there is: refused, never played otherwise.
            os::WriteError("lanepop: out of memory\n");
            return 1;
        }
    }
}

seam::ReplayPosition seam::WhereInReplay()
{
    return ReplayPosition{player.frames - 1, player.frameMoment};
}

namespace internal {

void Reanchor(int32_t recorded)
{
    player.paced = true;
    player.anchorLive = LiveMillisecs(0);
    player.anchorRec = recorded;
}

void StartPlayback(recording::Recording r, const std::string& path, int64_t length)
{
    player.decoder.emplace(r);
    player.day = r.day;
    player.original = std::move(r);
    player.path = path;
    player.startClock = player.decoder->Clock();
    player.length = static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX));
    internal::GoOnWhereGiven();
}

const recording::Recording& PlayedRecording()
{
    return player.original;
}

int32_t PlayAnswer(Question question, int key)
{
    return Play(question, key);
}

bool Replaying()
{
    return player.decoder.has_value();
}

int32_t ReplayDay()
{
    return player.day;
}

void DelayInReplay(int ms)
{
    // The recorded clock already holds the time slept: the clock answer that follows waits for
    // it. Only a recording whose clock stands still from one wait to the next (no session
    // writes one) would have the game ask on and on without waiting: there, waits sleep.
    const int32_t clock = player.decoder->Clock();
    const bool fast = player.aim != Aim::kNone || !Watching();
    if (player.delayed && clock == player.clockAtDelay && !fast) SleepWatching(ms);
    player.delayed = true;
    player.clockAtDelay = clock;
}

FrameFate ReplayFrame()
{
    player.startingOver = false;
    ++player.frames;
    player.frameMoment = Moment();
    const int frame = player.frames - 1;
    if (frame == static_cast<int>(player.seen.size())) player.seen.push_back(player.frameMoment);
    const int copies = CanvasCopies();
    if (copies != player.copiesSeen && (player.copiedIn.empty() || player.copiedIn.back() < frame))
        player.copiedIn.push_back(frame);
    player.copiesSeen = copies;
    if (player.frames == player.drawFrom) KeepDrawing();  // the next frame is drawn
    if (player.mode == PlaybackMode::kVerify) {
        VerifyFrame(player.frameMoment);
        return FrameFate::kPassOver;
    }
    if (player.aim == Aim::kMoment) {
        // A moment before the first frame has that frame.
        if (player.frameMoment > player.aimMoment && player.frames == 1)
            player.arriveAfterFrame = true;
        return FrameFate::kPassOver;
    }
    if (player.aim == Aim::kFrame) {
        if (player.frames - 1 >= player.aimFrame) player.arriveAfterFrame = true;
        return FrameFate::kPassOver;
    }
    const int32_t now = LiveMillisecs(0);
    const bool faster = kSpeeds[player.speed] > 1;
    if (faster && player.shownAny && ClockDiff(now, player.lastShown) < kShownEvery)
        return FrameFate::kPassOver;
    player.shownAny = true;
    player.lastShown = now;
    player.position = player.frameMoment;
    return player.speed == kNormalSpeed ? FrameFate::kShow : FrameFate::kShowUnpaced;
}

void ReplayEnding()
{
    // The program ended by itself (Escape on the title) with the recording played to its end.
    if (Replaying() && !player.startingOver) AtTheEnd();
}

void ReplayFramePresented()
{
    if (!player.arriveAfterFrame) return;
    player.arriveAfterFrame = false;
    Arrive();
}

bool StartingOver()
{
    return player.startingOver;
}

bool ReplaySilent()
{
    return Replaying() && (player.aim != Aim::kNone || player.speed != kNormalSpeed ||
                           player.standing || !Watching());
}

void SetPlaybackMode(PlaybackMode mode)
{
    player.mode = mode;
    // A score never starts over: the recording need not be kept twice.
    if (mode == PlaybackMode::kVerify) player.original = recording::Recording{};
    // A still finds its frame without drawing, then draws only what that frame needs.
    player.stillFirstPass = mode == PlaybackMode::kStill && os::StartsOverInProcess();
    if (player.stillFirstPass) DiscardDrawing();
}

void ResetPlayback()
{
    ResetViewer();
    player = Player{};
}

}  // namespace internal
}  // namespace platform
