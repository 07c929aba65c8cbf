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

// The game's page that the board serves at /play, read once at start from the folder the
// browser build makes for it (build-web/board): index.html, its policy, its WebAssembly and its
// icon; and the manifest and service worker that make it the board's app.
struct GamePage
{
    bool there = false;
    std::string html, policy, wasmName, wasm, icon;
};
// Reads it from `folder`; false with the reason.
bool ReadGamePage(const std::string& folder, GamePage* page, std::string* error);

class Board
{
  public:
    // `olderGames` and `olderPages`: after a change of the rules, the older games and pages, by
    // the rules' version, for the runs they verified.
    Board(Store& store, Verifier& verifier, GamePage page, int submissionsPerMinute,
          std::map<std::string, std::string> olderGames = {},
          std::map<std::string, GamePage> olderPages = {})
        : store_(store),
          verifier_(verifier),
          page_(std::move(page)),
          rate_(submissionsPerMinute),
          olderGames_(std::move(olderGames)),
          olderPages_(std::move(olderPages))
    {
    }
    Handlers Serve();

  private:
    Response Submit(const Request& r);
    Response Boards(const Request& r, const std::string& day);
    Response RunFile(int64_t id, bool picture);
    // The pages: the boards (today's, or the day asked for, and all time's), and their files.
    Response Home(const Request& r);
    Response Page(const Request& r);
    // Whether `address` may submit now; if not, how many seconds until it may.
    bool Allowed(const std::string& address, int* retryAfter);

    Store& store_;
    Verifier& verifier_;
    GamePage page_;
    int rate_;
    std::mutex rateMutex_;
    struct Bucket
    {
        double tokens;
        int64_t at;
    };
    std::map<std::string, Bucket> buckets_;
    std::map<std::string, std::string> olderGames_;
    std::map<std::string, GamePage> olderPages_;
};

}  // namespace scores
