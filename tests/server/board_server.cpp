// Tests: the scoreboard server as it runs, and recordings for it.
#include "board_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "format.h"
#include "game.h"
#include "input/keys.h"
#include "recording.h"
#include "seam.h"
#include "session.h"

using namespace platform;

namespace {

// Reads from `fd` until `done` says so, the end, or `seconds`.
bool ReadUntil(int fd, std::string* into, int seconds, const std::function<bool()>& done)
{
    // One deadline covers all the reads, so a peer that trickles data cannot extend the wait; the
    // steady clock ignores changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        // A timeout or an interrupting signal goes round again, where the time left is worked out
        // afresh and ends the loop if it is used up.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[65536];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        // The end of the stream and a read error also give true, so the result does not prove that
        // done() held; the callers here look at the collected text instead.
        if (n <= 0) return true;
        into->append(chunk, static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

// Sends the request, reads until the server closes, then splits the answer at the first blank
// line. If the connection fails or the headers are incomplete, the Answer keeps its status of 0.
Answer Http(int port, const std::string& method, const std::string& target, const std::string& body,
            const std::string& extraHeaders)
{
    Answer a;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return a;
    }
    // Connection: close matters: the read below stops only at the end of the stream, so a
    // connection kept open would hold it for the full 60 seconds.
    std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                          "Connection: close\r\n" + extraHeaders;
    if (method == "POST") request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "\r\n" + body;
    for (size_t sent = 0; sent < request.size();) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error, where SIGPIPE would end the test process.
        const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // refused part-way (a 413 closes): the answer may still be there
        sent += static_cast<size_t>(n);
    }
    std::string got;
    ReadUntil(fd, &got, 60, [] { return false; });
    close(fd);
    const size_t end = got.find("\r\n\r\n");
    if (got.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return a;
    // "HTTP/1.1 " is 9 characters long, so the number starts there.
    a.status = std::atoi(got.c_str() + 9);
    // Starts after the status line. The last header ends at `end` itself, which moves `at` to end
    // + 2 and stops the loop.
    for (size_t at = got.find("\r\n") + 2; at < end;) {
        const size_t next = got.find("\r\n", at);
        const std::string line = got.substr(at, next - at);
        const size_t colon = line.find(':');
        std::string name = line.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        a.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
        at = next + 2;
    }
    a.body = got.substr(end + 4);
    return a;
}

// Starts the server as a child process and waits up to 30 seconds for the line with its address.
// On failure port_ stays 0, so tests check Up() first.
BoardServer::BoardServer(const std::string& folder, std::vector<std::string> args)
{
    bool database = false;
    for (const std::string& a : args) database = database || a == "--database";
    // Port 0 lets the system pick a free one, so servers can run side by side; the port is then
    // known only from what the server prints.
    std::vector<std::string> all = {LANEPOP_SCORES, "--listen", "127.0.0.1:0", "--lanepop",
                                    LANEPOP_GAME};
    if (!database) all.insert(all.end(), {"--data", folder + "/data"});
#ifdef LANEPOP_SANITIZED
    // A game built with AddressSanitizer reserves terabytes of address space for its shadow.
    all.insert(all.end(), {"--verify-memory-mib", "0"});
#endif
    // The caller's arguments go last, after the defaults, since a test may give --lanepop again
    // with another game.
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `all`, which must stay unchanged until execv.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    // Both pipe ends close themselves at exec, but the copy that dup2 makes as descriptor 1 does
    // not inherit the flag and stays open as the server's output.
    if (pipe2(out, O_CLOEXEC) != 0) return;
    const std::string errors = folder + "/errors.txt";
    errors_ = errors;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], 1);
        // Appending keeps the messages of an earlier server when a test starts another on the same
        // folder.
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(err, 2);
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit skips the exit handlers and buffered output that the
        // child copied from the test process.
        _exit(127);
    }
    // While the parent held this end, a server that died early would never show as the end of the
    // pipe, and the read would last its full 30 seconds.
    close(out[1]);
    std::string said;
    ReadUntil(out[0], &said, 30, [&] { return said.find('\n') != std::string::npos; });
    close(out[0]);
    const size_t at = said.find("http://127.0.0.1:");
    // The prefix searched for is 17 characters long, so the port's digits follow it.
    if (at != std::string::npos) port_ = std::atoi(said.c_str() + at + 17);
}

