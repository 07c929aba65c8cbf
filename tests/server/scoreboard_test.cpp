// Tests: the scoreboard server, end to end over loopback, with SQLite: scores replayed by the
// game, one entry a session, the days' boards, what it refuses, its limits, and a kill -9.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "board_server.h"
#include "format.h"

namespace {

Answer Submit(int port, const std::string& name, const std::string& recording)
{
    return Http(port, "POST", "/api/runs?name=" + name, recording);
}

}  // namespace

// The score is the game's own; saves of one session keep one entry, which a higher score
// replaces; the recording and its last frame are there to be fetched.
TEST(Scoreboard, ScoresAreTheGamesOwnAndASessionHasOneEntry)
{
    std::string early;
    const std::string whole = RecordSession(0, 100, &early);
    ASSERT_FALSE(early.empty());
    BoardServer server(Scratch("one-entry"), {});
    ASSERT_TRUE(server.Up());
    const int port = server.Port();

    const Answer first = Submit(port, "Early", early);
    ASSERT_EQ(first.status, 201) << first.body;
    EXPECT_EQ(Field(first.body, "rank"), "1");
    EXPECT_EQ(Field(first.body, "day"), "null");
    const std::string id = Field(first.body, "id");
    EXPECT_EQ(Submit(port, "Early", early).status, 409);
    const Answer better = Submit(port, "Whole", whole);
    ASSERT_EQ(better.status, 201) << better.body;
    EXPECT_EQ(Field(better.body, "id"), id);
    EXPECT_GT(std::stoi(Field(better.body, "score")), std::stoi(Field(first.body, "score")));
    EXPECT_EQ(Submit(port, "Early", early).status, 409);  // lower than its entry now

    // Other sessions: entries of their own, ranked after, a tie to the earlier.
    const Answer other = Submit(port, "Other", ShortSession(5000));
    ASSERT_EQ(other.status, 201) << other.body;
    EXPECT_NE(Field(other.body, "id"), id);
    EXPECT_EQ(Field(other.body, "rank"), "2");
    const Answer tie = Submit(port, "Tie", ShortSession(9000));
    ASSERT_EQ(tie.status, 201) << tie.body;
    EXPECT_EQ(Field(tie.body, "score"), Field(other.body, "score"));
    EXPECT_EQ(Field(tie.body, "rank"), "3");

    const Answer board = Http(port, "GET", "/api/boards/all");
    EXPECT_EQ(board.status, 200);
    EXPECT_EQ(Count(board.body, "\"id\":"), 3) << board.body;
    EXPECT_LT(board.body.find("\"Whole\""), board.body.find("\"Other\"")) << board.body;
    EXPECT_NE(board.body.find("\"submitted\": \"20"), std::string::npos) << board.body;
    EXPECT_EQ(Count(Http(port, "GET", "/api/boards/all?limit=1").body, "\"id\":"), 1);

    const Answer file = Http(port, "GET", "/runs/" + id + ".lanepop");
    EXPECT_EQ(file.status, 200);
    EXPECT_TRUE(file.body == whole);
    Answer picture = Http(port, "GET", "/runs/" + id + ".png");
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.headers["content-type"], "image/png");
    EXPECT_EQ(picture.body.substr(1, 3), "PNG");
    EXPECT_EQ(Http(port, "GET", "/runs/" + id + ".png").body, picture.body);  // kept
    EXPECT_EQ(Http(port, "GET", "/runs/999.png").status, 404);
}

