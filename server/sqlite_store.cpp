// Scoreboard: the board in SQLite, one file in the data folder. Write-ahead logging lets
// readers go on while a run is added; each thread takes a connection of its own from a pool.
#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "store.h"

namespace scores {
namespace {

// Run whenever a store is opened, so each statement is IF NOT EXISTS. day is NULL for an ordinary
// session, day_score for a run that counts on no day's board. AUTOINCREMENT keeps a removed run's
// id from going to a later one. runs_best and runs_day_best hold the orders Board sorts by.
const char* const kSchema = R"(
CREATE TABLE IF NOT EXISTS runs (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    version TEXT NOT NULL,
    session TEXT NOT NULL,
    answers_end INTEGER NOT NULL,
    day TEXT,
    score INTEGER NOT NULL,
    best_from INTEGER NOT NULL,
    submitted INTEGER NOT NULL,
    day_score INTEGER,
    day_submitted INTEGER,
    recording BLOB NOT NULL,
    picture BLOB
);
CREATE INDEX IF NOT EXISTS runs_session ON runs (session);
CREATE INDEX IF NOT EXISTS runs_best ON runs (score DESC, submitted, id);
CREATE INDEX IF NOT EXISTS runs_day_best ON runs (day, day_score DESC, day_submitted, id)
    WHERE day_score IS NOT NULL;
)";

// Owns one prepared statement; the connection is borrowed and must outlive it. The binders return
// the object, so calls can be chained. Parameters count from 1, result columns from 0.
class Statement
{
  public:
    Statement(sqlite3* db, const char* sql) : db_(db)
    {
        // A failed prepare leaves s_ null, so nothing is left to finalize when the constructor
        // throws and the destructor is not run.
        if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) Fail();
    }
    ~Statement() { sqlite3_finalize(s_); }
    Statement& Bind(int i, int64_t v)
    {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    Statement& Bind(int i, const std::string& v)
    {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so v may die before Step. An empty
        // string binds as empty text, not as NULL, because data() is never null.
        sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Blob(int i, const std::string& v)
    {
        sqlite3_bind_blob(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Null(int i)
    {
        sqlite3_bind_null(s_, i);
        return *this;
    }
    // Whether a row came.
    bool Step()
    {
        // Any result but a row or the end throws, so a write that ignores the returned false still
        // reports its failure.
        const int r = sqlite3_step(s_);
        if (r == SQLITE_ROW) return true;
        if (r != SQLITE_DONE) Fail();
        return false;
    }
    int64_t Int(int i) { return sqlite3_column_int64(s_, i); }
    bool IsNull(int i) { return sqlite3_column_type(s_, i) == SQLITE_NULL; }
    std::string Text(int i)
    {
        // The pointer is null for NULL and for a zero-length value; both come out empty. The
        // length comes from SQLite, not from a terminator, so zero bytes inside a recording or PNG
        // are kept.
        const void* p = sqlite3_column_blob(s_, i);
        return p ? std::string(static_cast<const char*>(p), sqlite3_column_bytes(s_, i)) : "";
    }

  private:
    [[noreturn]] void Fail() { throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(db_)); }
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
};

void Exec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string m = message ? message : "failed";
        sqlite3_free(message);
        throw StoreError("SQLite: " + m);
    }
}

// Each public call borrows a connection, runs its statements on it and gives it back on return or
// throw. The mutex guards free_ alone; beyond that, threads meet only at the database's own locks.
class SqliteStore : public Store
{
  public:
    explicit SqliteStore(std::string path) : path_(std::move(path))
    {
        Connection c(this);
        Exec(c.db, kSchema);
    }
    ~SqliteStore() override
    {
        // Only idle connections are in the list, so every call must have ended before the store is
        // destroyed.
        for (sqlite3* db : free_) sqlite3_close(db);
    }

