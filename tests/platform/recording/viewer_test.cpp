// Tests: watching a recording the viewer's way: pausing, going on and back 5 seconds, frame
// steps, the first and the last frame, speeds, and starting at a moment. Every frame a seek or a
// step lands on must be the frame that watching at the recording's pace shows at that moment.
#include <algorithm>
#include <vector>

#include "fixture.h"
#include "game.h"
#include "input/keys.h"
#include "recording/player.h"
#include "recording/recording.h"
#include "seam.h"
#include "session.h"

using namespace platform;

namespace {

// Where the watcher's keys take it from frame `at`, by the frames at pace alone: the arrows go 5
// seconds on or back from where the watcher is (the moment a seek went to, or the moment of the
// frame a step or a play reached) to the frame at that moment, the steps to the next or the
// previous frame, Home and End to the first and the last.
int Model(int at, const std::vector<int>& keys)
{
    const std::vector<PaceFrame>& pace = AtPace();
    const int last = static_cast<int>(pace.size()) - 1;
    int32_t position = pace[at].moment;
    for (int key : keys) {
        if (key == kKeyRight) position = std::min(position + 5000, pace[last].moment);
        if (key == kKeyLeft) position = std::max(0, position - 5000);
        if (key == kKeyRight || key == kKeyLeft) at = FrameAt(position);
        if (key == kKeyPeriod) at = std::min(last, at + 1);
        if (key == kKeyComma) at = std::max(0, at - 1);
        if (key == kKeyHome) at = 0;
        if (key == kKeyEnd) at = last;
        if (key != kKeyRight && key != kKeyLeft) position = pace[at].moment;
    }
    return at;
}

// A key of the watcher's, `after` milliseconds of the live clock from now.
void Press(int key, int32_t after = 0)
{
    seam::ScriptPress(seam::Clock() + after, key);
}

struct Watched
{
    int status = -1;
    int frame = -1;  // where the watcher stood at the end
    uint64_t hash = 0;
    bool wrongFrame = false;  // a frame shown that watching at pace would not show there
};

// Watches the recording; at the frame numbered `at` (counting every frame presented from 1,
// those passed over too) `act` presses the watcher's keys. A frame that is shown must be the
// frame at pace of its number. Ends where the watcher's Escape ends it.
Watched Watch(int at, const std::function<void()>& act, const std::function<void()>& before = {})
{
    Watched w;
    int shown = 0, presented = 0, lastFrame = -1;
    const Outcome run = RunWith(
        [&] {
            if (!Replay(Recorded())) return false;
            if (before) before();
            return true;
        },
        [&](int) {
            // From one frame to the next (not across a start over), the screen shows this frame
            // or, after a seek that landed on the one before and passed over this one, that one.
            const seam::ReplayPosition where = seam::WhereInReplay();
            const bool next = where.frame == lastFrame + 1 && where.frame > 0;
            if (next && seam::ShownCount() != shown && where.frame < int(AtPace().size())) {
                const uint64_t hash = FrameHash();
                w.wrongFrame |=
                    hash != AtPace()[where.frame].hash && hash != AtPace()[where.frame - 1].hash;
            }
            shown = seam::ShownCount();
            lastFrame = where.frame;
            if (++presented == at) act();
        });
    w.status = run.status;
    w.frame = seam::WhereInReplay().frame;
    w.hash = FrameHash();
    return w;
}

}  // namespace

struct Case
{
    const char* what;
    std::vector<int> keys;  // after the pause, 20 ms apart; then Escape
    int expected;
};

// Paused at the frame numbered `mid` (from 1), the frame `kAt` from 0, each case's keys lead to
// the frame expected, shown as watching at pace shows it.
constexpr int kMid = 400;
constexpr int kAt = kMid - 1;

void ExpectLandings(const std::vector<Case>& cases, const std::vector<int>& pauses = {kKeyP})
{
    const std::vector<PaceFrame>& pace = AtPace();
    for (const Case& c : cases) {
        for (const int pause : pauses) {
            const Watched w = Watch(kMid, [&] {
                int32_t after = 0;
                Press(pause);
                for (int key : c.keys) Press(key, after += 20);
                Press(kKeyEscape, after + 20);
            });
            EXPECT_EQ(w.status, 0) << c.what;
            EXPECT_EQ(w.frame, c.expected) << c.what;
            EXPECT_EQ(w.hash, pace[c.expected].hash) << c.what;
            EXPECT_FALSE(w.wrongFrame) << c.what;
        }
    }
}

TEST(Viewer, SeeksLandOnTheFrameWatchingShowsThen)
{
    const std::vector<PaceFrame>& pace = AtPace();
    ASSERT_GT(pace.size(), 1500u);
    const int32_t m = pace[kAt].moment;
    const std::vector<int> far(12, kKeyRight);
    ExpectLandings({{"5 s on", {kKeyRight}, FrameAt(m + 5000)},
                    {"5 s back", {kKeyLeft}, FrameAt(m - 5000)},
                    {"on and back",
                     {kKeyRight, kKeyLeft, kKeyLeft},
                     Model(kAt, {kKeyRight, kKeyLeft, kKeyLeft})},
                    {"far on", far, Model(kAt, far)}},
                   {kKeyP, kKeySpace});
}

