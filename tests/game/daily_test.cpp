// Tests: today's game: the same Scuttlers for every player of the day, its line on the title,
// its day kept by the recording and said by --verify, and where its session is recorded.
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "command_line.h"
#include "fixture.h"
#include "game.h"
#include "input/keys.h"
#include "recording/format.h"
#include "recording/recording.h"
#include "session.h"
#include "system.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

using DailyTest = GameTest;

// A game of `day` (0: an ordinary one), on a machine whose shared generator was seeded with
// `seed` and draws `noise` integers between ticks (the board's twinkle, as many as the frames it
// shows), after a game that left `lastLane`: the first shell's colour, then each of the first
// `count` entries' lane, side and colour.
std::vector<int> Entries(int32_t day, int32_t seed, int noise, int lastLane, int count)
{
    ResetGlobals();
    sessionDay = day;
    SeedRnd(seed);
    nextLane = lastLane;
    StartGame();
    std::vector<int> seen{shellColour};
    while (seen.size() < 1 + 3 * static_cast<size_t>(count)) {
        for (int i = 0; i < noise; ++i) Rand(1, 60);
        const bool entering = rowTimer == 0 && nextSide != 0;
        const int lane = nextLane, side = nextSide;
        UpdateLanes();
        if (!entering) continue;
        seen.insert(seen.end(), {lane, side, grid[side == 1 ? kLeftEdge : kRightEdge][lane]});
        ClearGrid();
    }
    return seen;
}

}  // namespace

TEST_F(DailyTest, EveryGameOfTheDayMeetsTheSameScuttlersWhateverElseDraws)
{
    const std::vector<int> day = Entries(20270102, 1, 0, 0, 40);
    EXPECT_EQ(Entries(20270102, 987654, 357, 6, 40), day)
        << "another machine: another seed, another frame rate, a game before";
    EXPECT_NE(Entries(20270103, 1, 0, 0, 40), day) << "the next day";
    // The day's rules never draw from the shared generator: it keeps the twinkle's draws only.
    seam::RecordRandomDraws(true);
    Entries(20270102, 1, 2, 0, 5);
    for (const seam::RandomDraw& d : seam::RandomDraws()) EXPECT_TRUE(d.a == 1 && d.b == 60);
    seam::RecordRandomDraws(false);
    // An ordinary game draws them from the shared one, as ever: its seed decides them.
    EXPECT_NE(Entries(0, 1, 0, 0, 40), Entries(0, 2, 0, 0, 40));
}

TEST_F(DailyTest, TheTitleSaysWhichDaysGameItIsInALineOfItsOwn)
{
    const auto draw = [](int32_t day) {
        sessionDay = day;
        SeedRnd(5);  // the same twinkle both times
        Fill(0, 0, 0);
        DrawTitleFrame();
        std::vector<Rgb> pixels;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) pixels.push_back(CanvasAt(x, y));
        return pixels;
    };
    const std::vector<Rgb> ordinary = draw(0), daily = draw(20270102);
    // "Today's game: 2027-01-02", 24 characters of 8 pixels centred on the panel, 16 high.
    int changed = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (ordinary[y * 640 + x] == daily[y * 640 + x]) continue;
            ++changed;
            EXPECT_TRUE(x >= 224 && x < 416 && y >= 318 && y < 334) << x << ", " << y;
        }
    }
    EXPECT_GT(changed, 200);
    EXPECT_EQ(recording::DayText(20270102), "2027-01-02");
}

// --verify says the day a session was played for, which stays the one it began on past midnight.
TEST(Daily, VerifySaysTheDayTheSessionWasPlayedFor)
{
    const std::string path = TempPath("daily.lanepop");
    RunWith(
        [&] {
            seam::SetToday(20270102);
            PlayForDay(TodayUtc());
            return Record(path);
        },
        [](int n) {
            if (n == 2) seam::SetToday(20270103);  // midnight
            if (n == 3) seam::ScriptPress(seam::Clock(), kKeySpace);
            if (n == 60) seam::ScriptPress(seam::Clock(), kKeyEscape);
            if (n == 70) seam::ScriptPress(seam::Clock(), kKeyEscape);
            EXPECT_EQ(sessionDay, 20270102);
        });
    const Verified verified = Verify(path);
    EXPECT_EQ(verified.status, 0);
    EXPECT_EQ(verified.out.rfind("{\"version\": \"1.0.0\", \"daily\": \"2027-01-02\", ", 0), 0u)
        << verified.out;
    EXPECT_NE(verified.out.find("\"end\": \"abandoned\""), std::string::npos) << verified.out;
}

