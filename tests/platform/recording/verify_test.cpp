// Tests: a recording scored by playing it through (--verify) and a frame of it written as a
// picture (--still): the scores and ends that the game itself had, the frame that watching shows
// at that moment, and refusals.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "fixture.h"
#include "game.h"
#include "recording/format.h"
#include "recording/recording.h"
#include "seam.h"
#include "session.h"

using namespace platform;

namespace {

// How each game of the frames at pace went, as --verify would say it.
std::string GamesAtPace(const std::vector<PaceFrame>& frames, int best)
{
    std::string games;
    // Starting from kTitle means a recording whose first frame is already in play still gets a
    // start: that frame's moment. Later starts are the first frame after a title frame.
    int start = 0, state = kTitle;
    for (size_t i = 0; i < frames.size(); ++i) {
        const PaceFrame& f = frames[i];
        if (state == kTitle && f.gameState != kTitle) start = f.moment;
        // A game ends on its last frame off the title, so the frames shown after a loss still
        // belong to it. With title, playing, lost, lost, title at 0, 20, 40, 60, 80 ms, the game
        // starts at 20 and ends at 60, reported once.
        const bool ends =
            f.gameState != kTitle && (i + 1 == frames.size() || frames[i + 1].gameState == kTitle);
        if (ends) {
            // Running out of frames is tested first: a recording that stops on a kLost frame
            // counts as unfinished, not lost.
            const char* end = i + 1 == frames.size() ? "unfinished"
                              : f.gameState == kLost ? "lost"
                                                     : "abandoned";
            // This is compared as text, so spacing and key order have to match the printed line
            // exactly.
            games += std::string(games.empty() ? "" : ", ") +
                     "{\"score\": " + std::to_string(f.score) + ", \"end\": \"" + end +
                     "\", \"start_ms\": " + std::to_string(start) +
                     ", \"end_ms\": " + std::to_string(f.moment) + "}";
        }
        state = f.gameState;
    }
    // The closing brace has no partner here because this is only the tail of the printed object,
    // from "games" to the newline.
    return "\"games\": [" + games + "], \"best\": " + std::to_string(best) + "}\n";
}

}  // namespace

TEST(Verify, ScoresEachGameAsTheGameItselfEndedIt)
{
    const std::vector<PaceFrame>& pace = AtPace();
    int best = 0;
    for (const PaceFrame& f : pace) best = std::max(best, f.score);
    const Verified v = Verify(Recorded());
    EXPECT_EQ(v.status, 0);
    // The head stops where the session's value begins; that value is not compared in this test.
    const std::string head = "{\"version\": \"1.0.0\", \"daily\": null, \"session\": \"";
    ASSERT_EQ(v.out.rfind(head, 0), 0u) << v.out;
    const std::string lengthKey = "\"length_ms\": ";
    ASSERT_NE(v.out.find(lengthKey), std::string::npos) << v.out;
    // stoi stops at the first character that is no digit, so whatever follows the number does no
    // harm.
    const int length = std::stoi(v.out.substr(v.out.find(lengthKey) + lengthKey.size()));
    // The recording may run on a little after its last frame, but by less than 100 ms.
    EXPECT_GE(length, pace.back().moment);
    EXPECT_LT(length, pace.back().moment + 100);
    const std::string games = GamesAtPace(pace, best);
    // These two check the recording itself: without both a lost and an abandoned game in it, the
    // comparison below would prove less.
    EXPECT_NE(games.find("\"end\": \"lost\""), std::string::npos);
    EXPECT_NE(games.find("\"end\": \"abandoned\""), std::string::npos);
    EXPECT_EQ(v.out.substr(v.out.find("\"games\"")), games);
}