TEST(Viewer, StepsGoAFrameOnOrBackFromWhereverTheViewerStands)
{
    const int32_t m = AtPace()[kAt].moment;
    ExpectLandings({{"next frames", {kKeyPeriod, kKeyPeriod}, kAt + 2},
                    {"previous frame", {kKeyComma}, kAt - 1},
                    {"5 s on, previous frame", {kKeyRight, kKeyComma}, FrameAt(m + 5000) - 1},
                    {"home", {kKeyHome}, 0},
                    {"home, then back", {kKeyHome, kKeyLeft, kKeyComma}, 0}});
}

// A frame in the middle of the game's own pause (P), which shows the still of the game taken as
// it began: its frames stand unchanged, all at one moment (a pause asks no clock).
int InTheGamesPause()
{
    const std::vector<PaceFrame>& pace = AtPace();
    for (int i = 0, same = 0; i + 1 < static_cast<int>(pace.size()); ++i) {
        same = pace[i + 1].hash == pace[i].hash && pace[i].gameState == kPlaying ? same + 1 : 0;
        if (same == 20) return i;
    }
    return -1;
}

TEST(Viewer, GoingBackIntoAPauseShowsItsStill)
{
    const int paused = InTheGamesPause();
    ASSERT_GT(paused, 0);
    const std::vector<PaceFrame>& pace = AtPace();
    // Stepped back into it from its last frame (the frame at its moment), and gone back 5 seconds
    // into it from later on.
    const int last = FrameAt(pace[paused].moment);
    for (const int key : {kKeyComma, kKeyLeft}) {
        const int32_t from = pace[paused].moment + (key == kKeyComma ? 0 : 5000);
        const Watched w = Watch(
            1,
            [&] {
                Press(kKeyP);
                Press(key, 20);
                Press(kKeyEscape, 40);
            },
            [&] { WatchFromMoment(from); });
        const int expected = key == kKeyComma ? last - 1 : last;
        EXPECT_EQ(w.frame, expected);
        EXPECT_EQ(w.hash, pace[expected].hash);
    }
}

// Where the program cannot start over in process (the page), a new run takes the watch on from
// where the run before it was going: a frame, drawn from it or from the start (the game's pause
// needs its still, copied before it), or a moment; standing there, at the speed it had.
TEST(Viewer, ANewRunTakesTheWatchOnToWhereTheLastWasGoing)
{
    using internal::Aim;
    const std::vector<PaceFrame>& pace = AtPace();
    const int paused = InTheGamesPause();
    ASSERT_GT(paused, 0);
    const int32_t m = pace[kAt].moment + 7;
    struct GoOn
    {
        Aim aim;
        int32_t moment;
        int frame, drawFrom, expected;
    };
    for (const GoOn& c :
         {GoOn{Aim::kFrame, 0, kAt - 1, kAt - 1, kAt - 1}, GoOn{Aim::kFrame, 0, paused, 0, paused},
          GoOn{Aim::kMoment, m, 0, 0, FrameAt(m)}, GoOn{Aim::kFrame, 0, 0, 0, 0}}) {
        RunWith(
            [&] {
                internal::GoOnWith(static_cast<int>(c.aim), c.moment, c.frame, true, 5, c.drawFrom);
                if (!Replay(Recorded())) return false;
                Press(kKeyEscape, 30);
                return true;
            },
            [](int) {});
        EXPECT_EQ(seam::WhereInReplay().frame, c.expected) << c.frame;
        EXPECT_EQ(FrameHash(), pace[c.expected].hash) << c.frame;
        EXPECT_EQ(internal::Playback().speed, 8);
    }
}

TEST(Viewer, TheLastFrameIsAsFarAsSeeksAndStepsGo)
{
    const int last = static_cast<int>(AtPace().size()) - 1;
    ExpectLandings({{"end", {kKeyEnd}, last},
                    {"end, then on", {kKeyEnd, kKeyRight, kKeyPeriod}, last},
                    {"end, then back", {kKeyEnd, kKeyLeft}, Model(kAt, {kKeyEnd, kKeyLeft})},
                    {"past the end", std::vector<int>(40, kKeyRight), last}});
}

TEST(Viewer, PlayingOnFromASeekShowsTheRecordingAtItsPace)
{
    const std::vector<PaceFrame>& pace = AtPace();
    // Going on and back while playing: every frame shown afterwards is the one at pace, and the
    // replay plays to its end by itself.
    for (int key : {kKeyRight, kKeyLeft}) {
        const Watched w = Watch(600, [&] { Press(key, 20); });
        EXPECT_EQ(w.status, 0);
        EXPECT_FALSE(w.wrongFrame);
        EXPECT_EQ(w.frame, static_cast<int>(pace.size()) - 1);
    }
    // Only playing on from the last frame ends the replay.
    const Watched atEnd = Watch(10, [] {
        Press(kKeyEnd);
        Press(kKeyP, 20);
    });
    EXPECT_EQ(atEnd.status, 0);
    EXPECT_EQ(atEnd.frame, static_cast<int>(pace.size()) - 1);
}

