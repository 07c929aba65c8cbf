// Tests: recording a session to a file and playing it back: the same frames, bit for bit; the
// watcher's keys; and files cut short, damaged or of another kind.
#include <gtest/gtest-spi.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "display/video.h"
#include "fixture.h"
#include "game.h"
#include "input/input.h"
#include "recording/recording.h"
#include "session.h"
#include "system.h"

using namespace platform;

TEST(Recording, APlayedBackSessionShowsEveryFrameBitForBit)
{
    const std::string path = TempPath("session.lanepop");
    Session session;
    const Outcome recorded =
        RunWith([&] { return Record(path); }, [&](int n) { session.Frame(n); });
    ASSERT_EQ(recorded.status, 0);
    ASSERT_EQ(session.games, 2);
    EXPECT_EQ(session.lost, 1) << "the first game is lost";
    EXPECT_GE(session.bestChain, 300) << "a throw popped two or more";
    EXPECT_GT(recorded.best, 0);

    const Outcome played = RunWith([&] { return Replay(path); }, [](int) {});
    EXPECT_EQ(played.status, 0);
    ASSERT_EQ(played.frames.size(), recorded.frames.size());
    for (size_t i = 0; i < played.frames.size(); ++i)
        ASSERT_EQ(played.frames[i], recorded.frames[i]) << "frame " << i + 1;
    EXPECT_EQ(played.lastScore, recorded.lastScore);
    EXPECT_EQ(played.best, recorded.best);
}
// "Save this session" in the middle: the copy plays up to the frame shown when it was saved,
// on the title, in play and in a pause (which asks nothing but keys that are not pressed), and
// the recording goes on undisturbed.
TEST(Recording, ASessionSavedMidwayPlaysToTheFrameShownThen)
{
    const std::string path = TempPath("whole.lanepop");
    Session session;
    struct Save
    {
        const char* what;
        std::string path;
        int frame = 0;
    };
    std::vector<Save> saves = {{"the title", TempPath("title.lanepop")},
                               {"a pause", TempPath("paused.lanepop")},
                               {"play", TempPath("play.lanepop")}};
    const Outcome recorded = RunWith([&] { return Record(path); },
                                     [&](int n) {
                                         session.Frame(n);
                                         const int g = session.inGame;
                                         Save* save = n == 6                           ? &saves[0]
                                                      : session.games == 1 && g == 130 ? &saves[1]
                                                      : session.games == 1 && g == 300 ? &saves[2]
                                                                                       : nullptr;
                                         if (!save) return;
                                         std::string error;
                                         EXPECT_TRUE(SaveSessionSoFar(save->path, &error)) << error;
                                         save->frame = n;
                                     });
    ASSERT_EQ(recorded.status, 0);
    for (const Save& save : saves) {
        ASSERT_GT(save.frame, 0) << save.what;
        const Outcome played = RunWith([&] { return Replay(save.path); }, [](int) {});
        EXPECT_EQ(played.status, 0) << save.what;
        ASSERT_EQ(played.frames.size(), static_cast<size_t>(save.frame)) << save.what;
        EXPECT_EQ(played.frames.back(), recorded.frames[save.frame - 1]) << save.what;
    }
    const Outcome whole = RunWith([&] { return Replay(path); }, [](int) {});
    EXPECT_EQ(whole.frames, recorded.frames);
    std::string error;
    EXPECT_FALSE(SaveSessionSoFar(TempPath("after.lanepop"), &error)) << "nothing records now";
}

namespace {

// A short session: a game of a second, abandoned, and Escape on the title.
struct ShortSession
{
    ScriptedPlayer player{28};
    int games = 0;
    void Frame(int n)
    {
        const int32_t now = seam::Clock();
        seam::AdvanceClock(n % 3 == 0 ? 16 : 17);
        if (gameState == kTitle && n % 4 == 0)
            seam::ScriptPress(now, games == 0 ? kKeySpace : kKeyEscape);
        if (gameState == kTitle) return;
        games = 1;
        if (n < 50) player.Act(now);
        if (n == 60) seam::ScriptPress(now, kKeyEscape);
    }
};

std::vector<uint8_t> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Records the short session once for the tests below; gives its frames.
const Outcome& ShortRecording(const std::string& path)
{
    static Outcome recorded;
    static std::vector<uint8_t> bytes;
    if (bytes.empty()) {
        const std::string made = TempPath("short.lanepop");
        ShortSession session;
        recorded = RunWith([&] { return Record(made); }, [&](int n) { session.Frame(n); });
        bytes = Bytes(made);
    }
    Write(path, bytes);
    return recorded;
}

// Magic, format, version, day (none), starting clock.
constexpr size_t kHeaderSize = 8 + 1 + 1 + 5 + 1 + 4;

}  // namespace

