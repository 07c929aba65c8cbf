// Scoreboard: the API. A score is never taken from the client: the game replays the recording
// and its best game is the score. A day's game counts on that day's board while the day lasts
// and for an hour after (UTC), and on the board of all time always.
#include "board.h"

#include <cstdio>
#include <ctime>

#include <nlohmann/json.hpp>

#include "names.h"

namespace scores {
namespace {

using nlohmann::json;

constexpr int64_t kDayMs = 24 * 3600 * 1000, kHourMs = 3600 * 1000;
constexpr int kMostOnABoard = 100;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Counts years from March, so that the leap day falls at the end of a year and the month
    // lengths follow one formula. January and February therefore belong to the year before:
    // 1970-01-01 is worked out with y = 1969.
    y -= m <= 2;
    // Eras are 400 years of 146097 days each. Division rounds towards zero, so a negative year is
    // moved down by 399 first to land in the era that holds it.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The day of the March-based year, from 0: March 1 gives 0 and January 1 gives (153 * 10 + 2)
    // / 5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The last number shifts day 0 to 1970-01-01: there era is 4 and doe is 135080, and 4 * 146097
    // + 135080 = 719468.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The game's line on standard error, about its standard input, said of the file sent.
std::string Reason(std::string line)
{
    const std::string prefix = "lanepop: - ";
    if (line.rfind(prefix, 0) == 0) line = "the file " + line.substr(prefix.size());
    return line.empty() ? "the file is not a recording this board can verify" : line;
}

Response Json(int status, const json& body)
{
    Response r;
    r.status = status;
    r.body = body.dump() + "\n";
    return r;
}

// Takes the number out of a path such as /runs/42.png, given the suffix ".png". `*id` is written
// only when the whole path fits.
bool RunPath(const std::string& path, const char* suffix, int64_t* id)
{
    const std::string prefix = "/runs/";
    const std::string end = suffix;
    // The strict length test leaves at least one character between prefix and suffix, which
    // digits[0] below relies on.
    if (path.size() <= prefix.size() + end.size() || path.rfind(prefix, 0) != 0 ||
        path.compare(path.size() - end.size(), end.size(), end) != 0)
        return false;
    const std::string digits = path.substr(prefix.size(), path.size() - prefix.size() - end.size());
    // Eighteen digits fit an int64_t, so std::stoll cannot throw. Refusing a leading zero gives
    // each run a single path and rules out run 0.
    if (digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos ||
        digits[0] == '0')
        return false;
    *id = std::stoll(digits);
    return true;
}

}  // namespace

int64_t NowMs()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    // Widened before multiplying, so that the product is 64 bits wide whatever the size of time_t.
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

std::string IsoTime(int64_t ms)
{
    const time_t seconds = static_cast<time_t>(ms / 1000);
    tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Turns YYYY-MM-DD into the millisecond its UTC day begins. `*ms` is left alone on failure. The %c
// must find nothing: three conversions, not four, mean the text ended with the day.
bool DayStart(const std::string& text, int64_t* ms)
{
    unsigned y = 0, m = 0, d = 0;
    char end = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
        std::sscanf(text.c_str(), "%4u-%2u-%2u%c", &y, &m, &d, &end) != 3)
        return false;
    // sscanf skips spaces before a number, so they have to be refused separately.
    if (text.find_first_not_of("0123456789-") != std::string::npos) return false;
    static const unsigned kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The month is checked before it indexes kDays. The table gives February 29 days, and the last
    // test takes the 29th away in common years: 2000 has one, 2100 does not.
    if (y < 1970 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] || (m == 2 && d == 29 && !leap))
        return false;
    *ms = DaysFromCivil(y, m, d) * kDayMs;
    return true;
}

// A token bucket for each address: it starts full with rate_ tokens, a request takes one, and
// rate_ tokens flow back a minute. `*retryAfter` is set only on refusal.
bool Board::Allowed(const std::string& address, int* retryAfter)
{
    const int64_t now = NowMs();
    const double perMs = rate_ / 60000.0;
    std::lock_guard<std::mutex> lock(rateMutex_);
    if (buckets_.size() > 100000) buckets_.clear();  // a flood of addresses forgets them all
    auto it = buckets_.find(address);
    if (it == buckets_.end()) it = buckets_.emplace(address, Bucket{double(rate_), now}).first;
    Bucket& b = it->second;
    // No timer refills the buckets; the time since the last request is credited here. The cap
    // keeps a long idle address from saving up more than rate_ requests.
    b.tokens = std::min<double>(rate_, b.tokens + (now - b.at) * perMs);
    // Moved on even when the request is refused, or the same stretch of time would be credited
    // again.
    b.at = now;
    if (b.tokens >= 1) {
        b.tokens -= 1;
        return true;
    }
    *retryAfter = static_cast<int>((1 - b.tokens) / perMs / 1000) + 1;
    // With rate_ 6, perMs is 0.0001; at 0.25 tokens the missing 0.75 takes 7500 ms, and the answer
    // is 7 + 1 = 8 seconds, rounded up so that a client does not come back too early.
    return false;
}