TEST(Viewer, StartsAtAMomentAndAtASpeed)
{
    const std::vector<PaceFrame>& pace = AtPace();
    const int32_t moment = pace[700].moment + 3;
    const Watched from = Watch(
        1,
        [] {
            Press(kKeyP);
            Press(kKeyEscape, 20);
        },
        [&] { WatchFromMoment(moment); });
    EXPECT_EQ(from.frame, FrameAt(moment));
    EXPECT_EQ(from.hash, pace[FrameAt(moment)].hash);
    // Past the end: the last frame, paused.
    const Watched past = Watch(
        1, [] { Press(kKeyEscape, 20); }, [&] { WatchFromMoment(pace.back().moment + 60000); });
    EXPECT_EQ(past.frame, static_cast<int>(pace.size()) - 1);

    EXPECT_FALSE(WatchAtSpeed(3));
    // The recording's time runs at the speed asked, against the live clock, and every frame
    // shown is the one at pace.
    for (const double speed : {0.25, 0.5, 2.0, 4.0, 16.0}) {
        int32_t firstLive = 0, firstMoment = 0, lastLive = 0, lastMoment = 0;
        int n = 0, shown = 0;
        bool wrong = false;
        RunWith([&] { return Replay(Recorded()) && WatchAtSpeed(speed); },
                [&](int) {
                    const seam::ReplayPosition where = seam::WhereInReplay();
                    if (++n == 60) firstLive = seam::Clock(), firstMoment = where.moment;
                    if (n > 60) lastLive = seam::Clock(), lastMoment = where.moment;
                    if (seam::ShownCount() != shown) wrong |= FrameHash() != pace[where.frame].hash;
                    shown = seam::ShownCount();
                    if (lastMoment - firstMoment > 20000) Press(kKeyEscape);
                });
        const double ratio = double(lastMoment - firstMoment) / (lastLive - firstLive);
        EXPECT_NEAR(ratio, speed, speed * 0.05) << speed;
        EXPECT_FALSE(wrong);
    }
}

TEST(Viewer, SpeedsStepUpAndDownAndStayWithinTheirRange)
{
    for (const auto& c : std::vector<std::pair<std::vector<int>, double>>{
             {{kKeyUp}, 2},
             {{kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp}, 16},
             {{kKeyDown}, 0.5},
             {{kKeyDown, kKeyDown, kKeyDown, kKeyDown}, 0.25},
             {{kKeyUp, kKeyDown, kKeyDown}, 0.5},
         }) {
        int32_t firstLive = 0, firstMoment = 0, lastLive = 0, lastMoment = 0;
        int n = 0;
        RunWith([] { return Replay(Recorded()); },
                [&](int) {
                    const seam::ReplayPosition where = seam::WhereInReplay();
                    if (++n == 30) {
                        int32_t after = 0;
                        for (int key : c.first) Press(key, after += 10);
                    }
                    if (n == 100) firstLive = seam::Clock(), firstMoment = where.moment;
                    if (n > 100) lastLive = seam::Clock(), lastMoment = where.moment;
                    if (lastMoment - firstMoment > 8000) Press(kKeyEscape);
                });
        const double ratio = double(lastMoment - firstMoment) / (lastLive - firstLive);
        EXPECT_NEAR(ratio, c.second, c.second * 0.05);
    }
}

// The sign shows over the picture on the screen for two seconds after each key of the
// watcher's, never in the frame presented; then the screen shows the frame alone again.
TEST(Viewer, TheSignShowsForTwoSecondsOverTheScreenNeverInTheFrame)
{
    const auto differs = [] {
        const uint32_t *screen = seam::OnScreen(), *frame = seam::LastPresented();
        int n = 0;
        for (int i = 0; i < 640 * 480; ++i) n += (screen[i] & 0xffffff) != (frame[i] & 0xffffff);
        return n;
    };
    const std::vector<PaceFrame>& pace = AtPace();
    int before = -1, during = -1, after = -1, at = 0;
    int n = 0;
    bool wrong = false;
    RunWith([] { return Replay(Recorded()); },
            [&](int) {
                const seam::ReplayPosition where = seam::WhereInReplay();
                if (++n == 300) {
                    before = differs();
                    Press(kKeyDown);
                    at = seam::Clock();
                }
                const int32_t since = seam::Clock() - at;
                if (n > 300 && since > 100 && since < 1900) during = std::max(during, differs());
                if (n > 300 && since > 2100) after = std::max(after, differs());
                wrong |= n > 300 && FrameHash() != pace[where.frame].hash;
                if (n > 300 && since > 3000) Press(kKeyEscape);
            });
    EXPECT_EQ(before, 0);
    EXPECT_GT(during, 500) << "the sign shows";
    EXPECT_EQ(after, 0) << "and is gone after two seconds";
    EXPECT_FALSE(wrong) << "the frames presented never hold it";
}