TEST(Recording, TheWatchersEscapeEndsAtOncePHoldsTheClockF11ChangesNothing)
{
    const std::string path = TempPath("watched.lanepop");
    const Outcome recorded = ShortRecording(path);
    ASSERT_EQ(recorded.status, 0);
    ASSERT_GT(recorded.frames.size(), 60u);

    // Also on a machine up for more than 24.9 days, whose clock is past the signed range.
    Outcome watched;
    for (const int32_t uptime : {1000, INT32_MIN + 1000}) {
        watched = RunWith(
            [&] {
                seam::SetClock(uptime);
                return Replay(path);
            },
            [&](int n) {
                if (n == 50) seam::ScriptPress(seam::Clock(), kKeyEscape);
            });
        EXPECT_EQ(watched.status, 0);
        EXPECT_LE(watched.frames.size(), 51u) << "Escape ends the replay at once, " << uptime;
        for (size_t i = 0; i < watched.frames.size(); ++i)
            EXPECT_EQ(watched.frames[i], recorded.frames[i]);
    }

    // Watched straight through, and again with a pause of two seconds and F11 twice on the way:
    // the same frames, two seconds later.
    int32_t plainEnd = 0, pausedEnd = 0;
    const Outcome plain =
        RunWith([&] { return Replay(path); }, [&](int) { plainEnd = seam::Clock(); });
    int switches = 0;
    bool fullScreen = true;
    watched = RunWith([&] { return Replay(path); },
                      [&](int n) {
                          switches += FullScreen() != fullScreen;
                          fullScreen = FullScreen();
                          pausedEnd = seam::Clock();
                          if (n == 30) {
                              seam::ScriptPress(seam::Clock(), kKeyP);
                              seam::ScriptPress(seam::Clock() + 2000, kKeyP);
                          }
                          if (n == 40 || n == 50) seam::ScriptPress(seam::Clock(), kKeyF11);
                      });
    EXPECT_EQ(watched.status, 0);
    EXPECT_EQ(watched.frames, recorded.frames);
    EXPECT_EQ(plain.frames, recorded.frames);
    EXPECT_EQ(switches, 2);
    EXPECT_NEAR(ClockDiff(pausedEnd, plainEnd), 2000, 20);
}

TEST(Recording, AReplayFallenBehindNeverHurriesThroughTheGamesEnd)
{
    const std::string path = TempPath("behind.lanepop");
    const Outcome recorded = ShortRecording(path);
    ASSERT_EQ(recorded.status, 0);

    // Played back with a stall in the middle of the game (a machine too slow for a while): the
    // clock at the last frame, and how long the game's last frame stood before the title's.
    struct Watched
    {
        Outcome run;
        int32_t end = 0, gameEnd = 0;
    };
    const auto watch = [&](int32_t stall) {
        Watched w;
        int32_t lastInGame = 0;
        w.run = RunWith([&] { return Replay(path); },
                        [&](int n) {
                            const int32_t now = seam::Clock();
                            if (gameState != kTitle) lastInGame = now;
                            if (gameState == kTitle && lastInGame != 0 && w.gameEnd == 0)
                                w.gameEnd = ClockDiff(now, lastInGame);
                            if (n == 30 && gameState == kPlaying) seam::AdvanceClock(stall);
                            w.end = now;
                        });
        return w;
    };
    const Watched plain = watch(0);
    ASSERT_GE(plain.gameEnd, 5000);
    // A short stall is made up, as any late frame is: the replay ends when it would have.
    // A long one is not: the rest of the session keeps its own pace, the game's end its five
    // seconds but for what is made up.
    const struct
    {
        int32_t stall, later;
    } cases[] = {{50, 0}, {400, 300}, {8000, 7900}};
    for (const auto& c : cases) {
        const Watched w = watch(c.stall);
        EXPECT_EQ(w.run.status, 0);
        EXPECT_EQ(w.run.frames, recorded.frames) << c.stall;
        // Within a frame: the stall falls where the next frame would have waited anyway.
        EXPECT_NEAR(ClockDiff(w.end, plain.end), c.later, 17) << c.stall;
        EXPECT_GE(w.gameEnd, plain.gameEnd - 100) << c.stall;
    }
}

