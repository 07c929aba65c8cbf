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
#include "recording/playback.h"
#include "recording/recording.h"
#include "seam.h"

namespace platform {
namespace {

using recording::Decoder;
using recording::Question;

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
    internal::PlaybackMode mode = internal::PlaybackMode::kWatch;
    int32_t startClock = 0;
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
} player;

int32_t Moment()
{
    return ClockDiff(player.decoder->Clock(), player.startClock);
}

bool Watching()
{
    return player.mode == internal::PlaybackMode::kWatch;
}

void Reanchor(int32_t recorded)
{
    player.paced = true;
    player.anchorLive = internal::LiveMillisecs(0);
    player.anchorRec = recorded;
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

// The frame aimed at is the last one presented, which nobody has seen: it is shown (or, for a
// still, written), and the replay goes on from it at its pace, or stands on it.
void Arrive()
{
    player.position = player.aim == Aim::kMoment
                          ? std::max(player.frameMoment, std::min(player.aimMoment, player.length))
                          : player.frameMoment;
    player.aim = Aim::kNone;
    if (player.mode == internal::PlaybackMode::kStill) internal::StillReached();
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
    if (player.mode == internal::PlaybackMode::kStill) internal::StillReached();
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

std::string TooLarge(const std::string& path)
{
    return path + " is larger than any recording (" +
           std::to_string(recording::kLargestFile >> 20) + " MB, about three days of play)";
}

// Reads the recording at `path`: the header first, so that a file of another kind is refused
// before the rest is read, and never more than a recording can hold. "-" is standard input.
bool ReadFile(const std::string& path, const std::string& gameVersion, std::vector<uint8_t>* bytes,
              std::string* error)
{
    std::FILE* f = path == "-" ? stdin : os::OpenToRead(path);
    if (!f) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    bytes->resize(recording::kLongestHeader);
    bytes->resize(std::fread(bytes->data(), 1, bytes->size(), f));
    bool ok = !std::ferror(f) && recording::CheckHeader(*bytes, path, gameVersion, error) > 0;
    // A file whose size is known (not a device or a pipe) is refused or read into room of that
    // size at once.
    const long here = std::ftell(f);
    if (ok && here >= 0 && std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        ok = size < 0 || static_cast<size_t>(size) <= recording::kLargestFile;
        if (!ok) *error = TooLarge(path);
        if (ok && size > 0) bytes->reserve(static_cast<size_t>(size));
        std::fseek(f, here, SEEK_SET);
    }
    uint8_t chunk[65536];
    for (size_t n; ok && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) {
        ok = bytes->size() + n <= recording::kLargestFile;
        if (ok) bytes->insert(bytes->end(), chunk, chunk + n);
        if (!ok) *error = TooLarge(path);
    }
    if (std::ferror(f)) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        ok = false;
    }
    if (f != stdin) std::fclose(f);
    return ok;
}

// Goes to a frame that lies behind: the program's cycle runs again from its start.
void StartOverTo(Aim aim, int32_t moment, int frame)
{
    if (!os::StartsOverInProcess() || player.original.bytes.empty()) return;
    player.aim = aim;
    player.aimMoment = moment;
    player.aimFrame = frame;
    throw StartOver{};
}

}  // namespace

bool ReplayFrom(const std::string& path, const std::string& gameVersion, std::string* error)
{
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, gameVersion, &bytes, error)) return false;
    return ReplayFromBytes(std::move(bytes), path, gameVersion, error);
}

bool ReplayFromBytes(std::vector<uint8_t> bytes, const std::string& path,
                     const std::string& gameVersion, std::string* error)
{
    internal::ResetReplay();
    if (bytes.size() > recording::kLargestFile) {
        *error = TooLarge(path);
        return false;
    }
    recording::Recording r;
    r.firstRecord = recording::CheckHeader(bytes, path, gameVersion, error);
    if (r.firstRecord == 0) return false;
    r.bytes = std::move(bytes);
    int64_t length = 0;
    if (!recording::CheckRecords(r, path, error, &length)) return false;
    player.decoder.emplace(r);
    player.original = std::move(r);
    player.path = path;
    player.startClock = player.decoder->Clock();
    player.length = static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX));
    return true;
}

bool WatchAtSpeed(double speed)
{
    return internal::SetSpeed(speed);
}

void WatchFromMoment(int32_t moment)
{
    internal::WatchFrom(moment);
}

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

int32_t PlayAnswer(Question question, int key)
{
    return Play(question, key);
}

bool Replaying()
{
    return player.decoder.has_value();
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
    // Nothing starts over: the recording need not be kept twice.
    if (mode != PlaybackMode::kWatch) player.original = recording::Recording{};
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

void ResetPlayback()
{
    player = Player{};
}

}  // namespace internal
}  // namespace platform