// --daily records the session without asking, into the player's data folder (made if missing),
// or where --record says; a folder that cannot be made leaves the game played, unrecorded, with
// one line and the status of a recording that failed.
TEST(Daily, TodaysSessionIsRecordedIntoThePlayersFolderOrPlayedUnrecorded)
{
#ifdef _WIN32
    const char* const kDataHome = "LOCALAPPDATA";
    const std::string kOurs = "Lanepop";
#else
    const char* const kDataHome = "XDG_DATA_HOME";
    const std::string kOurs = "lanepop";
#endif
    const std::string data = TestFile("data"), blocked = TestFile("not-a-folder");
    std::fclose(std::fopen(blocked.c_str(), "w"));
    const std::string before = SDL_getenv(kDataHome) ? SDL_getenv(kDataHome) : "";
    const auto run = [](std::vector<std::string> args, std::string* err) {
        bool played = false;
        RunCommandLine(
            args, [](const std::string&) { return true; },
            [err](const std::string& text) {
                *err += text;
                return true;
            },
            [&] {
                played = true;
                return 0;
            });
        return played;
    };
    const auto day = [](const fs::path& file) {
        std::vector<uint8_t> bytes(recording::kLongestHeader);
        std::FILE* f = std::fopen(file.u8string().c_str(), "rb");
        bytes.resize(f ? std::fread(bytes.data(), 1, bytes.size(), f) : 0);
        if (f) std::fclose(f);
        int32_t played = -1;
        std::string error;
        recording::CheckHeader(bytes, file.u8string(), "1.0.0", &error, &played);
        return played;
    };

    std::string err;
#ifdef __EMSCRIPTEN__
    // A page keeps nothing of its own: without a file named (the page always names one), a
    // day's session plays unrecorded.
    seam::Reset();
    EXPECT_TRUE(run({"--daily"}, &err));
    EXPECT_EQ(err,
              "lanepop: no folder is set for the player's data; the game plays on unrecorded\n");
    EXPECT_TRUE(internal::RecordingFailed());
    seam::Reset();
    return;
#endif
    seam::Reset();
    seam::SetToday(20270102);
    SDL_setenv(kDataHome, data.c_str(), 1);
    EXPECT_TRUE(run({"--daily", "--window"}, &err));
    EXPECT_EQ(err, "");
    EXPECT_FALSE(internal::RecordingFailed());
    std::vector<fs::path> made;
    for (const auto& entry : fs::directory_iterator(fs::u8path(data) / kOurs))
        made.push_back(entry.path());
    ASSERT_EQ(made.size(), 1u);
    const std::string name = made[0].filename().u8string();
    EXPECT_EQ(name.rfind("daily-2027-01-02-", 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string("daily-2027-01-02-HHMMSS.lanepop").size()) << name;
    seam::Reset();  // closes the recording
    EXPECT_EQ(day(made[0]), 20270102);
    // Another at once, in the same second or the next: a name of its own.
    seam::SetToday(20270102);
    EXPECT_TRUE(run({"--daily"}, &err));
    EXPECT_FALSE(internal::RecordingFailed());
    seam::Reset();
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::u8path(data) / kOurs), {}), 2);

    // --record chooses the file; the day goes into it all the same.
    const std::string chosen = TempPath("chosen.lanepop");
    seam::SetToday(20270102);
    EXPECT_TRUE(run({"--daily", "--record", chosen}, &err));
    seam::Reset();
    EXPECT_EQ(day(fs::u8path(chosen)), 20270102);

    seam::SetToday(20270102);
    SDL_setenv(kDataHome, (blocked + "/under").c_str(), 1);
    err.clear();
    EXPECT_TRUE(run({"--daily"}, &err)) << "played all the same";
    EXPECT_EQ(err.rfind("lanepop: cannot make ", 0), 0u) << err;
    EXPECT_NE(err.find("; the game plays on unrecorded\n"), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line";
    EXPECT_TRUE(internal::RecordingFailed()) << "the status of a recording that failed";
    seam::Reset();
    SDL_setenv(kDataHome, before.c_str(), 1);
}
