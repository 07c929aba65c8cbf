// Scoreboard: the board in PostgreSQL, for several servers in front of one database. Adding a
// run takes a lock on its session for the transaction, so that two servers given two saves of
// one session at once still keep one entry. libpq finds the password itself (~/.pgpass,
// PGPASSWORD): it is never in the address.
#include <libpq-fe.h>

#include <mutex>

#include "store.h"

namespace scores {
namespace {

// Keeps the runs in one PostgreSQL table and hands it out as a Store. Each operation holds a
// Connection while it works, which takes an idle connection from `free_` or opens a new one, and
// puts it back at the end. Run sends the statements with their parameters and turns a failure into
// a StoreError. Add makes one transaction of finding the session's earlier entry, replacing it or
// inserting a new one, and counting its rank. Threads share the list of idle connections, under
// `mutex_`, which is not held while a statement runs.
const char* const kSchema = R"(
CREATE TABLE IF NOT EXISTS runs (
    id BIGSERIAL PRIMARY KEY,
    name TEXT NOT NULL,
    version TEXT NOT NULL,
    session TEXT NOT NULL,
    answers_end BIGINT NOT NULL,
    day TEXT,
    score BIGINT NOT NULL,
    best_from BIGINT NOT NULL,
    submitted BIGINT NOT NULL,
    day_score BIGINT,
    day_submitted BIGINT,
    recording BYTEA NOT NULL,
    picture BYTEA
);
CREATE INDEX IF NOT EXISTS runs_session ON runs (session);
CREATE INDEX IF NOT EXISTS runs_best ON runs (score DESC, submitted, id);
CREATE INDEX IF NOT EXISTS runs_day_best ON runs (day, day_score DESC, day_submitted, id)
    WHERE day_score IS NOT NULL;
)";

// A parameter: text, or bytes (bytea, sent as binary), or SQL's NULL.
struct Param
{
    // Text or raw bytes, as `binary` says; not looked at when `null` is set.
    std::string value;
    bool binary = false, null = false;
};
Param Text(std::string v)
{
    return {std::move(v), false, false};
}
// Numbers travel as text too, and the server takes their type from the place where they stand in
// the statement.
Param Int(int64_t v)
{
    return {std::to_string(v), false, false};
}
Param Bytes(const std::string& v)
{
    return {v, true, false};
}
// Not the same as an empty text: SQL's NULL keeps a run out of the day's board and its index.
Param Null()
{
    return {"", false, true};
}

// Owns one PGresult and frees it once. Copying is off because two owners would free it twice; Run
// can still return one by value, as C++17 builds it directly in the caller's variable.
class Result
{
  public:
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(const Result&) = delete;
    int Rows() const { return PQntuples(r_); }
    bool IsNull(int row, int col) const { return PQgetisnull(r_, row, col); }
    // Takes the length from libpq, so bytes holding zeros come whole. A NULL gives an empty
    // string, which is how a run without a day ends up with an empty one.
    std::string Get(int row, int col) const
    {
        return std::string(PQgetvalue(r_, row, col), PQgetlength(r_, row, col));
    }
    // For results in text only; stoll throws on the empty string of a NULL.
    int64_t Int(int row, int col) const { return std::stoll(Get(row, col)); }
    int64_t Affected() const { return std::atoll(PQcmdTuples(r_)); }

  private:
    PGresult* r_;
};

class PostgresStore : public Store
{
  public:
    // Connects and makes the table at once, so an address that does not work throws here and not
    // at the first request.
    explicit PostgresStore(std::string url) : url_(std::move(url))
    {
        Connection c(this);
        // Two servers starting at once: one makes the table, the other waits for it.
        Run(c.db, "BEGIN", {});
        // The lock belongs to the transaction, and the COMMIT below releases it.
        Run(c.db, "SELECT pg_advisory_xact_lock(4242)", {});
        // PQexecParams takes one statement at a time, so the schema is cut at its semicolons. No
        // statement in kSchema may therefore hold one inside a literal or a comment. What follows
        // the last semicolon is only a line break and is skipped.
        for (const char* sql = kSchema; *sql;) {
            const char* end = sql;
            while (*end && *end != ';') ++end;
            const std::string one(sql, end);
            if (one.find_first_not_of(" \n") != std::string::npos) Run(c.db, one, {});
            sql = *end ? end + 1 : end;
        }
        Run(c.db, "COMMIT", {});
    }
    // Closes the idle connections only; no operation may still be running.
    ~PostgresStore() override
    {
        for (PGconn* db : free_) PQfinish(db);
    }

