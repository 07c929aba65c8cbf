// Tests: the scoreboard's limits, with the real server on loopback: submissions from one
// address, the verification queue, a recording that never ends, slow clients; and a kill -9
// in the middle of submissions.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "board_server.h"
#include "format.h"

namespace {

// A connection to the server that sends `request` a few bytes at a time, every `everyMs`; gives
// how long the server took to close it, in milliseconds (or -1 past `giveUpMs`).
int DroppedAfter(int port, const std::string& request, int everyMs, int giveUpMs)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return -2;
    const auto start = std::chrono::steady_clock::now();
    size_t sent = 0;
    for (;;) {
        const int elapsed = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::steady_clock::now() - start)
                                                 .count());
        if (elapsed > giveUpMs) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, everyMs) > 0) {
            char c[4096];
            if (read(fd, c, sizeof c) <= 0) {
                close(fd);
                return elapsed;
            }
        }
        if (sent < request.size() &&
            send(fd, request.data() + sent, 2, MSG_NOSIGNAL | MSG_DONTWAIT) > 0)
            sent += 2;
        if (sent >= request.size()) sent = request.size() - 2;  // never quite done
    }
    close(fd);
    return -1;
}

}  // namespace

TEST(ScoreboardLimits, OneAddressSendsSoManyAMinute)
{
    BoardServer server(Scratch("rate"), {"--submissions-per-minute", "2"});
    ASSERT_TRUE(server.Up());
    EXPECT_EQ(Http(server.Port(), "POST", "/api/runs?name=A", "x").status, 400);
    EXPECT_EQ(Http(server.Port(), "POST", "/api/runs?name=A", "x").status, 400);
    Answer third = Http(server.Port(), "POST", "/api/runs?name=A", Scripted());
    EXPECT_EQ(third.status, 429) << third.body;
    EXPECT_GE(std::atoi(third.headers["retry-after"].c_str()), 1);
    EXPECT_EQ(Http(server.Port(), "GET", "/api/boards/all").status, 200);  // reading goes on
}

// A recording whose game never ends, stopped by its processor time; a game that hangs, by its
// wall time, with the queue full meanwhile.
TEST(ScoreboardLimits, VerificationIsBoundedAndItsQueueToo)
{
    // Paused for good: the Escape of the scripted session's first frame... then expected
    // answers for as long as a record can claim, and more records of the same.
    std::vector<uint8_t> endless = platform::recording::Header("1.0.0", 1000);
    for (int i = 0; i < 200; ++i)
        endless.insert(endless.end(), {0xFF, 0xFF, 0xFF, 0x7F, 0xFC, 0x01});
    BoardServer server(Scratch("endless"), {"--verify-cpu-seconds", "1", "--verifiers", "1"});
    ASSERT_TRUE(server.Up());
    const Answer never = Http(server.Port(), "POST", "/api/runs?name=A",
                              std::string(endless.begin(), endless.end()));
    EXPECT_EQ(never.status, 422) << never.body;

    // A game that never answers, in place of the real one.
    const std::string folder = Scratch("hanging");
    const std::string hang = folder + "/hang.sh";
    std::ofstream(hang) << "#!/bin/sh\nexec sleep 60\n";
    chmod(hang.c_str(), 0700);
    BoardServer slow(folder, {"--lanepop", hang, "--verify-seconds", "2", "--verifiers", "1",
                              "--queue", "0", "--submissions-per-minute", "100"});
    ASSERT_TRUE(slow.Up());
    // Two at once: one waits on its game to its wall time, the other finds the queue full.
    Answer answers[2];
    std::thread a([&] { answers[0] = Http(slow.Port(), "POST", "/api/runs?name=A", Scripted()); });
    std::thread b([&] { answers[1] = Http(slow.Port(), "POST", "/api/runs?name=B", Scripted()); });
    a.join();
    b.join();
    const std::multiset<int> statuses = {answers[0].status, answers[1].status};
    EXPECT_EQ(statuses, (std::multiset<int>{422, 503})) << answers[0].body << answers[1].body;
    const Answer& refused = answers[0].status == 503 ? answers[0] : answers[1];
    EXPECT_NE(refused.headers.find("retry-after"), refused.headers.end());
}

// A client that sends its request a byte or two at a time is dropped at the request's time
// limit, whether it is slow in its headers or in its body; the others are answered meanwhile.
TEST(ScoreboardLimits, SlowClientsAreDropped)
{
    BoardServer server(Scratch("slow"), {"--request-seconds", "1", "--idle-seconds", "30"});
    ASSERT_TRUE(server.Up());
    const std::string headers =
        "GET /api/boards/all HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(2000, 'x') +
        "\r\n\r\n";
    const std::string body =
        "POST /api/runs?name=A HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Length: 1000\r\n\r\n" +
        std::string(1000, 'x');
    for (const std::string& request : {headers, body}) {
        const int after = DroppedAfter(server.Port(), request, 50, 20000);
        EXPECT_GE(after, 900) << request.substr(0, 20);
        EXPECT_NE(after, -1) << "never dropped: " << request.substr(0, 20);
        EXPECT_EQ(Http(server.Port(), "GET", "/api/boards/all").status, 200);
    }
}

// Submissions from many clients at once, the server killed with SIGKILL among them and started
// again on the same folder: every run answered 201 is on the board, once.
TEST(ScoreboardLimits, AKillNineLosesNoRunAnswered201)
{
    const std::string folder = Scratch("kill");
    const std::vector<std::string> limits = {"--submissions-per-minute", "100000", "--queue",
                                             "1000"};
    auto server = std::make_unique<BoardServer>(folder, limits);
    ASSERT_TRUE(server->Up());
    int port = server->Port();
    std::mutex mutex;
    std::set<std::string> accepted;
    std::atomic<int> sent{0};
    std::vector<std::string> sessions;
    for (int i = 0; i < 40; ++i) sessions.push_back(ShortSession(1000 + 1000 * i));
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c) {
        clients.emplace_back([&, c] {
            for (int i = 0; i < 5; ++i) {
                const Answer a =
                    Http(port, "POST", "/api/runs?name=C" + std::to_string(c), sessions[c * 5 + i]);
                ++sent;
                if (a.status != 201) continue;
                std::lock_guard<std::mutex> lock(mutex);
                EXPECT_TRUE(accepted.insert(Field(a.body, "id")).second) << a.body;
            }
        });
    }
    while (sent < 12) std::this_thread::yield();
    server->Kill(SIGKILL);
    for (std::thread& t : clients) t.join();
    server = std::make_unique<BoardServer>(folder, limits);
    ASSERT_TRUE(server->Up());
    const std::string board = Http(server->Port(), "GET", "/api/boards/all").body;
    EXPECT_GE(accepted.size(), 12u);
    for (const std::string& id : accepted) EXPECT_EQ(Count(board, "\"id\": " + id + ","), 1) << id;
}