BoardServer::~BoardServer()
{
    Kill(SIGTERM);
}

void BoardServer::Kill(int signal)
{
    // Makes a second call harmless, such as the destructor's after a test's own Kill. It also
    // keeps -1 from kill(), which would take it as every process it may signal.
    if (pid_ <= 0) return;
    kill(pid_, signal);
    int status = 0;
    // Collects the child, so it has ended by the time Kill returns and a new server can take over
    // its folder.
    waitpid(pid_, &status, 0);
    pid_ = -1;
    port_ = 0;
}

std::string BoardServer::Errors() const
{
    return FileBytes(errors_);
}

// Each call empties the folder, so a test that restarts a server on the same data keeps the
// returned path and does not call this again.
std::string Scratch(const std::string& name)
{
    const std::string folder = TempPath(name.c_str());
    std::system(("rm -rf '" + folder + "'").c_str());
    mkdir(folder.c_str(), 0700);
    return folder;
}

std::string RecordSession(int32_t day, int saveAt, std::string* early)
{
    static int made = 0;
    const std::string path = TempPath(("made-" + std::to_string(++made) + ".lanepop").c_str());
    const std::string earlyPath = path + ".early";
    // Clears a leftover from an earlier run of the tests, which would otherwise be returned if the
    // score never reached saveAt.
    std::remove(earlyPath.c_str());
    Session session;
    bool saved = false;
    RunWith(
        [&] {
            // An ordinary session gets a fixed day, so its recording does not depend on when the
            // tests run.
            seam::SetToday(day ? day : 20270101);
            if (day) PlayForDay(TodayUtc());
            return Record(path);
        },
        [&](int n) {
            session.Frame(n);
            // Checked after the frame is played, so the score includes it; `saved` keeps later
            // frames from saving again.
            if (saveAt && !saved && session.games == 1 && score >= saveAt) {
                std::string error;
                EXPECT_TRUE(SaveSessionSoFar(earlyPath, &error)) << error;
                saved = true;
            }
        });
    if (early) *early = FileBytes(earlyPath);
    return FileBytes(path);
}

// Every call writes the same path and returns its bytes, so calls must not overlap; the tests make
// their sessions before starting client threads.
std::string ShortSession(int32_t clock)
{
    const std::string path = TempPath("short.lanepop");
    RunWith(
        [&] {
            seam::SetClock(clock);
            return Record(path);
        },
        [](int n) {
            // The clock moves 17 ms a frame whatever the machine's speed. Space is pressed at
            // frame 3 and then at 30, 45 and so on up to 195.
            seam::AdvanceClock(17);
            if (n == 3 || (n > 20 && n < 200 && n % 15 == 0))
                seam::ScriptPress(seam::Clock(), kKeySpace);
            if (n == 220 || n == 230) seam::ScriptPress(seam::Clock(), kKeyEscape);
        });
    return FileBytes(path);
}

int32_t Today(int days)
{
    const time_t t = std::time(nullptr) + static_cast<time_t>(days) * 86400;
    tm utc{};
    gmtime_r(&t, &utc);
    // tm_year counts from 1900 and tm_mon from 0: 127, 0 and 1 give 20270101.
    return (utc.tm_year + 1900) * 10000 + (utc.tm_mon + 1) * 100 + utc.tm_mday;
}

std::string DayText(int32_t day)
{
    return recording::DayText(day);
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    // Moving on by one character also counts overlapping matches: "aa" stands twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

const std::string& Scripted()
{
    // A local static is initialised once even when two threads arrive together, as the submitting
    // threads of a test may.
    static const std::string bytes = RecordSession(0);
    return bytes;
}