TEST(Recording, AReplayWhoseClockStandsStillWaitsRatherThanSpins)
{
    // A file no session writes: 2^28 - 1 answers as expected before its first record. The
    // game's loop asks the clock and waits a millisecond until it moves; played back, the
    // recorded clock never moves, so each wait must sleep, not return at once.
    const std::string path = TempPath("still.lanepop");
    ShortRecording(path);
    std::vector<uint8_t> still = Bytes(path);
    still.resize(kHeaderSize);
    for (uint8_t b : {0xff, 0xff, 0xff, 0x7f, 0x04}) still.push_back(b);
    Write(path, still);
    seam::Reset();
    seam::UseHeadless();
    seam::UseManualClock(1000);
    ASSERT_TRUE(Replay(path));
    for (int i = 0; i < 1000; ++i) {
        Millisecs();
        Delay(1);
    }
    EXPECT_GE(ClockDiff(seam::Clock(), 1000), 999);
    seam::Reset();
}

TEST(Recording, AFileCutAnywherePlaysUpToItsEndOrIsRefused)
{
    const std::string full = TempPath("whole.lanepop"), path = TempPath("cut.lanepop");
    const Outcome recorded = ShortRecording(full);
    const std::vector<uint8_t> bytes = Bytes(full);
    size_t refused = 0, played = 0;
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        Write(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        std::string error;
        if (!ReplayFrom(path, "1.0.0", &error)) {
            // Only a header cut short is refused, and said so.
            EXPECT_LT(cut, kHeaderSize) << error;
            EXPECT_NE(error.find(cut < 8 ? "not a Lanepop recording" : "header is cut short"),
                      std::string::npos)
                << cut << ": " << error;
            ++refused;
            continue;
        }
        const Outcome run = RunWith([&] { return Replay(path); }, [](int) {});
        ASSERT_EQ(run.status, 0) << "cut at " << cut;
        ASSERT_LE(run.frames.size(), recorded.frames.size());
        for (size_t i = 0; i < run.frames.size(); ++i)
            ASSERT_EQ(run.frames[i], recorded.frames[i]) << "cut at " << cut << ", frame " << i;
        ++played;
    }
    EXPECT_EQ(refused, kHeaderSize);
    EXPECT_GT(played, 50u);
}

// A day's session says its day, and plays back for it; a recording of the format before days
// (1) still plays, as an ordinary session.
TEST(Recording, ADaysSessionKeepsItsDayAndOlderRecordingsHaveNone)
{
    const std::string path = TempPath("day.lanepop"), old = TempPath("format-1.lanepop");
    const Outcome recorded = RunWith(
        [&] {
            PlayForDay(20270102);
            return Record(path);
        },
        [](int n) {
            if (n == 3) seam::ScriptPress(seam::Clock(), kKeyEscape);
        });
    const Outcome replayed = RunWith(
        [&] {
            PlayForDay(20300101);  // a replay's day is the recording's, whatever else was asked
            if (!Replay(path)) return false;
            EXPECT_EQ(SessionDay(), 20270102);
            return true;
        },
        [](int) {});
    EXPECT_EQ(replayed.frames, recorded.frames);

    // An ordinary session as format 1 wrote it: no day in its header.
    const Outcome ordinary = ShortRecording(path);
    std::vector<uint8_t> bytes = Bytes(path);
    ASSERT_EQ(bytes[15], 0) << "an ordinary session's day";
    bytes[8] = 1;
    bytes.erase(bytes.begin() + 15);
    Write(old, bytes);
    const Outcome older = RunWith(
        [&] {
            if (!Replay(old)) return false;
            EXPECT_EQ(SessionDay(), 0);
            return true;
        },
        [](int) {});
    EXPECT_EQ(older.status, 0);
    EXPECT_EQ(older.frames, ordinary.frames);
}

// A recording that cannot be played runs nothing, rather than a title screen that waits for ever.
// (Runs side by side once shared their files: one replaced a recording between another's check
// and its playback, and that run showed its title for as long as it was let.)
TEST(Recording, ARunWhosePlaybackCannotStartRunsNothing)
{
    static const std::string path = TestFile("never-made.lanepop");
    static Outcome run;
    EXPECT_NONFATAL_FAILURE(run = RunWith([] { return Replay(path); }, [](int) {}), "cannot read");
    EXPECT_EQ(run.status, -1);
    EXPECT_TRUE(run.frames.empty());
}

