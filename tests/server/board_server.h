// Tests: the real scoreboard server, started on loopback on a port of its own, spoken to over
// HTTP; and recordings of the game's own to send it.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "session.h"  // Field, FileBytes

struct Answer
{
    int status = 0;                              // 0: no answer (the connection closed first)
    std::map<std::string, std::string> headers;  // by lower-case name
    std::string body;
};

// A request, sent whole over a connection of its own to 127.0.0.1:`port`.
Answer Http(int port, const std::string& method, const std::string& target,
            const std::string& body = "", const std::string& extraHeaders = "");

class BoardServer
{
  public:
    // lanepop-scores with `args` (its --listen and, unless they name a --database, --data in
    // `folder` are added), answering once it says where.
    BoardServer(const std::string& folder, std::vector<std::string> args);
    ~BoardServer();
    int Port() const { return port_; }
    bool Up() const { return port_ > 0; }
    void Kill(int signal);  // and waits for it
    // What it printed on standard error, once it has ended.
    std::string Errors() const;

  private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string errors_;
};

// A folder of this test's own, empty.
std::string Scratch(const std::string& name);

// A recording made by the game here: the scripted session of two games, played for `day`
// (YYYYMMDD, 0 for an ordinary session); `saveAt`, when not 0, also saves the session so far
// into `*early` once the first game's score reaches it.
std::string RecordSession(int32_t day, int saveAt = 0, std::string* early = nullptr);
// A short session of one game, a few throws and then Escape, begun at `clock`: another clock,
// another session.
std::string ShortSession(int32_t clock);
// Today (UTC) moved by `days`, as YYYYMMDD and as YYYY-MM-DD.
int32_t Today(int days);
std::string DayText(int32_t day);
// How many times `what` stands in `text`.
int Count(const std::string& text, const std::string& what);
// The scripted session of two games, recorded once in this run.
const std::string& Scripted();