// The cheap checks come before the replay. The rate is counted first, so a run refused later, for
// its name for instance, has still used a token.
Response Board::Submit(const Request& r)
{
    int retry = 0;
    if (!Allowed(r.address, &retry)) {
        Response refused = Refusal(429, "too many runs from one address; try again later");
        refused.headers.push_back({"Retry-After", std::to_string(retry)});
        return refused;
    }
    std::string name, why;
    const auto given = r.query.find("name");
    if (given == r.query.end() || !TakeName(given->second, &name, &why))
        return Refusal(422, given == r.query.end() ? "a run needs a name" : why);
    if (r.body.empty()) return Refusal(400, "the body is not a recording");
    if (!verifier_.Enter()) {
        Response busy =
            Refusal(503, "the board is verifying as many runs as it can; try again soon");
        busy.headers.push_back({"Retry-After", "5"});
        return busy;
    }
    // Enter has taken a place with the verifier; Leave gives it back before the verdict is looked
    // at, so none of the returns below can keep it.
    const Verdict verdict = verifier_.Verify(r.body);
    verifier_.Leave();
    if (verdict.kind == Verdict::kRefused) return Refusal(400, Reason(verdict.message));
    if (verdict.kind == Verdict::kLimits)
        return Refusal(422, "the recording cannot be verified within this board's limits");
    if (verdict.kind != Verdict::kDone) {
        // The details go to the server's own log; the client gets only a general sentence.
        std::fprintf(stderr, "lanepop-scores: %s\n", verdict.message.c_str());
        return Refusal(500, "the board cannot verify runs just now");
    }
    // With false as the last argument malformed text does not throw but gives a discarded value,
    // which is_object() then turns down.
    const json out = json::parse(verdict.out, nullptr, false);
    if (!out.is_object() || !out["best"].is_number_integer() || !out["games"].is_array() ||
        !out["session"].is_string() || !out["answers_end"].is_number_unsigned() ||
        !out["version"].is_string())
        return Refusal(500, "the board cannot verify runs just now");
    if (out["games"].empty()) return Refusal(422, "the recording has no game");

    NewRun run;
    run.name = name;
    run.version = out["version"];
    run.session = out["session"];
    run.answersEnd = out["answers_end"];
    run.score = out["best"];
    // Watched from its best game: the first that scored the best.
    run.bestFromMs = 0;
    // With scores 120, 300, 300 and a best of 300, the watch starts at the second game. If no game
    // matches, it starts at 0.
    for (const json& game : out["games"]) {
        if (game.value("score", -1) == run.score && game["start_ms"].is_number_integer()) {
            run.bestFromMs = game["start_ms"];
            break;
        }
    }
    run.recording = r.body;
    // Read after verifying, so a run whose replay goes on past the board's closing counts as late.
    run.nowMs = NowMs();
    run.onDayBoard = false;
    if (out["daily"].is_string()) {
        run.day = out["daily"];
        int64_t start = 0;
        if (!DayStart(run.day, &start)) return Refusal(400, "the file's day is not a day");
        if (run.nowMs < start) return Refusal(422, "today's game of a day not yet begun");
        // Open for 25 hours, or 90000000 ms, from the day's start, the end not included. A later
        // run is still stored, only not for the day's board.
        run.onDayBoard = run.nowMs < start + kDayMs + kHourMs;
    }
    Added added;
    try {
        // Caught here rather than in Serve, whose answer speaks of reading the board, not of
        // keeping a run.
        added = store_.Add(run);
    } catch (const StoreError& e) {
        std::fprintf(stderr, "lanepop-scores: %s\n", e.what());
        Response down = Refusal(503, "the board cannot keep runs just now; try again soon");
        down.headers.push_back({"Retry-After", "10"});
        return down;
    }
    if (added.kind == Added::kAlreadyThere)
        return Refusal(409, "this session is on the board already, with a score as high");
    // The day comes from what the store reports in `added`, not from what was asked for in `run`.
    Response created = Json(201, {{"id", added.id},
                                  {"score", run.score},
                                  {"day", added.onDayBoard ? json(run.day) : json(nullptr)},
                                  {"rank", added.rank}});
    created.headers.push_back({"Location", "/runs/" + std::to_string(added.id) + ".lanepop"});
    return created;
}