// A day's game counts on its day's board while the day lasts (and an hour after), on the board
// of all time always; a day not yet begun is refused.
TEST(Scoreboard, DaysGamesCountOnTheirDaysBoardWhileTheDayLasts)
{
    const int32_t today = Today(0), long_ago = Today(-5), coming = Today(2);
    BoardServer server(Scratch("days"), {});
    ASSERT_TRUE(server.Up());
    const int port = server.Port();
    const Answer now = Submit(port, "Today", RecordSession(today));
    ASSERT_EQ(now.status, 201) << now.body;
    // Past midnight of the test's own day, the server's "today" is yesterday's hour after.
    EXPECT_EQ(Field(now.body, "day"), DayText(today)) << now.body;
    EXPECT_EQ(Field(now.body, "rank"), "1");
    const Answer old = Submit(port, "Late", RecordSession(long_ago));
    ASSERT_EQ(old.status, 201) << old.body;
    EXPECT_EQ(Field(old.body, "day"), "null");
    const Answer early = Submit(port, "Early", RecordSession(coming));
    EXPECT_EQ(early.status, 422) << early.body;

    const Answer day = Http(port, "GET", "/api/boards/" + DayText(today));
    EXPECT_EQ(Count(day.body, "\"id\":"), 1) << day.body;
    EXPECT_NE(day.body.find("\"day\": \"" + DayText(today) + "\""), std::string::npos);
    EXPECT_EQ(Count(Http(port, "GET", "/api/boards/" + DayText(long_ago)).body, "\"id\":"), 0);
    EXPECT_EQ(Count(Http(port, "GET", "/api/boards/all").body, "\"id\":"), 2);
    Answer page = Http(port, "GET", "/");
    EXPECT_NE(page.body.find(">Today<"), std::string::npos);
}

// Refused, each with one line of JSON, and the board left as it was.
TEST(Scoreboard, RefusesWhatItCannotTrust)
{
    BoardServer server(Scratch("refusals"),
                       {"--max-body-kib", "64", "--submissions-per-minute", "1000"});
    ASSERT_TRUE(server.Up());
    const int port = server.Port();
    std::string damaged = Scripted();
    damaged[damaged.size() / 2] = '\xff';
    damaged[damaged.size() / 2 + 1] = '\xff';
    std::string otherRules = Scripted();
    otherRules.replace(otherRules.find("1.0.0"), 5, "9.9.9");
    // A session that ends at its first question: no game in it.
    const std::vector<uint8_t> header = platform::recording::Header("1.0.0", 1000);
    const std::string noGame =
        std::string(header.begin(), header.end()) + std::string("\x00\x07", 2);
    const struct
    {
        const char* what;
        std::string name, body;
        int status;
    } cases[] = {
        {"not a recording", "Ann", "hello", 400},
        {"empty", "Ann", "", 400},
        {"damaged", "Ann", damaged, 400},
        {"other rules", "Ann", otherRules, 400},
        {"no game", "Ann", noGame, 422},
        {"no name", "", Scripted(), 422},
        {"spaces only", "%20%20", Scripted(), 422},
        {"17 characters", "abcdefghijklmnopq", Scripted(), 422},
        {"a control character", "a%01b", Scripted(), 422},
        {"a NUL", "a%00b", Scripted(), 422},
        {"an invisible one", "a%E2%80%8Bb", Scripted(), 422},
        {"text turned around", "a%E2%80%AEb", Scripted(), 422},
        {"not UTF-8", "a%FFb", Scripted(), 422},
        {"too large", "Ann", std::string(65 * 1024, 'x'), 413},
    };
    for (const auto& c : cases) {
        const Answer a = Submit(port, c.name, c.body);
        EXPECT_EQ(a.status, c.status) << c.what << ": " << a.body;
        EXPECT_EQ(a.body.rfind("{\"error\":\"", 0), 0u) << c.what << ": " << a.body;
        EXPECT_EQ(Count(a.body, "\n"), 1) << c.what;
    }
    EXPECT_EQ(Http(port, "GET", "/api/runs").status, 405);
    EXPECT_EQ(Http(port, "DELETE", "/runs/1.lanepop").status, 405);
    EXPECT_EQ(Http(port, "GET", "/api/boards/2027-02-30").status, 404);
    for (const char* limit : {"0", "101", "abc", ""})
        EXPECT_EQ(Http(port, "GET", std::string("/api/boards/all?limit=") + limit).status, 400);
    EXPECT_EQ(Http(port, "GET", "/runs/../data/scores.sqlite").status, 404);
    EXPECT_EQ(Count(Http(port, "GET", "/api/boards/all").body, "\"id\":"), 0);

    // A name of 16 characters, trimmed, markup in it: taken, and shown as text.
    const Answer markup =
        Submit(port, "%20%3Cimg%20src%3Dx%3E%C3%A9%E4%B8%AD%F0%9F%98%80%20", Scripted());
    ASSERT_EQ(markup.status, 201) << markup.body;
    Answer page = Http(port, "GET", "/");
    EXPECT_EQ(page.body.find("<img src=x>"), std::string::npos);
    EXPECT_NE(page.body.find("&lt;img src=x&gt;é中😀<"), std::string::npos) << page.body;
    EXPECT_NE(page.headers["content-security-policy"].find("script-src 'self'"), std::string::npos);
    EXPECT_EQ(page.headers["content-security-policy"].find("unsafe-inline"), std::string::npos);
    // JSON keeps the name as it was given, for a page to show as text.
    EXPECT_NE(Http(port, "GET", "/api/boards/all").body.find("\"<img src=x>é中😀\""),
              std::string::npos);
}

