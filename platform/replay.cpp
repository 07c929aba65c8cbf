// Platform: recordings of whole sessions, and playing them back.
//
// The file: a header, then one record for every answer that is not the expected one.
//   "LANEPOP" and the byte 0x1A, the format version (a varint, 1), the game's version (a varint
//   length and that many bytes), and the clock when recording began (4 bytes, little-endian).
//   Each record: the number of questions answered as expected since the previous record (a
//   varint), then a tag byte whose low two bits say what was asked:
//     0  the clock: it moved on by the upper six bits of the tag in milliseconds, or by the
//        varint that follows when they are all set (63);
//     1  a key's hold (the varint key code follows): it changed;
//     2  a key's hits (the key code and the count follow, two varints);
//     3  with upper bits 0, the focus was lost (the count follows); with upper bits 1, the
//        session ended here, after the questions counted in front.
// Expected answers are the clock as last read, a key held as last answered, and no hits and no
// focus losses. Varints are little-endian groups of seven bits, the high bit set on all but the
// last. A minute of play takes about 15 KB.
#include "replay.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "input.h"
#include "internal.h"
#include "system.h"

namespace platform {
namespace {

constexpr char kMagic[8] = {'L', 'A', 'N', 'E', 'P', 'O', 'P', 0x1a};
constexpr uint64_t kFormat = 1;
constexpr size_t kLongestVersion = 64;
constexpr int kKeys = 256;

enum Kind : uint8_t { kClock = 0, kHold = 1, kHits = 2, kOther = 3 };
enum Other : uint8_t { kFocusLost = 0, kEnd = 1 };
constexpr int kInlineDeltas = 63;  // clock tags carry moves of 0 to 62 ms themselves

// Writing.

size_t PutVarint(uint8_t* out, uint64_t v)
{
    size_t n = 0;
    for (; v >= 0x80; v >>= 7) out[n++] = static_cast<uint8_t>(v | 0x80);
    out[n++] = static_cast<uint8_t>(v);
    return n;
}

// Records wait in a fixed buffer and go to the file at least once a second; a signal handler
// may write out the complete ones at any moment, so only `committed` bytes count.
struct Recorder
{
    int fd = -1;
    std::array<uint8_t, 1 << 16> pending{};
    std::atomic<size_t> committed{0};
    std::atomic<uint32_t> expected{0};  // questions answered as expected since the last record
    int32_t clock = 0;
    std::array<bool, kKeys> held{};
    double lastFlush = 0;
    struct sigaction oldInt
    {
    }, oldTerm{};
} recorder;

void WriteAll(int fd, const uint8_t* bytes, size_t n)
{
    while (n > 0) {
        const ssize_t w = write(fd, bytes, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        bytes += w;
        n -= static_cast<size_t>(w);
    }
}

void Flush()
{
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    sigaddset(&block, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &block, &old);
    WriteAll(recorder.fd, recorder.pending.data(), recorder.committed);
    recorder.committed = 0;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    recorder.lastFlush = internal::MonotonicMs();
}

// Appends one record: the expected answers in front, the tag, up to two varints after it.
void Put(uint8_t tag, int extras, uint64_t a = 0, uint64_t b = 0)
{
    if (recorder.committed + 32 > recorder.pending.size()) Flush();
    uint8_t* out = recorder.pending.data() + recorder.committed;
    size_t n = PutVarint(out, recorder.expected.exchange(0));
    out[n++] = tag;
    if (extras > 0) n += PutVarint(out + n, a);
    if (extras > 1) n += PutVarint(out + n, b);
    recorder.committed += n;
}

void Record(internal::Question q, int key, int32_t value)
{
    using Q = internal::Question;
    bool expected = false;
    if (q == Q::kClock) {
        const uint32_t moved = static_cast<uint32_t>(value) - static_cast<uint32_t>(recorder.clock);
        expected = moved == 0;
        if (moved != 0 && moved < kInlineDeltas) Put(static_cast<uint8_t>(kClock | moved << 2), 0);
        if (moved >= kInlineDeltas) Put(kClock | kInlineDeltas << 2, 1, moved);
        recorder.clock = value;
    } else if (q == Q::kKeyDown) {
        expected = (value != 0) == recorder.held[key];
        if (!expected) Put(kHold, 1, static_cast<uint64_t>(key));
        recorder.held[key] = value != 0;
    } else {
        expected = value == 0;
        if (!expected && q == Q::kKeyHit) Put(kHits, 2, static_cast<uint64_t>(key), value);
        if (!expected && q == Q::kFocusLost) Put(kOther | kFocusLost << 2, 1, value);
    }
    if (expected) ++recorder.expected;
    if (internal::MonotonicMs() - recorder.lastFlush >= 1000) Flush();
}

void OnSignal(int signal)
{
    internal::FinishRecordingInHandler();
    ::signal(signal, SIG_DFL);
    raise(signal);
}

// Reading.

struct Entry
{
    uint32_t expected;  // questions answered as expected before this one
    uint8_t kind;       // a Kind, or kOther + 1 + an Other
    int key;
    uint32_t value;
    size_t offset;  // where the record starts in the file, for messages
};
constexpr uint8_t kFocusEntry = kOther + 1 + kFocusLost;
constexpr uint8_t kEndEntry = kOther + 1 + kEnd;

struct Player
{
    bool on = false;
    std::string path;
    int32_t startClock = 0;
    std::vector<Entry> entries;
    size_t next = 0;
    uint32_t expectedLeft = 0;
    int32_t clock = 0;
    std::array<bool, kKeys> held{};
    bool paced = false;
    int32_t offset = 0;  // the live clock minus the recorded one
    int32_t lastWatch = 0;
} player;

// Reads a varint at `pos`. Cut short: false with `*cut` set; longer than ten bytes: false.
bool GetVarint(const std::vector<uint8_t>& b, size_t& pos, uint64_t* v, bool* cut)
{
    *v = 0;
    for (int shift = 0; shift < 70; shift += 7) {
        if (pos >= b.size()) {
            *cut = true;
            return false;
        }
        const uint8_t byte = b[pos++];
        *v |= static_cast<uint64_t>(byte & 0x7f) << shift;
        if (!(byte & 0x80)) return shift < 63 || byte <= 1;
    }
    return false;
}

std::string Damaged(const std::string& path, size_t at, const char* what)
{
    return path + " is damaged at byte " + std::to_string(at) + ": " + what;
}

// The records after the header. A record cut short by the end of the file ends the recording
// there, as a session that was killed leaves it; anything that no recording can hold is an
// error.
bool ReadEntries(const std::vector<uint8_t>& b, size_t pos, const std::string& path,
                 std::vector<Entry>* entries, std::string* error)
{
    while (pos < b.size()) {
        Entry e{};
        e.offset = pos;
        uint64_t expected = 0, a = 0, c = 0;
        bool cut = false;
        if (!GetVarint(b, pos, &expected, &cut)) {
            if (cut) return true;
            *error = Damaged(path, e.offset, "a number too long to be one");
            return false;
        }
        if (pos >= b.size()) return true;
        const uint8_t tag = b[pos++];
        const int upper = tag >> 2;
        const int extras = (tag & 3) == kHits ? 2
                           : (tag & 3) == kHold || ((tag & 3) == kClock && upper == 63) ||
                                   ((tag & 3) == kOther && upper == kFocusLost)
                               ? 1
                               : 0;
        if (((tag & 3) == kHold || (tag & 3) == kHits) && upper != 0) {
            *error = Damaged(path, e.offset, "an answer of no known kind");
            return false;
        }
        if ((tag & 3) == kOther && upper != kFocusLost && upper != kEnd) {
            *error = Damaged(path, e.offset, "an answer of no known kind");
            return false;
        }
        if ((extras > 0 && !GetVarint(b, pos, &a, &cut)) ||
            (extras > 1 && !GetVarint(b, pos, &c, &cut))) {
            if (cut) return true;
            *error = Damaged(path, e.offset, "a number too long to be one");
            return false;
        }
        if (expected > UINT32_MAX) {
            *error = Damaged(path, e.offset, "more questions than a session asks");
            return false;
        }
        e.expected = static_cast<uint32_t>(expected);
        switch (tag & 3) {
            case kClock:
                e.kind = kClock;
                if (upper != 63) a = static_cast<uint64_t>(upper);
                // Later by half the clock's range or more reads as earlier: the clock would
                // have run backwards.
                if (a >= 0x80000000u) {
                    *error = Damaged(path, e.offset, "the clock runs backwards");
                    return false;
                }
                e.value = static_cast<uint32_t>(a);
                break;
            case kHold:
            case kHits:
                e.kind = tag & 3;
                if (a >= kKeys) {
                    *error = Damaged(path, e.offset, "a key the game does not have");
                    return false;
                }
                e.key = static_cast<int>(a);
                if (e.kind == kHits && (c == 0 || c > INT32_MAX)) {
                    *error = Damaged(path, e.offset, "an impossible number of presses");
                    return false;
                }
                e.value = static_cast<uint32_t>(c);
                break;
            default:
                e.kind = static_cast<uint8_t>(kOther + 1 + upper);
                if (e.kind == kFocusEntry && (a == 0 || a > INT32_MAX)) {
                    *error = Damaged(path, e.offset, "an impossible number of focus losses");
                    return false;
                }
                e.value = static_cast<uint32_t>(a);
                break;
        }
        entries->push_back(e);
        if (e.kind == kEndEntry && pos < b.size()) {
            *error = Damaged(path, pos, "more after the end of the session");
            return false;
        }
    }
    return true;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) *error = "cannot read " + path;
    return !failed;
}

// Playing back.

[[noreturn]] void Unfit(const Entry& e)
{
    std::fprintf(stderr, "lanepop: %s does not fit this game at byte %zu; the replay ends here\n",
                 player.path.c_str(), e.offset);
    internal::EndProgram(1);
}

// The watcher's own keys: Escape ends the replay, P stops it until P again.
void Watch()
{
    if (internal::LiveKeyHit(kKeyEscape)) internal::EndProgram(0);
    if (!internal::LiveKeyHit(kKeyP)) return;
    const int32_t stopped = internal::LiveMillisecs(0);
    for (;;) {
        internal::LiveDelay(10);
        if (internal::LiveKeyHit(kKeyEscape)) internal::EndProgram(0);
        if (internal::LiveKeyHit(kKeyP)) break;
    }
    player.offset = ClockAdd(player.offset, ClockDiff(internal::LiveMillisecs(0), stopped));
}

// Looks at the watcher's keys now and then: the game asks many questions a frame.
void WatchNowAndThen()
{
    const int32_t now = internal::LiveMillisecs(0);
    if (ClockDiff(now, player.lastWatch) < 8) return;
    player.lastWatch = now;
    Watch();
}

// Each clock answer waits until as much time has passed as had when it was recorded.
void Pace(int32_t recorded)
{
    if (!player.paced) {
        player.paced = true;
        player.offset = ClockDiff(internal::LiveMillisecs(0), recorded);
    }
    for (;;) {
        const int32_t wait =
            ClockDiff(ClockAdd(recorded, player.offset), internal::LiveMillisecs(0));
        if (wait <= 0) return;
        // A test's manual clock sleeps at once, however long: no need to wake in between.
        internal::LiveDelay(wait < 10 || internal::Seam().manualClock ? wait : 10);
        WatchNowAndThen();
    }
}

int32_t Expected(internal::Question q, int key)
{
    using Q = internal::Question;
    if (q == Q::kClock) return player.clock;
    if (q == Q::kKeyDown) return player.held[key];
    return 0;
}

int32_t Play(internal::Question q, int key)
{
    using Q = internal::Question;
    WatchNowAndThen();
    if (player.next >= player.entries.size()) internal::EndProgram(0);  // cut short: it ends here
    if (player.expectedLeft > 0) {
        --player.expectedLeft;
        return Expected(q, key);
    }
    const Entry& e = player.entries[player.next];
    if (e.kind == kEndEntry) internal::EndProgram(0);
    const bool fits = (q == Q::kClock && e.kind == kClock) ||
                      (q == Q::kKeyDown && e.kind == kHold && e.key == key) ||
                      (q == Q::kKeyHit && e.kind == kHits && e.key == key) ||
                      (q == Q::kFocusLost && e.kind == kFocusEntry);
    if (!fits) Unfit(e);
    int32_t answer = static_cast<int32_t>(e.value);
    if (e.kind == kClock) answer = player.clock = ClockAdd(player.clock, answer);
    if (e.kind == kHold) answer = player.held[key] = !player.held[key];
    ++player.next;
    player.expectedLeft =
        player.next < player.entries.size() ? player.entries[player.next].expected : 0;
    if (q == Q::kClock) Pace(answer);
    return answer;
}

}  // namespace

bool RecordTo(const std::string& path, const std::string& gameVersion, std::string* error)
{
    internal::ResetReplay();
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = errno == EEXIST ? path + " exists already; recordings never overwrite a file"
                                 : "cannot record to " + path + ": " + std::strerror(errno);
        return false;
    }
    recorder.fd = fd;
    recorder.clock = internal::LiveMillisecs(0);
    uint8_t header[sizeof kMagic + 10 + 10 + kLongestVersion + 4];
    size_t n = 0;
    std::memcpy(header, kMagic, sizeof kMagic);
    n += sizeof kMagic;
    n += PutVarint(header + n, kFormat);
    const size_t length = std::min(gameVersion.size(), kLongestVersion);
    n += PutVarint(header + n, length);
    std::memcpy(header + n, gameVersion.data(), length);
    n += length;
    for (int i = 0; i < 4; ++i)
        header[n++] = static_cast<uint8_t>(static_cast<uint32_t>(recorder.clock) >> (8 * i));
    WriteAll(fd, header, n);
    recorder.lastFlush = internal::MonotonicMs();
    // Ctrl+C and a polite kill end the session as Escape would: everything is written first.
    struct sigaction on
    {
    };
    on.sa_handler = OnSignal;
    sigemptyset(&on.sa_mask);
    sigaction(SIGINT, &on, &recorder.oldInt);
    sigaction(SIGTERM, &on, &recorder.oldTerm);
    return true;
}

