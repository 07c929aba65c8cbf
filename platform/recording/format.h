// Platform: the file format of recordings: turning the answers the game got from the outside
// world into records and back. Pure bytes and numbers, no files and no SDL, the same on every
// system: a recording made on one plays on the other.
//
// The file: a header, then one record for every answer that is not the expected one.
//   "LANEPOP" and the byte 0x1A, the format version (a varint, 2), the game's version (a varint
//   length and that many bytes), the day the session was played for (a varint: the date as
//   YYYYMMDD, 0 for an ordinary session), and the clock when recording began (4 bytes,
//   little-endian). Format 1, which plays as well, has no day: its sessions are ordinary ones.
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
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::recording {

enum class Question { kClock, kKeyDown, kKeyHit, kFocusLost };
constexpr int kKeys = 256;

// Nothing longer is read: about three days of play, at 15 KB a minute.
constexpr size_t kLargestFile = 64u << 20;
// Questions answered as expected in a row that a session can ask: a paused game asks three a
// frame and nothing else, so this is over two weeks of pause at 60 frames a second. A record
// claiming more is damaged; a recording reaching it stops.
constexpr uint32_t kMostExpected = 1u << 28;
// The longest header: magic, format, a version's length, the longest version, the day, the clock.
constexpr size_t kLongestVersion = 64;
constexpr size_t kLongestHeader = 8 + 10 + 10 + kLongestVersion + 10 + 4;
// The days a session can be played for, as YYYYMMDD.
constexpr int32_t kFirstDay = 19700101, kLastDay = 99991231;

// Whether `day` (YYYYMMDD) is a date of the calendar, from kFirstDay to kLastDay.
bool IsDay(int32_t day);
// A day that IsDay as YYYY-MM-DD.
std::string DayText(int32_t day);
// The longest record.
constexpr size_t kLongestRecord = 32;

// The header of a recording by the game of `gameVersion`, begun at `startClock`, of a session
// played for `day` (YYYYMMDD; 0 for an ordinary one).
std::vector<uint8_t> Header(const std::string& gameVersion, int32_t startClock, int32_t day = 0);

// Turns answers into records. The counters are atomic so that a termination handler can end
// the file at any moment with what has been encoded so far.
class Encoder
{
  public:
    explicit Encoder(int32_t startClock) : clock_(startClock) {}

    // Encodes the answer `value` to question `q` about `key` (0 where there is none): the
    // bytes of its record go to `out`, which has room for kLongestRecord; gives how many,
    // 0 for an expected answer.
    size_t Encode(Question q, int key, int32_t value, uint8_t* out);
    // The end of the session, after the expected answers since the last record.
    size_t End(uint8_t* out) const;
    uint32_t ExpectedInARow() const { return expected_; }

  private:
    size_t Put(uint8_t tag, int extras, uint64_t a, uint64_t b, uint8_t* out);

    int32_t clock_;
    std::array<bool, kKeys> held_{};
    std::atomic<uint32_t> expected_{0};
};

// A recording read and checked, from the first record on.
struct Recording
{
    std::vector<uint8_t> bytes;
    size_t firstRecord = 0;
    int32_t startClock = 0;
    int32_t day = 0;  // the day the session was played for (YYYYMMDD), 0 for an ordinary one
    // Where the answers end: the start of the session's end record, of a record cut short, or
    // the end of the file. Two recordings of one session saved at different moments agree on
    // every byte before the smaller of theirs.
    size_t answersEnd = 0;
};

// Checks the header at the start of `bytes` (all of them, or its first kLongestHeader): the
// magic, the format, that `gameVersion` made it, a day that is one. Gives where the records
// start, and the day into `day` when asked, or 0 with the reason in `error` (naming the file
// `path`).
size_t CheckHeader(const std::vector<uint8_t>& bytes, const std::string& path,
                   const std::string& gameVersion, std::string* error, int32_t* day = nullptr);

// Checks every record of a recording whose header passed: anything no session could have
// written is an error naming `path` and the byte. A record cut short by the end of the file
// ends the recording there, as a session that was killed leaves it. `length`, when given, gets
// how far the clock moved from the start of the recording to its end, in milliseconds, and
// `answersEnd` where its answers end (as Recording::answersEnd).
bool CheckRecords(const Recording& recording, const std::string& path, std::string* error,
                  int64_t* length = nullptr, size_t* answersEnd = nullptr);

// Gives the recorded answers to the game's questions, in order.
class Decoder
{
  public:
    // `recording` must have passed CheckRecords.
    explicit Decoder(Recording recording);
    enum class Step {
        kAnswer,  // `*answer` is the recorded answer
        kEnd,     // the session ended here (or the file did)
        kUnfit,   // the question is not the one recorded, at `*offset`
    };
    Step Next(Question q, int key, int32_t* answer, size_t* offset);
    // The clock as last answered.
    int32_t Clock() const { return clock_; }

  private:
    Recording recording_;
    size_t pos_;
    uint32_t expectedLeft_ = 0;
    bool haveExpected_ = false;
    int32_t clock_;
    std::array<bool, kKeys> held_{};
};

}  // namespace platform::recording