// What a hostile client may send costs it a refusal and nothing more: the fuzzers' recordings,
// a recording cut anywhere or with bytes changed, headers too large, a method of no one's.
TEST(Scoreboard, HostileRequestsCostOnlyARefusal)
{
    BoardServer server(Scratch("hostile"), {"--submissions-per-minute", "100000"});
    ASSERT_TRUE(server.Up());
    const int port = server.Port();
    std::vector<std::string> bodies;
    for (const char* seed : {"seed-real-session.lanepop", "seed-short-session.lanepop"})
        bodies.push_back(FileBytes(std::string(LANEPOP_CORPUS) + "/" + seed));
    const std::string& good = Scripted();
    for (size_t cut = 1; cut < good.size(); cut += good.size() / 16)
        bodies.push_back(good.substr(0, cut));
    uint32_t random = 12345;
    for (int i = 0; i < 24; ++i) {
        std::string changed = good;
        for (int k = 0; k < 1 + i % 4; ++k) {
            random = random * 1103515245 + 12345;
            changed[(random >> 8) % changed.size()] = static_cast<char>(random >> 24);
        }
        bodies.push_back(changed);
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
        const Answer a = Http(port, "POST", "/api/runs?name=H" + std::to_string(i), bodies[i]);
        EXPECT_TRUE(a.status == 201 || a.status == 400 || a.status == 409 || a.status == 422)
            << i << ": " << a.status << " " << a.body;
    }
    const Answer huge =
        Http(port, "GET", "/api/boards/all", "", "X-Huge: " + std::string(64 * 1024, 'x') + "\r\n");
    EXPECT_TRUE(huge.status == 431 || huge.status == 0) << huge.status;
    EXPECT_GE(Http(port, "BREW", "/").status, 400);
    EXPECT_EQ(Http(port, "GET", "/api/boards/all").status, 200);
    EXPECT_EQ(server.Errors(), "");
}