    Added Add(const NewRun& run) override
    {
        Connection c(this);
        // One writer at a time, from the start: the session's entry looked up is the one
        // replaced.
        Exec(c.db, "BEGIN IMMEDIATE");
        // BEGIN stands outside the try: if it fails there is no transaction to roll back.
        try {
            const Added added = AddIn(c.db, run);
            Exec(c.db, "COMMIT");
            return added;
        } catch (...) {
            // Called directly with its result ignored, so a failing rollback can't replace the
            // exception being passed on. Without it the connection would go back to the pool with
            // its transaction open.
            sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    std::vector<Entry> Board(const std::string& day, int limit) override
    {
        Connection c(this);
        // Declared after the connection, so it is finalized before another thread can take that
        // connection. Both queries give the same columns in the same order, which lets one loop
        // read them.
        Statement s(c.db,
                    day.empty()
                        ? "SELECT id, name, score, day, submitted, best_from FROM runs "
                          "ORDER BY score DESC, submitted, id LIMIT ?1"
                        : "SELECT id, name, day_score, day, day_submitted, best_from FROM runs "
                          "WHERE day = ?2 AND day_score IS NOT NULL "
                          "ORDER BY day_score DESC, day_submitted, id LIMIT ?1");
        s.Bind(1, limit);
        if (!day.empty()) s.Bind(2, day);
        std::vector<Entry> board;
        while (s.Step())
            board.push_back({s.Int(0), s.Text(1), s.Int(2), s.Text(3), s.Int(4), s.Int(5)});
        return board;
    }

    std::vector<std::string> Days(int limit) override
    {
        Connection c(this);
        // Days are written YYYY-MM-DD, so sorting them as text sorts them by date.
        Statement s(c.db,
                    "SELECT DISTINCT day FROM runs WHERE day_score IS NOT NULL "
                    "ORDER BY day DESC LIMIT ?1");
        s.Bind(1, limit);
        std::vector<std::string> days;
        while (s.Step()) days.push_back(s.Text(0));
        return days;
    }

    bool Recording(int64_t id, std::string* bytes) override
    {
        return Column(id, "SELECT recording FROM runs WHERE id = ?1", bytes);
    }

    bool Version(int64_t id, std::string* version) override
    {
        return Column(id, "SELECT version FROM runs WHERE id = ?1", version);
    }

    bool Picture(int64_t id, std::string* png) override
    {
        // False means either no such run or no picture kept yet.
        return Column(id, "SELECT picture FROM runs WHERE id = ?1 AND picture IS NOT NULL", png);
    }

    void KeepPicture(int64_t id, const std::string& png) override
    {
        Connection c(this);
        Statement(c.db, "UPDATE runs SET picture = ?2 WHERE id = ?1")
            .Bind(1, id)
            .Blob(2, png)
            .Step();
    }

    bool Remove(int64_t id) override
    {
        Connection c(this);
        Statement(c.db, "DELETE FROM runs WHERE id = ?1").Bind(1, id).Step();
        // The count belongs to this connection's latest write, so it must be read before the
        // connection is given back. 0 means there was no such id.
        return sqlite3_changes(c.db) > 0;
    }

  private:
    // A connection of the pool, given back when done.
    struct Connection
    {
        explicit Connection(SqliteStore* s) : store(s), db(s->Take()) {}
        ~Connection() { store->Give(db); }
        SqliteStore* store;
        sqlite3* db;
    };

    sqlite3* Take()
    {
        {
            // The lock covers only the list; a file is opened outside it, so a slow open doesn't
            // hold up other threads.
            std::lock_guard<std::mutex> lock(mutex_);
            if (!free_.empty()) {
                sqlite3* db = free_.back();
                free_.pop_back();
                return db;
            }
        }
        sqlite3* db = nullptr;
        // NOMUTEX leaves out SQLite's own locking of a connection. That holds because a connection
        // off the list belongs to one thread until Give.
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path_.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            const std::string m = db ? sqlite3_errmsg(db) : "out of memory";
            // SQLite can hand back a handle even when opening fails, so it is closed here, after
            // its message has been copied.
            sqlite3_close(db);
            throw StoreError("SQLite: cannot open " + path_ + ": " + m);
        }
        sqlite3_busy_timeout(db, 10000);
        // Committed means on the disk, so a run told 201 outlives a crash of the machine too.
        Exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON");
        return db;
    }

    void Give(sqlite3* db)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(db);
    }

    bool Column(int64_t id, const char* sql, std::string* out)
    {
        Connection c(this);
        Statement s(c.db, sql);
        s.Bind(1, id);
        if (!s.Step()) return false;
        *out = s.Text(0);
        return true;
    }