bool ReplayFrom(const std::string& path, const std::string& gameVersion, std::string* error)
{
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, &bytes, error)) return false;
    return ReplayFromBytes(bytes, path, gameVersion, error);
}

bool ReplayFromBytes(const std::vector<uint8_t>& b, const std::string& path,
                     const std::string& gameVersion, std::string* error)
{
    internal::ResetReplay();
    if (b.size() < sizeof kMagic || std::memcmp(b.data(), kMagic, sizeof kMagic) != 0) {
        *error = path + " is not a Lanepop recording";
        return false;
    }
    size_t pos = sizeof kMagic;
    uint64_t format = 0, length = 0;
    bool cut = false;
    const std::string cutHeader = path + " is damaged: its header is cut short";
    if (!GetVarint(b, pos, &format, &cut)) {
        *error = cut ? cutHeader : Damaged(path, sizeof kMagic, "a number too long to be one");
        return false;
    }
    if (format != kFormat) {
        *error = path + " is a recording of format " + std::to_string(format) +
                 "; this Lanepop plays format " + std::to_string(kFormat);
        return false;
    }
    if (!GetVarint(b, pos, &length, &cut) || length > kLongestVersion) {
        *error = cut ? cutHeader : Damaged(path, pos, "a version longer than any");
        return false;
    }
    if (b.size() - pos < length + 4) {
        *error = cutHeader;
        return false;
    }
    const std::string version(b.begin() + static_cast<long>(pos),
                              b.begin() + static_cast<long>(pos + length));
    pos += length;
    if (version != gameVersion) {
        std::string shown;
        for (char c : version) shown += c >= 32 && c < 127 ? c : '?';
        *error = path + " was recorded by Lanepop " + shown + "; this is Lanepop " + gameVersion;
        return false;
    }
    uint32_t start = 0;
    for (int i = 0; i < 4; ++i) start |= static_cast<uint32_t>(b[pos++]) << (8 * i);
    std::vector<Entry> entries;
    if (!ReadEntries(b, pos, path, &entries, error)) return false;
    player.on = true;
    player.path = path;
    player.startClock = static_cast<int32_t>(start);
    player.clock = player.startClock;
    player.entries = std::move(entries);
    player.expectedLeft = player.entries.empty() ? 0 : player.entries[0].expected;
    return true;
}

