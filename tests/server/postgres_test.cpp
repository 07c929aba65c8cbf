// Tests: two scoreboard servers on one PostgreSQL board (started by postgres.sh, which names
// it in LANEPOP_POSTGRES): one entry a session whichever server takes it, either one killed
// with SIGKILL without a run lost, and `remove` on the server's machine.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "board_server.h"

TEST(ScoreboardPostgres, TwoServersKeepOneBoard)
{
    const char* url = std::getenv("LANEPOP_POSTGRES");
    if (!url) GTEST_SKIP() << "no PostgreSQL given";
    const std::vector<std::string> args = {"--database", url, "--submissions-per-minute", "100000"};
    BoardServer a(Scratch("pg-a"), args), b(Scratch("pg-b"), args);
    ASSERT_TRUE(a.Up());
    ASSERT_TRUE(b.Up());

    std::string early;
    const std::string whole = RecordSession(0, 100, &early);
    const Answer first = Http(a.Port(), "POST", "/api/runs?name=Early", early);
    ASSERT_EQ(first.status, 201) << first.body;
    EXPECT_EQ(Http(b.Port(), "POST", "/api/runs?name=Early", early).status, 409);
    const Answer better = Http(b.Port(), "POST", "/api/runs?name=Whole", whole);
    ASSERT_EQ(better.status, 201) << better.body;
    EXPECT_EQ(Field(better.body, "id"), Field(first.body, "id"));
    EXPECT_TRUE(Http(a.Port(), "GET", "/runs/" + Field(first.body, "id") + ".lanepop").body ==
                whole);

    // One session sent to both at once: one entry.
    const std::string once = ShortSession(4000);
    Answer both[2];
    std::thread ta([&] { both[0] = Http(a.Port(), "POST", "/api/runs?name=A", once); });
    std::thread tb([&] { both[1] = Http(b.Port(), "POST", "/api/runs?name=B", once); });
    ta.join();
    tb.join();
    EXPECT_EQ((std::multiset<int>{both[0].status, both[1].status}), (std::multiset<int>{201, 409}));

    // Many sessions through both, one server killed among them and started again.
    std::vector<std::string> sessions;
    for (int i = 0; i < 24; ++i) sessions.push_back(ShortSession(20000 + 1000 * i));
    std::mutex mutex;
    std::set<std::string> accepted;
    std::atomic<int> sent{0};
    std::vector<std::thread> clients;
    const int ports[2] = {a.Port(), b.Port()};
    for (int c = 0; c < 6; ++c) {
        clients.emplace_back([&, c] {
            for (int i = 0; i < 4; ++i) {
                const Answer got =
                    Http(ports[(c + i) % 2], "POST", "/api/runs?name=C", sessions[c * 4 + i]);
                ++sent;
                if (got.status != 201) continue;
                std::lock_guard<std::mutex> lock(mutex);
                EXPECT_TRUE(accepted.insert(Field(got.body, "id")).second) << got.body;
            }
        });
    }
    while (sent < 6) std::this_thread::yield();
    a.Kill(SIGKILL);
    for (std::thread& t : clients) t.join();
    BoardServer again(Scratch("pg-again"), args);
    ASSERT_TRUE(again.Up());
    const std::string board = Http(again.Port(), "GET", "/api/boards/all").body;
    EXPECT_GE(accepted.size(), 12u);
    for (const std::string& id : accepted) EXPECT_EQ(Count(board, "\"id\": " + id + ","), 1) << id;

    // Removed on the server's own machine, and from every server's board.
    const std::string id = Field(better.body, "id");
    const std::string remove =
        std::string(LANEPOP_SCORES) + " remove " + id + " --database '" + url + "' >/dev/null";
    EXPECT_EQ(std::system(remove.c_str()), 0);
    EXPECT_EQ(Count(Http(b.Port(), "GET", "/api/boards/all").body, "\"id\": " + id + ","), 0);
    EXPECT_EQ(Http(b.Port(), "GET", "/runs/" + id + ".lanepop").status, 404);
    EXPECT_NE(std::system((remove + " 2>/dev/null").c_str()), 0);  // no longer there
}