    Added Add(const NewRun& run) override
    {
        Connection c(this);
        Run(c.db, "BEGIN", {});
        try {
            // Must come before AddIn looks for the session: a second server waits here until the
            // first commits, and its later statements then see that entry. The key is a hash of
            // the session, so two sessions that share one merely wait for each other.
            Run(c.db, "SELECT pg_advisory_xact_lock(hashtextextended($1, 0))", {Text(run.session)});
            const Added added = AddIn(c.db, run);
            Run(c.db, "COMMIT", {});
            return added;
        } catch (...) {
            // Leaves no open transaction on a connection that goes back to the list. It calls
            // PQexec directly because Run would throw if the rollback failed too, and hide the
            // first error.
            PQclear(PQexec(c.db, "ROLLBACK"));
            throw;
        }
    }

    std::vector<Entry> Board(const std::string& day, int limit) override
    {
        Connection c(this);
        // Parameters go by number, not by where they stand: $1 is the limit in both statements.
        // Equal scores are ordered by the earlier time, then the lower id; Ranked counts by the
        // same rule, and the two must change together.
        const Result r =
            day.empty() ? Run(c.db,
                              "SELECT id, name, score, day, submitted, best_from FROM runs "
                              "ORDER BY score DESC, submitted, id LIMIT $1",
                              {Int(limit)})
                        : Run(c.db,
                              "SELECT id, name, day_score, day, day_submitted, best_from FROM runs "
                              "WHERE day = $2 AND day_score IS NOT NULL "
                              "ORDER BY day_score DESC, day_submitted, id LIMIT $1",
                              {Int(limit), Text(day)});
        std::vector<Entry> board;
        for (int i = 0; i < r.Rows(); ++i)
            board.push_back(
                {r.Int(i, 0), r.Get(i, 1), r.Int(i, 2), r.Get(i, 3), r.Int(i, 4), r.Int(i, 5)});
        return board;
    }

    std::vector<std::string> Days(int limit) override
    {
        Connection c(this);
        const Result r = Run(c.db,
                             "SELECT DISTINCT day FROM runs WHERE day_score IS NOT NULL "
                             "ORDER BY day DESC LIMIT $1",
                             {Int(limit)});
        std::vector<std::string> days;
        for (int i = 0; i < r.Rows(); ++i) days.push_back(r.Get(i, 0));
        return days;
    }

    bool Recording(int64_t id, std::string* bytes) override
    {
        return Column(id, "SELECT recording FROM runs WHERE id = $1", bytes);
    }

    bool Version(int64_t id, std::string* version) override
    {
        // Column asks for binary results; for a TEXT column those are the same bytes as the text.
        return Column(id, "SELECT version FROM runs WHERE id = $1", version);
    }

    bool Picture(int64_t id, std::string* png) override
    {
        // Leaving out NULL pictures makes false mean either no such run or no picture kept yet.
        return Column(id, "SELECT picture FROM runs WHERE id = $1 AND picture IS NOT NULL", png);
    }

    void KeepPicture(int64_t id, const std::string& png) override
    {
        Connection c(this);
        // If the run has been removed meanwhile, no row matches and nothing happens.
        Run(c.db, "UPDATE runs SET picture = $2 WHERE id = $1", {Int(id), Bytes(png)});
    }

    bool Remove(int64_t id) override
    {
        Connection c(this);
        // False when there was no such run.
        return Run(c.db, "DELETE FROM runs WHERE id = $1", {Int(id)}).Affected() > 0;
    }