    Added AddIn(sqlite3* db, const NewRun& run)
    {
        // Several rows may share a header, so SameSession also compares answers: with ends at 100
        // and 140, and recordings at least that long, the first 100 bytes must match. Rows come by
        // id, and the first match decides.
        Statement same(db,
                       "SELECT id, recording, answers_end, score, day_score FROM runs "
                       "WHERE session = ?1 ORDER BY id");
        same.Bind(1, run.session);
        while (same.Step()) {
            if (!SameSession(same.Text(1), static_cast<size_t>(same.Int(2)), run.recording,
                             run.answersEnd))
                continue;
            const int64_t id = same.Int(0);
            // An equal score changes nothing, so the earlier submission keeps its place in ties:
            // 500 against a stored 500 gives kAlreadyThere, with rank 0 since none is worked out.
            if (run.score <= same.Int(3)) return {Added::kAlreadyThere, id, 0, false};
            // Its day's board keeps what counted there when the day is over.
            Statement(db, run.onDayBoard
                              ? "UPDATE runs SET name = ?2, version = ?3, answers_end = ?4, "
                                "score = ?5, submitted = ?6, day_score = ?5, day_submitted = ?6, "
                                "recording = ?7, best_from = ?8, picture = NULL WHERE id = ?1"
                              : "UPDATE runs SET name = ?2, version = ?3, answers_end = ?4, "
                                "score = ?5, submitted = ?6, recording = ?7, best_from = ?8, "
                                "picture = NULL WHERE id = ?1")
                .Bind(1, id)
                .Bind(2, run.name)
                .Bind(3, run.version)
                .Bind(4, static_cast<int64_t>(run.answersEnd))
                .Bind(5, run.score)
                .Bind(6, run.nowMs)
                .Blob(7, run.recording)
                .Bind(8, run.bestFromMs)
                .Step();
            // The row keeps its id, session and day. Its picture was cleared by the update, as it
            // belonged to the recording just replaced.
            return Ranked(db, Added::kReplaced, id);
        }
        Statement insert(db,
                         "INSERT INTO runs (name, version, session, answers_end, day, score, "
                         "submitted, day_score, day_submitted, recording, best_from) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
        insert.Bind(1, run.name)
            .Bind(2, run.version)
            .Bind(3, run.session)
            .Bind(4, static_cast<int64_t>(run.answersEnd))
            .Bind(6, run.score)
            .Bind(7, run.nowMs)
            .Blob(10, run.recording)
            .Bind(11, run.bestFromMs);
        if (run.day.empty())
            insert.Null(5);
        else
            insert.Bind(5, run.day);
        if (run.onDayBoard)
            insert.Bind(8, run.score).Bind(9, run.nowMs);
        else
            insert.Null(8).Null(9);
        insert.Step();
        // SQLite keeps the last row id per connection, so inserts by other threads can't change
        // it.
        return Ranked(db, Added::kNew, sqlite3_last_insert_rowid(db));
    }

    Added Ranked(sqlite3* db, Added::Kind kind, int64_t id)
    {
        // Counts the runs ahead in the order Board sorts by: score, then submission time, then id.
        // With 900, an earlier 700 and this 700, two are ahead and the rank is 3.
        Statement s(db, R"(SELECT
            (SELECT count(*) FROM runs o WHERE o.score > r.score OR (o.score = r.score AND
                (o.submitted < r.submitted OR (o.submitted = r.submitted AND o.id < r.id)))),
            (SELECT count(*) FROM runs o WHERE o.day = r.day AND o.day_score IS NOT NULL AND
                (o.day_score > r.day_score OR (o.day_score = r.day_score AND
                (o.day_submitted < r.day_submitted OR
                 (o.day_submitted = r.day_submitted AND o.id < r.id))))),
            r.day_score IS NOT NULL
            FROM runs r WHERE r.id = ?1)");
        s.Bind(1, id);
        s.Step();
        const bool onDay = s.Int(2) != 0;
        return {kind, id, (onDay ? s.Int(1) : s.Int(0)) + 1, onDay};
    }

    std::string path_;
    std::mutex mutex_;
    std::vector<sqlite3*> free_;
};

}  // namespace

std::unique_ptr<Store> OpenSqlite(const std::string& folder)
{
    // Makes one level only, so the parent must exist. A folder already there keeps the mode it
    // has.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw StoreError("cannot make " + folder + ": " + std::strerror(errno));
    return std::make_unique<SqliteStore>(folder + "/scores.sqlite");
}

}  // namespace scores
