// Scoreboard: where the runs are kept: SQLite in a folder, or PostgreSQL. Every value goes into
// SQL as a parameter. A run is added in one transaction, committed before anyone is told.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace scores {

// A run on a board.
struct Entry
{
    int64_t id;
    std::string name;
    int64_t score;
    std::string day;      // the day it was played for, YYYY-MM-DD, empty for an ordinary session
    int64_t submittedMs;  // milliseconds since 1970 (UTC)
    int64_t bestFromMs;   // where its best game starts in its recording
};

// A verified run to add.
struct NewRun
{
    std::string name, version;
    std::string session;  // its header, as --verify gives it
    size_t answersEnd;    // where its answers end, as --verify gives it
    std::string day;      // as Entry::day
    bool onDayBoard;      // whether it counts on its day's board
    int64_t score;
    int64_t bestFromMs;
    std::string recording;
    int64_t nowMs;
};

struct Added
{
    enum Kind { kNew, kReplaced, kAlreadyThere } kind;
    int64_t id;    // of its entry
    int64_t rank;  // on its day's board if it is on it, otherwise on the board of all time
    bool onDayBoard;
};

// A database that failed: its message is one line, for the log.
struct StoreError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

class Store
{
  public:
    virtual ~Store() = default;
    // Adds the run, or replaces its session's entry if it scores higher (kAlreadyThere if not).
    virtual Added Add(const NewRun& run) = 0;
    // A board, best first, ties to the earlier submission: all time (`day` empty) or one day's.
    virtual std::vector<Entry> Board(const std::string& day, int limit) = 0;
    // The days that have a board, the latest first.
    virtual std::vector<std::string> Days(int limit) = 0;
    virtual bool Recording(int64_t id, std::string* bytes) = 0;
    // The version of the rules it was verified by.
    virtual bool Version(int64_t id, std::string* version) = 0;
    // Its last frame, as kept once made.
    virtual bool Picture(int64_t id, std::string* png) = 0;
    virtual void KeepPicture(int64_t id, const std::string& png) = 0;
    virtual bool Remove(int64_t id) = 0;
};

// SQLite in `folder` (made, mode 0700, if missing), or PostgreSQL at `url`.
std::unique_ptr<Store> OpenSqlite(const std::string& folder);
std::unique_ptr<Store> OpenPostgres(const std::string& url);

// Whether two recordings with the same header are saves of one session: the same answers up to
// where the shorter one's end.
bool SameSession(const std::string& a, size_t aEnd, const std::string& b, size_t bEnd);

}  // namespace scores