  private:
    // Holds a connection for one scope and gives it back on an exception as well. If Take throws,
    // the destructor does not run and there is nothing to give back.
    struct Connection
    {
        explicit Connection(PostgresStore* s) : store(s), db(s->Take()) {}
        ~Connection() { store->Give(db); }
        PostgresStore* store;
        PGconn* db;
    };

    // Gives the connection used last, so the list grows no larger than the most operations ever
    // running at once. PQstatus tells only what libpq already knows: a connection cut while idle
    // can still pass, and its next statement throws.
    PGconn* Take()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            while (!free_.empty()) {
                PGconn* db = free_.back();
                free_.pop_back();
                if (PQstatus(db) == CONNECTION_OK) return db;
                PQfinish(db);  // the database went away meanwhile: a new connection instead
            }
        }
        // Opened outside the lock, so that a slow connection does not hold up the other threads.
        PGconn* db = PQconnectdb(url_.c_str());
        if (PQstatus(db) != CONNECTION_OK) {
            // Copied first, since PQfinish frees the message along with the connection.
            std::string m = PQerrorMessage(db);
            PQfinish(db);
            while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
            throw StoreError("PostgreSQL: " + m.substr(0, m.find('\n')));
        }
        // Keeps away the notices that CREATE ... IF NOT EXISTS gives for a table or an index
        // already there.
        PQclear(PQexec(db, "SET client_min_messages = warning"));
        return db;
    }

    // Takes broken connections as well; Take drops them.
    void Give(PGconn* db)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(db);
    }

    // Runs `sql` with `params`, every result in text but a single bytes column's, which comes
    // whole (`binary`).
    static Result Run(PGconn* db, const std::string& sql, const std::vector<Param>& params,
                      bool binary = false)
    {
        std::vector<const char*> values;
        std::vector<int> lengths, formats;
        for (const Param& p : params) {
            // These pointers lead into `params`, so the loop must go by reference: a copied Param
            // would be gone before the call. libpq reads a text value up to its closing zero and
            // uses the length only for binary ones, so bytes may hold zeros.
            values.push_back(p.null ? nullptr : p.value.data());
            lengths.push_back(static_cast<int>(p.value.size()));
            formats.push_back(p.binary ? 1 : 0);
        }
        PGresult* r = PQexecParams(db, sql.c_str(), static_cast<int>(params.size()), nullptr,
                                   values.data(), lengths.data(), formats.data(), binary ? 1 : 0);
        // A null result, as when memory runs out, counts as a fatal error here; the message then
        // comes from the connection.
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // Copied before PQclear frees it.
            std::string m = r ? PQresultErrorMessage(r) : PQerrorMessage(db);
            PQclear(r);
            throw StoreError("PostgreSQL: " + m.substr(0, m.find('\n')));
        }
        return Result(r);
    }

    // For statements giving one TEXT or BYTEA column: a number would come in binary form, which
    // Result::Int cannot read. With no row it gives false and leaves `out` alone.
    bool Column(int64_t id, const char* sql, std::string* out)
    {
        Connection c(this);
        // Binary results: the id goes as text, the bytes come as they are.
        const Result r = Run(c.db, sql, {Int(id)}, true);
        if (r.Rows() == 0) return false;
        *out = r.Get(0, 0);
        return true;
    }

    // Needs the transaction and the session's lock that Add holds. Sharing a session's text is not
    // enough to replace an entry: SameSession compares the recordings themselves.
    Added AddIn(PGconn* db, const NewRun& run)
    {
        const Result same = Run(db,
                                "SELECT id, answers_end, score FROM runs WHERE session = $1 "
                                "ORDER BY id",
                                {Text(run.session)});
        for (int i = 0; i < same.Rows(); ++i) {
            const int64_t id = same.Int(i, 0);
            // Fetched one at a time because the result format covers all columns: the numbers
            // above come as text, the recording as bytes.
            const Result bytes =
                Run(db, "SELECT recording FROM runs WHERE id = $1", {Int(id)}, true);
            // Remove does not take the session's lock, so the run may have gone since the list was
            // read.
            if (bytes.Rows() == 0) continue;
            if (!SameSession(bytes.Get(0, 0), static_cast<size_t>(same.Int(i, 1)), run.recording,
                             run.answersEnd))
                continue;
            // Only a higher score replaces: with 500 on the board, 500 or 400 changes nothing and
            // 600 goes on. The update then clears the picture, which was the old recording's, and
            // leaves `day` as first set.
            if (run.score <= same.Int(i, 2)) return {Added::kAlreadyThere, id, 0, false};
            // Its day's board keeps what counted there when the day is over.
            Run(db,
                run.onDayBoard
                    ? "UPDATE runs SET name = $2, version = $3, answers_end = $4, score = $5, "
                      "submitted = $6, day_score = $5, day_submitted = $6, recording = $7, "
                      "best_from = $8, picture = NULL WHERE id = $1"
                    : "UPDATE runs SET name = $2, version = $3, answers_end = $4, score = $5, "
                      "submitted = $6, recording = $7, best_from = $8, picture = NULL WHERE id = "
                      "$1",
                {Int(id), Text(run.name), Text(run.version),
                 Int(static_cast<int64_t>(run.answersEnd)), Int(run.score), Int(run.nowMs),
                 Bytes(run.recording), Int(run.bestFromMs)});
            return Ranked(db, Added::kReplaced, id);
        }
        // An empty day is stored as NULL. Off the day's board both `day_score` and `day_submitted`
        // are NULL, which keeps the run out of that board's queries.
        const Result inserted = Run(
            db,
            "INSERT INTO runs (name, version, session, answers_end, day, score, submitted, "
            "day_score, day_submitted, recording, best_from) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) "
            "RETURNING id",
            {Text(run.name), Text(run.version), Text(run.session),
             Int(static_cast<int64_t>(run.answersEnd)), run.day.empty() ? Null() : Text(run.day),
             Int(run.score), Int(run.nowMs), run.onDayBoard ? Int(run.score) : Null(),
             run.onDayBoard ? Int(run.nowMs) : Null(), Bytes(run.recording), Int(run.bestFromMs)});
        return Ranked(db, Added::kNew, inserted.Int(0, 0));
    }

    // The rank is the number of runs ahead plus one: behind a 900 and an earlier 700, a run of 700
    // has two ahead and is third. Called inside the transaction, it already sees the row just
    // written.
    static Added Ranked(PGconn* db, Added::Kind kind, int64_t id)
    {
        const Result r = Run(db, R"(SELECT
            (SELECT count(*) FROM runs o WHERE o.score > r.score OR (o.score = r.score AND
                (o.submitted < r.submitted OR (o.submitted = r.submitted AND o.id < r.id)))),
            (SELECT count(*) FROM runs o WHERE o.day = r.day AND o.day_score IS NOT NULL AND
                (o.day_score > r.day_score OR (o.day_score = r.day_score AND
                (o.day_submitted < r.day_submitted OR
                 (o.day_submitted = r.day_submitted AND o.id < r.id))))),
            CASE WHEN r.day_score IS NOT NULL THEN 1 ELSE 0 END
            FROM runs r WHERE r.id = $1)",
                             {Int(id)});
        // A run that counts on its day's board gets its rank there, any other its rank of all
        // time.
        const bool onDay = r.Int(0, 2) != 0;
        return {kind, id, (onDay ? r.Int(0, 1) : r.Int(0, 0)) + 1, onDay};
    }

    std::string url_;
    std::mutex mutex_;
    // Idle connections only; one in use belongs to its Connection until Give.
    std::vector<PGconn*> free_;
};

}  // namespace

std::unique_ptr<Store> OpenPostgres(const std::string& url)
{
    return std::make_unique<PostgresStore>(url);
}

}  // namespace scores