Response Board::Boards(const Request& r, const std::string& day)
{
    int64_t start = 0;
    if (day != "all" && !DayStart(day, &start)) return Refusal(404, "no such board");
    int limit = kMostOnABoard;
    if (r.Has("limit")) {
        const std::string& l = r.query.at("limit");
        // At most three digits reach std::stoi, so it cannot overflow or throw.
        if (l.empty() || l.size() > 3 || l.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(l) < 1 || std::stoi(l) > kMostOnABoard)
            return Refusal(400, "limit is a whole number from 1 to 100");
        limit = std::stoi(l);
    }
    // Written out as it goes: boards are what the board is read for most, and a tree of JSON
    // values built only to be printed cost most of their time.
    Response board;
    board.body = "{\"runs\": [";
    bool first = true;
    for (const Entry& e : store_.Board(day == "all" ? "" : day, limit)) {
        board.body += first ? "" : ", ";
        first = false;
        // The name is free text and needs JSON's escaping; the day passed DayStart in Submit and
        // the time comes from IsoTime, so quotes are enough for them.
        board.body += "{\"id\": " + std::to_string(e.id) + ", \"name\": " + json(e.name).dump() +
                      ", \"score\": " + std::to_string(e.score) +
                      ", \"day\": " + (e.day.empty() ? "null" : "\"" + e.day + "\"") +
                      ", \"submitted\": \"" + IsoTime(e.submittedMs) + "\"}";
    }
    board.body += "]}\n";
    return board;
}

Response Board::RunFile(int64_t id, bool picture)
{
    Response r;
    r.headers.push_back({"Cache-Control", "no-cache"});
    if (!picture) {
        if (!store_.Recording(id, &r.body)) return Refusal(404, "no such run");
        r.type = "application/x-lanepop-recording";
        r.headers.push_back({"Content-Disposition",
                             "attachment; filename=\"run-" + std::to_string(id) + ".lanepop\""});
        return r;
    }
    r.type = "image/png";
    // A picture kept from an earlier request is served without taking a place with the verifier.
    if (store_.Picture(id, &r.body)) return r;
    std::string recording;
    if (!store_.Recording(id, &recording)) return Refusal(404, "no such run");
    if (!verifier_.Enter()) {
        Response busy = Refusal(503, "the board is busy; try again soon");
        busy.headers.push_back({"Retry-After", "5"});
        return busy;
    }
    // Made by the game whose rules verified it: after a change of the rules, an older one.
    std::string version, game;
    // `game` stays empty unless the run's version is listed in olderGames_.
    if (store_.Version(id, &version) && olderGames_.count(version)) game = olderGames_.at(version);
    const Verdict still = verifier_.Still(recording, game);
    verifier_.Leave();
    if (still.kind != Verdict::kDone || still.out.empty())
        return Refusal(500, "the run's picture cannot be made");
    // Only a picture that was made is kept; after a failure the next request tries again.
    store_.KeepPicture(id, still.out);
    r.body = still.out;
    return r;
}

// The answer handler holds `this`, so the board must outlive the handlers.
Handlers Board::Serve()
{
    Handlers h;
    h.isSlow = [](const Request& r) {
        int64_t id = 0;
        // The requests that may run the verifier: a run submitted, or a picture that may have to
        // be made first.
        return (r.method == "POST" && r.path == "/api/runs") || RunPath(r.path, ".png", &id);
    };
    h.answer = [this](const Request& r) -> Response {
        try {
            const bool get = r.method == "GET" || r.method == "HEAD";
            int64_t id = 0;
            // Comes before the GET test, which would refuse the one path that takes POST.
            if (r.path == "/api/runs")
                return r.method == "POST" ? Submit(r) : Refusal(405, "runs are sent with POST");
            if (!get) return Refusal(405, "this is read with GET");
            const std::string boards = "/api/boards/";
            if (r.path.rfind(boards, 0) == 0) return Boards(r, r.path.substr(boards.size()));
            if (RunPath(r.path, ".lanepop", &id)) return RunFile(id, false);
            if (RunPath(r.path, ".png", &id)) return RunFile(id, true);
            if (r.path == "/") return Home(r);
            // Takes whatever is left, including run paths RunPath turned down, such as
            // /runs/07.png.
            return Page(r);
        } catch (const StoreError& e) {
            std::fprintf(stderr, "lanepop-scores: %s\n", e.what());
            Response down = Refusal(503, "the board cannot be read just now; try again soon");
            down.headers.push_back({"Retry-After", "10"});
            return down;
        }
    };
    return h;
}

}  // namespace scores
