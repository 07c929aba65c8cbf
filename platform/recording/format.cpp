// Platform: the recording's records, written and read.
#include "recording/format.h"

#include <algorithm>
#include <cstring>

#include "clock.h"

namespace platform::recording {
namespace {

// Turns the game's answers into bytes and back. Header and Encoder write; CheckHeader finds where
// the records start, CheckRecords walks them once from there, and Decoder walks them again, one
// question at a time, both through ReadRecord. Encoder and Decoder each keep the last clock and
// the keys held, and must change them at the same questions: an expected answer is stored only as
// part of a count, so playback rebuilds it from that state.
constexpr char kMagic[8] = {'L', 'A', 'N', 'E', 'P', 'O', 'P', 0x1a};
constexpr uint64_t kFormat = 2, kFormatWithoutDay = 1;

// These values are stored in the tags, Kind in the low two bits and Other in the upper six, so
// renumbering them would change the meaning of recordings already saved.
enum Kind : uint8_t { kClock = 0, kHold = 1, kHits = 2, kOther = 3 };
enum Other : uint8_t { kFocusLost = 0, kEnd = 1 };
constexpr int kInlineDeltas = 63;  // clock tags carry moves of 0 to 62 ms themselves

// The lowest seven bits go first: 300 becomes 0xAC, 0x02. A 64-bit value takes at most ten bytes,
// which `out` must have room for.
size_t PutVarint(uint8_t* out, uint64_t v)
{
    size_t n = 0;
    for (; v >= 0x80; v >>= 7) out[n++] = static_cast<uint8_t>(v | 0x80);
    out[n++] = static_cast<uint8_t>(v);
    return n;
}

// Callers treat the two failures differently: CheckRecords accepts a cut record as the end of the
// recording, but reports a bad one as damage.
enum class Got { kOk, kCut, kBad };

// Reads a varint at `pos`: cut short by the end of the bytes, or longer than ten bytes (bad).
Got GetVarint(const std::vector<uint8_t>& b, size_t& pos, uint64_t* v)
{
    *v = 0;
    for (int shift = 0; shift < 70; shift += 7) {
        if (pos >= b.size()) return Got::kCut;
        const uint8_t byte = b[pos++];
        *v |= static_cast<uint64_t>(byte & 0x7f) << shift;
        // The tenth byte, at shift 63, has room for a single bit, so a value above 1 there would
        // overflow 64 bits and is refused.
        if (!(byte & 0x80)) return shift < 63 || byte <= 1 ? Got::kOk : Got::kBad;
    }
    return Got::kBad;
}

// One record, read and checked.
struct Record
{
    size_t offset;      // where it starts, for messages
    uint32_t expected;  // questions answered as expected before it
    Kind kind;
    Other other;  // for kOther
    int key;
    uint32_t value;  // the clock's move, the count of hits or of focus losses
};

// Moves `pos` even when it fails, so a caller that needs the start of the record keeps its own
// copy. `why` is set ahead of each check that can fail and has meaning only with kBad.
Got ReadRecord(const std::vector<uint8_t>& b, size_t& pos, Record* r, const char** why)
{
    *r = Record{};
    r->offset = pos;
    uint64_t expected = 0, a = 0, c = 0;
    *why = "a number too long to be one";
    Got got = GetVarint(b, pos, &expected);
    if (got != Got::kOk) return got;
    if (pos >= b.size()) return Got::kCut;
    const uint8_t tag = b[pos++];
    const int upper = tag >> 2;
    r->kind = static_cast<Kind>(tag & 3);
    *why = "an answer of no known kind";
    if ((r->kind == kHold || r->kind == kHits) && upper != 0) return Got::kBad;
    if (r->kind == kOther && upper != kFocusLost && upper != kEnd) return Got::kBad;
    // Meaningful only when the kind is kOther; for a clock record these bits are part of the move,
    // so callers test `kind` first.
    r->other = static_cast<Other>(upper);
    // How many varints follow the tag. A clock tag of 64 (upper bits 16) has none, while 252
    // (upper bits 63) is followed by the move.
    const int extras = r->kind == kHits ? 2
                       : r->kind == kHold ||  //
                               (r->kind == kClock && upper == kInlineDeltas) ||
                               (r->kind == kOther && upper == kFocusLost)
                           ? 1
                           : 0;
    *why = "a number too long to be one";
    if (extras > 0 && (got = GetVarint(b, pos, &a)) != Got::kOk) return got;
    if (extras > 1 && (got = GetVarint(b, pos, &c)) != Got::kOk) return got;
    *why = "more questions in a row than a session asks";
    // Tested only after the whole record has been read, so that a record cut short gives kCut even
    // if its count is too large.
    if (expected > kMostExpected) return Got::kBad;
    r->expected = static_cast<uint32_t>(expected);
    switch (r->kind) {
        case kClock:
            if (upper != kInlineDeltas) a = static_cast<uint64_t>(upper);
            // Later by half the clock's range or more reads as earlier: the clock would have
            // run backwards.
            *why = "the clock runs backwards";
            if (a >= 0x80000000u) return Got::kBad;
            r->value = static_cast<uint32_t>(a);
            break;
        case kHold:
        case kHits:
            *why = "a key the game does not have";
            // Decoder::Next indexes `held_` with this key, so the bound has to be enforced here.
            if (a >= kKeys) return Got::kBad;
            r->key = static_cast<int>(a);
            *why = "an impossible number of presses";
            // No hits is an expected answer and never gets a record, so a zero count is damage.
            // The upper limit lets Next hand the count back as an int32_t.
            if (r->kind == kHits && (c == 0 || c > INT32_MAX)) return Got::kBad;
            r->value = static_cast<uint32_t>(c);
            break;
        case kOther:
            *why = "an impossible number of focus losses";
            if (r->other == kFocusLost && (a == 0 || a > INT32_MAX)) return Got::kBad;
            r->value = static_cast<uint32_t>(a);
            break;
    }
    return Got::kOk;
}

std::string Damaged(const std::string& path, size_t at, const char* what)
{
    return path + " is damaged at byte " + std::to_string(at) + ": " + what;
}

}  // namespace

bool IsDay(int32_t day)
{
    if (day < kFirstDay || day > kLastDay) return false;
    // 20240229 splits into 2024, 2 and 29, and passes because 2024 is a leap year. The month is
    // tested before it indexes `length`.
    const int year = day / 10000, month = day / 100 % 100, date = day % 100;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int length[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month >= 1 && month <= 12 && date >= 1 && date <= length[month - 1];
}

std::string DayText(int32_t day)
{
    const std::string digits = std::to_string(day);  // eight of them, from 1970 to 9999
    return digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" + digits.substr(6, 2);
}

std::vector<uint8_t> Header(const std::string& gameVersion, int32_t startClock, int32_t day)
{
    uint8_t header[kLongestHeader];
    size_t n = 0;
    std::memcpy(header, kMagic, sizeof kMagic);
    n += sizeof kMagic;
    n += PutVarint(header + n, kFormat);
    // The header is built in a fixed buffer of kLongestHeader bytes, which this limit keeps from
    // overflowing.
    const size_t length = std::min(gameVersion.size(), kLongestVersion);
    n += PutVarint(header + n, length);
    std::memcpy(header + n, gameVersion.data(), length);
    n += length;
    n += PutVarint(header + n, static_cast<uint64_t>(IsDay(day) ? day : 0));
    // Fixed width and last in the header, so that Decoder finds the clock in the four bytes just
    // before the first record. Shifting gives the same bytes on any system.
    for (int i = 0; i < 4; ++i)
        header[n++] = static_cast<uint8_t>(static_cast<uint32_t>(startClock) >> (8 * i));
    return std::vector<uint8_t>(header, header + n);
}

size_t Encoder::Put(uint8_t tag, int extras, uint64_t a, uint64_t b, uint8_t* out)
{
    // Takes the count and resets it in one atomic step: each record carries the expected answers
    // before it, and counting starts again after it.
    size_t n = PutVarint(out, expected_.exchange(0));
    out[n++] = tag;
    if (extras > 0) n += PutVarint(out + n, a);
    if (extras > 1) n += PutVarint(out + n, b);
    return n;
}

size_t Encoder::Encode(Question q, int key, int32_t value, uint8_t* out)
{
    size_t n = 0;
    if (q == Question::kClock) {
        // Unsigned subtraction keeps the move right when the clock wraps from INT32_MAX to
        // INT32_MIN, which gives 1. A move of 16 after three expected answers is written as the
        // bytes 3 and 64; a move of 100 needs tag 252 and then 100.
        const uint32_t moved = static_cast<uint32_t>(value) - static_cast<uint32_t>(clock_);
        if (moved != 0 && moved < kInlineDeltas)
            n = Put(static_cast<uint8_t>(kClock | moved << 2), 0, 0, 0, out);
        if (moved >= kInlineDeltas) n = Put(kClock | kInlineDeltas << 2, 1, moved, 0, out);
        clock_ = value;
    } else if (q == Question::kKeyDown) {
        // Only the key is written, not its new state: Decoder flips its own copy, so a hold record
        // must appear exactly when the state changes.
        if ((value != 0) != held_[key]) n = Put(kHold, 1, static_cast<uint64_t>(key), 0, out);
        held_[key] = value != 0;
    } else if (value != 0 && q == Question::kKeyHit) {
        n = Put(kHits, 2, static_cast<uint64_t>(key), static_cast<uint64_t>(value), out);
    } else if (value != 0) {
        n = Put(kOther | kFocusLost << 2, 1, static_cast<uint64_t>(value), 0, out);
    }
    // Whatever wrote no record was expected, and is counted for the next record or for End.
    if (n == 0) ++expected_;
    return n;
}

// Leaves the count as it is, so encoding can go on after an end has been produced.
size_t Encoder::End(uint8_t* out) const
{
    size_t n = PutVarint(out, expected_);
    out[n++] = kOther | kEnd << 2;
    return n;
}

size_t CheckHeader(const std::vector<uint8_t>& b, const std::string& path,
                   const std::string& gameVersion, std::string* error, int32_t* day)
{
    if (b.size() < sizeof kMagic || std::memcmp(b.data(), kMagic, sizeof kMagic) != 0) {
        *error = path + " is not a Lanepop recording";
        return 0;
    }
    size_t pos = sizeof kMagic;
    uint64_t format = 0, length = 0;
    const std::string cutHeader = path + " is damaged: its header is cut short";
    Got got = GetVarint(b, pos, &format);
    if (got != Got::kOk) {
        *error = got == Got::kCut ? cutHeader
                                  : Damaged(path, sizeof kMagic, "a number too long to be one");
        return 0;
    }
    if (format != kFormat && format != kFormatWithoutDay) {
        *error = path + " is a recording of format " + std::to_string(format) +
                 "; this Lanepop plays formats " + std::to_string(kFormatWithoutDay) + " and " +
                 std::to_string(kFormat);
        return 0;
    }
    got = GetVarint(b, pos, &length);
    if (got != Got::kOk || length > kLongestVersion) {
        *error = got == Got::kCut ? cutHeader : Damaged(path, pos, "a version longer than any");
        return 0;
    }
    if (b.size() - pos < length) {
        *error = cutHeader;
        return 0;
    }
    const std::string version(b.begin() + static_cast<long>(pos),
                              b.begin() + static_cast<long>(pos + length));
    if (version != gameVersion) {
        std::string shown;
        // The version comes from the file, so bytes outside printable ASCII are shown as question
        // marks rather than sent to the message.
        for (char c : version) shown += c >= 32 && c < 127 ? c : '?';
        *error = path + " was recorded by Lanepop " + shown + "; this is Lanepop " + gameVersion;
        return 0;
    }
    pos += length;
    uint64_t played = 0;
    if (format == kFormat) {
        const size_t at = pos;
        got = GetVarint(b, pos, &played);
        if (got == Got::kBad || (got == Got::kOk && played != 0 &&
                                 (played > INT32_MAX || !IsDay(static_cast<int32_t>(played))))) {
            *error = Damaged(path, at, "a day that is none");
            return 0;
        }
    }
    // Also catches a day cut short, which the check above lets through. For format 1, `got` is
    // still kOk from the version's length and `played` stays 0.
    if (got != Got::kOk || b.size() - pos < 4) {
        *error = cutHeader;
        return 0;
    }
    if (day) *day = static_cast<int32_t>(played);
    // Skips the clock. The result is above zero on success, which leaves 0 free to mean failure.
    return pos + 4;
}

bool CheckRecords(const Recording& recording, const std::string& path, std::string* error,
                  int64_t* length, size_t* answersEnd)
{
    const std::vector<uint8_t>& b = recording.bytes;
    int64_t moved = 0;
    const auto done = [&](size_t end) {
        if (length) *length = moved;
        if (answersEnd) *answersEnd = end;
        return true;
    };
    for (size_t pos = recording.firstRecord; pos < b.size();) {
        Record r;
        const char* why = "";
        const size_t start = pos;
        const Got got = ReadRecord(b, pos, &r, &why);
        // The unfinished record is left out: the answers end where it starts, and the check still
        // succeeds.
        if (got == Got::kCut) return done(start);
        if (got == Got::kBad) {
            *error = Damaged(path, r.offset, why);
            return false;
        }
        if (r.kind == kOther && r.other == kEnd && pos < b.size()) {
            *error = Damaged(path, pos, "more after the end of the session");
            return false;
        }
        if (r.kind == kOther && r.other == kEnd) return done(start);
        // Summed in 64 bits, because each move may be nearly 2^31 and many of them would overflow
        // 32.
        if (r.kind == kClock) moved += r.value;
    }
    return done(b.size());
}

Decoder::Decoder(Recording recording)
    : recording_(std::move(recording)), pos_(recording_.firstRecord)
{
    const size_t at = pos_ - 4;
    uint32_t start = 0;
    for (int i = 0; i < 4; ++i) start |= static_cast<uint32_t>(recording_.bytes[at + i]) << (8 * i);
    clock_ = static_cast<int32_t>(start);
}

// Reads the record at `pos_` afresh for each question and moves past it only once its own answer
// has been given. With a count of 3, three calls answer from the kept state and the fourth takes
// the record.
Decoder::Step Decoder::Next(Question q, int key, int32_t* answer, size_t* offset)
{
    size_t pos = pos_;
    Record r;
    const char* why = "";
    if (ReadRecord(recording_.bytes, pos, &r, &why) != Got::kOk) return Step::kEnd;
    // Loads the count once per record; without the flag, every call would refill it and the record
    // would never be reached.
    if (!haveExpected_) {
        expectedLeft_ = r.expected;
        haveExpected_ = true;
    }
    if (expectedLeft_ > 0) {
        --expectedLeft_;
        *answer = q == Question::kClock ? clock_ : q == Question::kKeyDown ? held_[key] : 0;
        return Step::kAnswer;
    }
    if (r.kind == kOther && r.other == kEnd) return Step::kEnd;
    // kOther can only mean a focus loss here, as the end record has returned already.
    const bool fits = (q == Question::kClock && r.kind == kClock) ||
                      (q == Question::kKeyDown && r.kind == kHold && r.key == key) ||
                      (q == Question::kKeyHit && r.kind == kHits && r.key == key) ||
                      (q == Question::kFocusLost && r.kind == kOther);
    if (!fits) {
        *offset = r.offset;
        return Step::kUnfit;
    }
    *answer = static_cast<int32_t>(r.value);
    if (r.kind == kClock) *answer = clock_ = ClockAdd(clock_, static_cast<int32_t>(r.value));
    // A hold record has no value of its own, so the answer is the opposite of the state kept for
    // the key.
    if (r.kind == kHold) *answer = held_[key] = !held_[key];
    pos_ = pos;
    haveExpected_ = false;
    return Step::kAnswer;
}

}  // namespace platform::recording
