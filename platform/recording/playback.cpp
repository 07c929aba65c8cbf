// Platform: playing a recorded session back at the pace it was played, and the watcher's keys.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "clock.h"
#include "input/keys.h"
#include "internal.h"
#include "os/os.h"
#include "recording/playback.h"
#include "recording/recording.h"

namespace platform {
namespace {

using recording::Decoder;
using recording::Question;

// Playing back.
struct Player
{
    std::optional<Decoder> decoder;
    std::string path;
    bool paced = false;
    int32_t offset = 0;  // the live clock minus the recorded one
    bool watched = false;
    int32_t lastWatch = 0;
    bool delayed = false;
    int32_t clockAtDelay = 0;
} player;

// The watcher's own keys: Escape ends the replay, P stops it until P again. Meanwhile the
// frame shown stays on the screen, whatever happens to the window.
void Watch()
{
    if (internal::LiveKeyHit(kKeyEscape)) internal::EndProgram(0);
    if (!internal::LiveKeyHit(kKeyP)) return;
    const int32_t stopped = internal::LiveMillisecs(0);
    for (;;) {
        internal::LiveDelay(10);
        if (internal::LiveKeyHit(kKeyEscape)) internal::EndProgram(0);
        if (internal::LiveKeyHit(kKeyP)) break;
        internal::ShowAgainIfWindowChanged();
    }
    player.offset = ClockAdd(player.offset, ClockDiff(internal::LiveMillisecs(0), stopped));
}

// Looks at the watcher's keys now and then: the game asks many questions a frame.
void WatchNowAndThen()
{
    const int32_t now = internal::LiveMillisecs(0);
    if (player.watched && ClockDiff(now, player.lastWatch) < 8) return;
    player.watched = true;
    player.lastWatch = now;
    Watch();
}

// Sleeps on the live clock, in steps short enough to answer the watcher's keys.
void SleepWatching(int ms)
{
    const int32_t until = ClockAdd(internal::LiveMillisecs(0), ms);
    for (int32_t wait = ms; wait > 0; wait = ClockDiff(until, internal::LiveMillisecs(0))) {
        // A test's manual clock sleeps at once, however long: no need to wake in between.
        internal::LiveDelay(wait < 10 || internal::Seam().manualClock ? wait : 10);
        WatchNowAndThen();
    }
}

// The most that a playback fallen behind makes up by hurrying: the jitter of ordinary frames.
// Further behind (a machine too slow for the game, a stall), it gives up the rest and plays on
// from there, so that no wait of the session, the five seconds of a game's end above all, is
// cut short by more than this.
constexpr int32_t kMostMadeUp = 100;

// Each clock answer waits until as much time has passed as had when it was recorded.
void Pace(int32_t recorded)
{
    if (!player.paced) {
        player.paced = true;
        player.offset = ClockDiff(internal::LiveMillisecs(0), recorded);
    }
    const int32_t late = ClockDiff(internal::LiveMillisecs(0), ClockAdd(recorded, player.offset));
    if (late > kMostMadeUp) player.offset = ClockAdd(player.offset, late - kMostMadeUp);
    const int32_t due = ClockAdd(recorded, player.offset);
    for (int32_t wait; (wait = ClockDiff(due, internal::LiveMillisecs(0))) > 0;)
        SleepWatching(wait);
}

int32_t Play(Question q, int key)
{
    WatchNowAndThen();
    int32_t answer = 0;
    size_t offset = 0;
    switch (player.decoder->Next(q, key, &answer, &offset)) {
        case Decoder::Step::kAnswer:
            break;
        case Decoder::Step::kEnd:
            internal::EndProgram(0);
        case Decoder::Step::kUnfit:
            os::WriteError("lanepop: " + player.path + " does not fit this game at byte " +
                           std::to_string(offset) + "; the replay ends here\n");
            internal::EndProgram(1);
    }
    if (q == Question::kClock) Pace(answer);
    return answer;
}

std::string TooLarge(const std::string& path)
{
    return path + " is larger than any recording (" +
           std::to_string(recording::kLargestFile >> 20) + " MB, about three days of play)";
}

// Reads the recording at `path`: the header first, so that a file of another kind is refused
// before the rest is read, and never more than a recording can hold.
bool ReadFile(const std::string& path, const std::string& gameVersion, std::vector<uint8_t>* bytes,
              std::string* error)
{
    std::FILE* f = os::OpenToRead(path);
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
    std::fclose(f);
    return ok;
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
    if (!recording::CheckRecords(r, path, error)) return false;
    player.decoder.emplace(std::move(r));
    player.path = path;
    return true;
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
    if (player.delayed && clock == player.clockAtDelay) SleepWatching(ms);
    player.delayed = true;
    player.clockAtDelay = clock;
}

void ResetPlayback()
{
    player = Player{};
}

}  // namespace internal
}  // namespace platform
