// Scoreboard: what the board answers, over its store and its verifier.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "http.h"
#include "store.h"
#include "verifier.h"

namespace scores {

// Milliseconds since 1970, UTC.
int64_t NowMs();
// As ISO 8601, UTC: 2027-01-03T12:00:00Z.
std::string IsoTime(int64_t ms);
// Whether `text` is a day of the calendar as YYYY-MM-DD, and when it begins (ms since 1970).
bool DayStart(const std::string& text, int64_t* ms);

// Markup-free text: &, <, >, " and ' as HTML's references.
std::string Escaped(const std::string& text);

class Board
{
  public:
    Board(Store& store, Verifier& verifier, int submissionsPerMinute)
        : store_(store), verifier_(verifier), rate_(submissionsPerMinute)
    {
    }
    Handlers Serve();

  private:
    Response Submit(const Request& r);
    Response Boards(const Request& r, const std::string& day);
    Response RunFile(int64_t id, bool picture);
    // The pages: the boards (today's, or the day asked for, and all time's), and their files.
    Response Home(const Request& r);
    Response Page(const std::string& path);
    // Whether `address` may submit now; if not, how many seconds until it may.
    bool Allowed(const std::string& address, int* retryAfter);

    Store& store_;
    Verifier& verifier_;
    int rate_;
    std::mutex rateMutex_;
    struct Bucket
    {
        double tokens;
        int64_t at;
    };
    std::map<std::string, Bucket> buckets_;
};

}  // namespace scores