namespace internal {

int32_t Answer(Question question, int key, LiveAnswer live)
{
    if (player.on) return Play(question, key);
    const int32_t value = live(key);
    if (recorder.fd >= 0) Record(question, key, value);
    return value;
}

bool Replaying()
{
    return player.on;
}

void FinishRecording()
{
    if (recorder.fd < 0) return;
    Put(kOther | kEnd << 2, 0);
    Flush();
    close(recorder.fd);
    recorder.fd = -1;
    sigaction(SIGINT, &recorder.oldInt, nullptr);
    sigaction(SIGTERM, &recorder.oldTerm, nullptr);
}

void FinishRecordingInHandler()
{
    const int fd = recorder.fd;
    if (fd < 0) return;
    WriteAll(fd, recorder.pending.data(), recorder.committed);
    uint8_t end[8];
    size_t n = PutVarint(end, recorder.expected);
    end[n++] = kOther | kEnd << 2;
    WriteAll(fd, end, n);
}

void ResetReplay()
{
    if (recorder.fd >= 0) {
        close(recorder.fd);
        sigaction(SIGINT, &recorder.oldInt, nullptr);
        sigaction(SIGTERM, &recorder.oldTerm, nullptr);
    }
    recorder.fd = -1;
    recorder.committed = 0;
    recorder.expected = 0;
    recorder.held = {};
    player = Player{};
}

}  // namespace internal
}  // namespace platform