TEST(Recording, FilesOfAnotherKindOrDamagedAreRefusedWithTheirLine)
{
    const std::string path = TempPath("bad.lanepop");
    ShortRecording(path);
    const std::vector<uint8_t> good = Bytes(path);
    const std::vector<uint8_t> header(good.begin(), good.begin() + kHeaderSize);
    const auto stream = [&](std::vector<uint8_t> records) {
        std::vector<uint8_t> b = header;
        b.insert(b.end(), records.begin(), records.end());
        return b;
    };
    const auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    const struct
    {
        std::vector<uint8_t> file;
        const char* error;
    } cases[] = {
        {with(0, {'X'}), "is not a Lanepop recording"},
        {with(8, {3}), "is a recording of format 3; this Lanepop plays formats 1 and 2"},
        {with(15, {0x96, 0x99, 0xd5, 0x09}), "at byte 15: a day that is none"},  // 20270230
        {with(10, {'0', '.', '9'}), "was recorded by Lanepop 0.9.0; this is Lanepop 1.0.0"},
        {stream({0, 1, 0xac, 0x02}), "at byte 20: a key the game does not have"},
        {stream({0, 0xfc, 0x80, 0x80, 0x80, 0x80, 0x08}), "at byte 20: the clock runs backwards"},
        {stream({0, 0x0f}), "at byte 20: an answer of no known kind"},
        {stream({0, 0x07, 0}), "at byte 22: more after the end of the session"},
        {stream(std::vector<uint8_t>(11, 0xff)), "at byte 20: a number too long to be one"},
        // Counts no session could produce: more unchanged answers in a row than two weeks of
        // a paused game asks, up to all that 32 bits hold.
        {stream({0x81, 0x80, 0x80, 0x80, 0x01, 0x04}),
         "at byte 20: more questions in a row than a session asks"},
        {stream({0xff, 0xff, 0xff, 0xff, 0x0f, 0x04}),
         "at byte 20: more questions in a row than a session asks"},
        // Larger than any recording: refused before a byte past the limit is kept; and a file
        // of another kind is refused by its header, before the rest is read.
        {stream(std::vector<uint8_t>(64u << 20, 0)),
         "is larger than any recording (64 MB, about three days of play)"},
        {std::vector<uint8_t>(65u << 20, 0), "is not a Lanepop recording"},
    };
    for (const auto& c : cases) {
        Write(path, c.file);
        std::string error;
        EXPECT_FALSE(ReplayFrom(path, "1.0.0", &error)) << c.error;
        EXPECT_EQ(error,
                  path + (std::string(c.error).rfind("at byte", 0) == 0 ? " is damaged " : " ") +
                      c.error);
    }
    // Well formed but not what this game asks: the first question is the clock, not a key.
    Write(path, stream({0, 1, kKeySpace}));
    ::testing::internal::CaptureStderr();
    const Outcome run = RunWith([&] { return Replay(path); }, [](int) {});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "lanepop: " + path + " does not fit this game at byte 20; the replay ends here\n");
    EXPECT_TRUE(run.frames.empty());
}

// Left out where no process can be forked for a death test (the browser build, under Node), and
// on Windows, whose console handler ends the process itself (below).
#if !defined(_WIN32) && GTEST_HAS_DEATH_TEST
#include <sys/wait.h>

namespace {
// Records a little, then is sent Ctrl+C and a polite kill at once.
[[noreturn]] void RecordThenTwoSignals(const std::string& path)
{
    seam::UseHeadless();
    seam::UseManualClock(1000);
    if (!Record(path)) std::exit(3);
    for (int i = 0; i < 100; ++i) {
        seam::AdvanceClock(16);
        Millisecs();
        KeyHit(kKeySpace);
    }
    sigset_t both;
    sigemptyset(&both);
    sigaddset(&both, SIGINT);
    sigaddset(&both, SIGTERM);
    sigprocmask(SIG_BLOCK, &both, nullptr);
    raise(SIGTERM);
    raise(SIGINT);
    sigprocmask(SIG_UNBLOCK, &both, nullptr);
    std::exit(4);
}
bool EndedBySignal(int status)
{
    return WIFSIGNALED(status) && (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGTERM);
}
}  // namespace

// The file is finished once, and plays. (On Windows the console's handler ends the process
// itself, holding the lock that finishing takes: a second event waits on it and never writes.)
TEST(Recording, TwoSignalsInARowLeaveAFileThatPlays)
{
    const std::string path = TempPath("signalled.lanepop");
    EXPECT_EXIT(RecordThenTwoSignals(path), EndedBySignal, "");
    std::string error;
    EXPECT_TRUE(ReplayFrom(path, "1.0.0", &error)) << error;
}
#endif