// The command line: what it refuses (one line, status 2), a password among it, and its help.
TEST(Scoreboard, CommandLineRefusesWhatItCannotRunAndHelps)
{
    const std::string folder = Scratch("command-line");
    const struct
    {
        std::string args;
        int status;
        const char* says;
    } cases[] = {
        {"--database postgresql://scores:secret@127.0.0.1/board", 2, "takes no password"},
        {"--database 'postgresql://127.0.0.1/board?password=secret'", 2, "takes no password"},
        {"--data " + folder + " --database postgresql://127.0.0.1/board", 2, "give one of"},
        {"", 2, "give one of"},
        {"--data " + folder + " --verifiers 0", 2, "--verifiers takes a whole number"},
        {"--data " + folder + " --frobnicate", 2, "unknown option --frobnicate"},
        {"remove --data " + folder, 2, "remove takes the numbers"},
        {"remove 7 --data " + folder, 1, "there is no run 7"},
        {"--help", 0, "--submissions-per-minute N"},
    };
    for (const auto& c : cases) {
        const std::string command = std::string(LANEPOP_SCORES) + " " + c.args + " 2>&1";
        std::FILE* p = popen(command.c_str(), "r");
        std::string said;
        char chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, p)) > 0;) said.append(chunk, n);
        const int status = pclose(p);
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args << ": " << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << c.args << ": " << said;
        EXPECT_EQ(said.find("secret"), std::string::npos) << c.args;
        const int lines = Count(said, "\n");
        EXPECT_TRUE(c.status == 0 || lines == 1) << c.args << ": " << said;
    }
}

// After a change of the rules the game refuses the runs of the older ones: the board keeps
// them, and makes their pictures with the older game and shows them in its page where it is
// given them. The newer game here is a stand-in that refuses as the real one would.
TEST(Scoreboard, AfterARulesChangeOlderRunsKeepTheirGame)
{
    const std::string folder = Scratch("upgrade");
    {
        BoardServer before(folder, {});
        ASSERT_TRUE(before.Up());
        ASSERT_EQ(Http(before.Port(), "POST", "/api/runs?name=Old", Scripted()).status, 201);
    }
    const std::string newer = folder + "/newer.sh";
    std::ofstream(newer)
        << "#!/bin/sh\n"
           "echo 'lanepop: - was recorded by Lanepop 1.0.0; this is Lanepop 2.0.0' >&2\n"
           "exit 1\n";
    chmod(newer.c_str(), 0700);
    // Two pages, the one of the newer game and the older one, each with code of its own.
    for (const char* which : {"current", "older"}) {
        const std::string page = folder + "/" + which;
        mkdir(page.c_str(), 0700);
        std::ofstream(page + "/index.html") << "<!DOCTYPE html><title>" << which << "</title>";
        std::ofstream(page + "/policy.txt") << "default-src 'none'\n";
        std::ofstream(page + "/icon.png") << "png";
        std::ofstream(page + (which[0] == 'c' ? "/lanepop-00000000000000aa.wasm"
                                              : "/lanepop-00000000000000bb.wasm"))
            << which;
    }
    {
        BoardServer after(folder, {"--lanepop", newer});
        ASSERT_TRUE(after.Up());
        EXPECT_EQ(Http(after.Port(), "GET", "/runs/1.png").status, 500);
        EXPECT_TRUE(Http(after.Port(), "GET", "/runs/1.lanepop").body == Scripted());
        EXPECT_EQ(Count(Http(after.Port(), "GET", "/api/boards/all").body, "\"id\":"), 1);
        EXPECT_EQ(Http(after.Port(), "POST", "/api/runs?name=Again", Scripted()).status, 400);
    }
    BoardServer kept(
        folder, {"--lanepop", newer, "--older-game", std::string("1.0.0=") + LANEPOP_GAME, "--page",
                 folder + "/current", "--older-page", "1.0.0=" + folder + "/older"});
    ASSERT_TRUE(kept.Up());
    Answer picture = Http(kept.Port(), "GET", "/runs/1.png");
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.body.substr(1, 3), "PNG");
    EXPECT_NE(Http(kept.Port(), "GET", "/play?run=1&from=1").body.find("older"), std::string::npos);
    EXPECT_NE(Http(kept.Port(), "GET", "/play").body.find("current"), std::string::npos);
    EXPECT_NE(Http(kept.Port(), "GET", "/play?run=7").body.find("current"), std::string::npos);
    EXPECT_EQ(Http(kept.Port(), "GET", "/lanepop-00000000000000bb.wasm").body, "older");
    EXPECT_EQ(Http(kept.Port(), "GET", "/lanepop-00000000000000aa.wasm").body, "current");
}