TEST(Verify, ASessionCutShortInAGameLeavesItUnfinished)
{
    // Saved in the middle of the first game, and again with no game begun.
    std::vector<std::pair<std::string, int>> saves = {{TempPath("in-play.lanepop"), 0},
                                                      {TempPath("title.lanepop"), 0}};
    const std::string wholePath = TempPath("whole.lanepop");
    Session session;
    RunWith([&] { return Record(wholePath); },
            [&](int n) {
                session.Frame(n);
                std::string error;
                // Both saves are taken from inside the frame callback, while the session is still
                // being recorded.
                if (n == 5) {
                    EXPECT_TRUE(SaveSessionSoFar(saves[1].first, &error)) << error;
                }
                // The score doubles as the mark that this save is done: it is at least 200 once
                // stored, so later frames do not save again.
                if (session.games == 1 && score >= 200 && saves[0].second == 0) {
                    EXPECT_TRUE(SaveSessionSoFar(saves[0].first, &error)) << error;
                    saves[0].second = score;
                }
            });
    // Shows that the save in play did happen, before its file is read.
    ASSERT_GT(saves[0].second, 0);
    const Verified inPlay = Verify(saves[0].first);
    EXPECT_EQ(inPlay.status, 0);
    // The opening bracket pins this to the first game in the list; the text stops before the
    // times, which are not compared.
    const std::string unfinished =
        "[{\"score\": " + std::to_string(saves[0].second) + ", \"end\": \"unfinished\"";
    EXPECT_NE(inPlay.out.find(unfinished), std::string::npos) << inPlay.out;
    const Verified none = Verify(saves[1].first);
    EXPECT_EQ(none.status, 0);
    EXPECT_NE(none.out.find("\"games\": [], \"best\": 0}\n"), std::string::npos) << none.out;

    // The saves and the whole session name one session, and agree on every byte before the
    // earlier save's answers end.
    const Verified whole = Verify(wholePath);
    EXPECT_EQ(Field(inPlay.out, "session"), Field(whole.out, "session"));
    EXPECT_EQ(Field(none.out, "session"), Field(whole.out, "session"));
    const size_t end = std::stoul(Field(inPlay.out, "answers_end"));
    // Strictly less, because the whole session went on recording after the save.
    EXPECT_LT(end, std::stoul(Field(whole.out, "answers_end")));
    EXPECT_TRUE(FileBytes(saves[0].first).substr(0, end) == FileBytes(wholePath).substr(0, end));
}

