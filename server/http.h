// Scoreboard: HTTP, by libmicrohttpd: its threads answer, a connection is dropped when it is
// silent too long or its request takes too long, and work that waits (a verification) runs on a
// thread of its own while its connection is set aside.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "options.h"

namespace scores {

struct Request
{
    std::string method, path, address;
    std::map<std::string, std::string> query;
    std::string body;
    bool Has(const std::string& key) const { return query.count(key) > 0; }
};

struct Response
{
    int status = 200;
    std::string type = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// What the board answers: `quick` at once, on an HTTP thread; `slow` (when `isSlow` says so) on
// a thread of its own.
struct Handlers
{
    std::function<bool(const Request&)> isSlow;
    std::function<Response(const Request&)> answer;
};

class HttpServer
{
  public:
    HttpServer(const Options& options, Handlers handlers);
    ~HttpServer();
    // Starts answering; gives where, as http://ADDRESS:PORT/, or false with the reason.
    bool Start(std::string* where, std::string* error);
    // Stops taking connections, lets the slow work going on finish, and stops.
    void Stop();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

// One line of JSON: {"error": "…"}.
Response Refusal(int status, const std::string& message);

}  // namespace scores
