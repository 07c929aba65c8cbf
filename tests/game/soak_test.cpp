// Tests: a long stretch of play through the real program with random keys, checking after
// every frame the invariants that the rules promise.
#include <chrono>
#include <fstream>

#include "fixture.h"
#include "game.h"
#include "input/input.h"
#include "system.h"

using namespace platform;

namespace {

// AddressSanitizer holds freed memory in quarantine, so resident size says nothing there; it
// reports leaks itself instead.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasureResident = false;
#else
constexpr bool kMeasureResident = true;
#endif

long ResidentKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

void CheckInvariants(int frame, int& lastScore)
{
    for (int c = 0; c < kGridColumns; ++c) {
        for (int r = 0; r < kGridRows; ++r) {
            const int cell = grid[c][r];
            ASSERT_TRUE(cell >= 0 && cell <= 4) << "frame " << frame;
            if (cell) {
                ASSERT_TRUE(r >= kFirstLane && r <= kLastLane && c <= kRightEdge)
                    << "frame " << frame << " cell " << c << "," << r;
            }
        }
    }
    ASSERT_TRUE(pimX >= kZoneLeft && pimX <= kZoneRight && pimY >= kFirstLane && pimY <= kLastLane)
        << "frame " << frame;
    ASSERT_EQ(pimX * 4, static_cast<int>(pimX * 4)) << "frame " << frame;
    ASSERT_EQ(pimY * 4, static_cast<int>(pimY * 4)) << "frame " << frame;
    if (moveSteps == 0) {
        ASSERT_EQ(pimX, static_cast<int>(pimX));
    }
    if (shellFlying) {
        ASSERT_TRUE(shellX >= 0 && shellX <= kRightEdge && shellY == static_cast<int>(pimY))
            << "frame " << frame;
    }
    ASSERT_TRUE(shellColour >= 1 && shellColour <= 4);
    ASSERT_LT(effects.size(), 200u) << "frame " << frame;
    ASSERT_EQ(score % 100, 0);
    ASSERT_GE(score, lastScore) << "frame " << frame;
    lastScore = score;
}

}  // namespace

TEST(Soak, LongRandomPlayKeepsEveryInvariant)
{
    const auto start = std::chrono::steady_clock::now();
    const int maxFrames = 40000;
    uint32_t keys = 99;
    auto next = [&](int n) {
        keys = keys * 1664525u + 1013904223u;
        return static_cast<int>((keys >> 8) % static_cast<uint32_t>(n));
    };
    int frames = 0, games = 0, lastScore = 0;
    long residentAtStart = 0, residentAtEnd = 0;
    const int status = RunProgramWith(nullptr, [&] {
        ++frames;
        // Every fifth frame drawn only where it changed is checked against the whole frame.
        seam::CheckDamage(frames % 5 == 0);
        // 15 ms here and the loop's 1 ms sleep make one tick a frame, so the invariants are
        // checked after every tick, except in the frames after a stall, which run several.
        seam::AdvanceClock(next(40) == 0 ? 40 + next(600) : 15);
        const int32_t now = Millisecs();
        if (gameState == kTitle) {
            lastScore = 0;
            const bool done = frames >= maxFrames ||
                              std::chrono::steady_clock::now() - start > std::chrono::seconds(45);
            seam::ScriptPress(now, done ? kKeyEscape : kKeySpace);
            games += !done;
            return;
        }
        CheckInvariants(frames, lastScore);
        if (frames == 2000) residentAtStart = ResidentKb();
        residentAtEnd = ResidentKb();
        seam::ClearSoundLog();
        const int arrows[] = {kKeyLeft, kKeyUp, kKeyRight, kKeyDown};
        const int roll = next(100);
        if (roll < 8)
            seam::ScriptKey(now, arrows[roll % 4], true);
        else if (roll < 20)
            seam::ScriptKey(now, arrows[roll % 4], false);
        else if (roll < 30)
            seam::ScriptPress(now, kKeySpace);
        else if (roll == 30 && next(30) == 0)
            seam::ScriptPress(now, kKeyEscape);
        else if (roll == 31)
            seam::ScriptFocusLost(now);  // pauses the game
        else if (roll == 32)
            seam::ScriptFocusGained(now);
        else if (roll < 36)
            seam::ScriptPress(now, kKeyP);  // pauses or resumes
    });
    EXPECT_EQ(status, 0);
    EXPECT_GT(games, 1);
    EXPECT_EQ(seam::DamageMismatches(), 0) << "a frame drawn in part differs from it drawn whole";
    RecordProperty("frames", frames);
    std::printf("soak: %d frames, %d games\n", frames, games);
    if (kMeasureResident && residentAtStart > 0) {
        EXPECT_LT(residentAtEnd - residentAtStart, 8 * 1024) << "resident memory grew";
    }
}