TEST(Verify, WhatReplayRefusesOrWhatStopsFittingSaysNothingOnStandardOutput)
{
    // A record the game's first question (the clock) does not fit: a key held.
    std::vector<uint8_t> bytes = recording::Header("1.0.0", 1000);
    bytes.insert(bytes.end(), {0x00, 0x01, 99});
    const std::string unfit = TempPath("unfit.lanepop");
    std::FILE* f = std::fopen(unfit.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    const Verified v = Verify(unfit);
    EXPECT_EQ(v.status, 1);
    EXPECT_EQ(v.out, "");

    const std::string missing = TempPath("missing.lanepop");
    const std::string recorded = Recorded();  // a run of its own, before this test's
    // Runs one command line and gives back its status, gathering error text in err. The last
    // callback returns 7, so a status of 7 shows that the arguments were accepted and the run
    // handed on to it.
    const auto run = [](const std::vector<std::string>& args, std::string* err) {
        // Each capture has to be closed by GetCapturedStdout before the next opens, as gtest holds
        // only one at a time.
        testing::internal::CaptureStdout();
        const int status = RunCommandLine(
            args, [](const std::string&) { return true; },
            [err](const std::string& text) {
                *err += text;
                return true;
            },
            [] { return 7; });
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        return status;
    };
    // Most cases name a missing file on purpose: status 2 there shows that the arguments are
    // refused before the file is read, while status 1 means they passed and the reading failed. So
    // "end" is accepted as a moment, and "soon" is not.
    const struct
    {
        std::vector<std::string> args;
        int status;
        const char* err;
    } cases[] = {
        {{"--verify", missing}, 1, "lanepop: cannot read "},
        {{"--verify", missing, "--window"}, 2, "lanepop: --verify FILE takes nothing else"},
        {{"--verify"}, 2, "lanepop: --verify FILE takes nothing else"},
        {{"--window", "--verify", missing}, 2, "lanepop: --verify goes alone"},
        {{"--still", missing, "2", "x.png", "y"}, 2, "lanepop: --still FILE MOMENT OUT.png"},
        {{"--still", missing, "soon", "x.png"}, 2, "lanepop: 'soon' is no moment"},
        {{"--still", missing, "-1", "x.png"}, 2, "lanepop: '-1' is no moment"},
        {{"--still", missing, "end", "x.png"}, 1, "lanepop: cannot read "},
        {{"--speed", "2"}, 2, "lanepop: --speed and --from go with a recording"},
        {{"--from", "2"}, 2, "lanepop: --speed and --from go with a recording"},
        {{recorded, "--speed", "3"}, 2, "lanepop: '3' is no speed"},
        {{recorded, "--speed", "fast"}, 2, "lanepop: 'fast' is no speed"},
        {{recorded, "--from", "a"}, 2, "lanepop: 'a' is no number of seconds"},
        {{recorded, "--speed", "0.25", "--from", "12.5"}, 7, ""},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_EQ(run(c.args, &err), c.status) << c.args[0] << " " << err;
        // Only the beginning has to match, which leaves the path or reason after it free.
        EXPECT_EQ(err.rfind(c.err, 0), 0u) << err;
        seam::Reset();
    }
}

namespace {

// The hash of the picture in the PNG at `path`, as FrameHash takes it; 0 when unreadable.
uint64_t PictureHash(const std::string& path, int* width, int* height)
{
    // libpng's simplified interface needs the struct zeroed and its version set before any call.
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return 0;
    // Blue first in memory makes each pixel 0xAARRGGBB on a little-endian machine, so the mask
    // below drops just the alpha.
    img.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> pixels(static_cast<size_t>(img.width) * img.height);
    // A row stride of 0 means rows packed without gaps, which fits the buffer of width times
    // height. On failure the sizes stay as the caller set them.
    if (!png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr)) return 0;
    *width = static_cast<int>(img.width);
    *height = static_cast<int>(img.height);
    // The start value, the multiplier and the order of pixels all have to agree with FrameHash, or
    // no picture would match.
    uint64_t h = 1469598103934665603ull;
    for (uint32_t p : pixels) h = (h ^ (p & 0xffffff)) * 1099511628211ull;
    return h;
}

}  // namespace

TEST(Still, IsTheFrameWatchingShowsAtThatMomentAndNeverOverwrites)
{
    const std::vector<PaceFrame>& pace = AtPace();
    // Takes the first lost frame's moment plus 2,500 ms.
    const int32_t inThePause = [&] {  // the game-over pause of the first game
        for (const PaceFrame& f : pace)
            if (f.gameState == kLost) return f.moment + 2500;
        return 0;
    }();
    // Covers the start, a frame's exact moment, one 5 ms past a frame, the pause, the last frame
    // and the largest moment; FrameAt says which frame each should show.
    for (const int32_t moment :
         {0, pace[10].moment, pace[700].moment + 5, inThePause, pace.back().moment, kLastMoment}) {
        // The name is the same in each round and an existing file is refused, so TempPath has to
        // give a path with no file on it.
        const std::string out = TempPath("still.png");
        int status = 0;
        const Outcome run = RunWith(
            [&] {
                std::string error;
                const bool ok = StillFrom(Recorded(), "1.0.0", moment, out, &error, &status);
                EXPECT_TRUE(ok) << error;
                return ok;
            },
            [](int) {});
        EXPECT_EQ(run.status, 0) << moment;
        int width = 0, height = 0;
        EXPECT_EQ(PictureHash(out, &width, &height), pace[FrameAt(moment)].hash) << moment;
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 480);
    }
    const std::string existing = TempPath("existing.png");
    // Opening for writing and closing at once leaves an empty file, which is enough to be refused.
    std::fclose(std::fopen(existing.c_str(), "w"));
    std::string error;
    int status = 0;
    EXPECT_FALSE(StillFrom(Recorded(), "1.0.0", 0, existing, &error, &status));
    EXPECT_EQ(status, 2);
    EXPECT_EQ(error, existing + " exists already; a still never overwrites a file");
    seam::Reset();
}
