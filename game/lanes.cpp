// Lanepop: the lanes, where Scuttlers enter from both edges and are pushed toward the centre.
#include "canvas/canvas.h"
#include "game.h"
#include "system.h"

using namespace platform;

namespace {

constexpr int kEntryInterval = 100;  // counting ticks between entries
constexpr int kHoldFloor = 25;       // the timer waits here while the shell flies at the entry
constexpr int kWarningSoundAt = 5;

// Every cell of one side of the lane moves a column toward the centre, then a new Scuttler
// of a random colour appears at the edge.
void Enter(int lane, int side)
{
    if (side == 1) {
        for (int c = kZoneLeft; c >= 1; --c) grid[c][lane] = grid[c - 1][lane];
        grid[kLeftEdge][lane] = RuleRand(1, 4);
    } else if (side == -1) {
        for (int c = kZoneRight; c <= kRightEdge - 1; ++c) grid[c][lane] = grid[c + 1][lane];
        grid[kRightEdge][lane] = RuleRand(1, 4);
    }
}

}  // namespace

void UpdateLanes()
{
    if (rowTimer == 0) {
        Enter(nextLane, nextSide);
        rowTimer = kEntryInterval;
        const int lastLane = nextLane;
        do {
            nextLane = RuleRand(kFirstLane, kLastLane);
        } while (nextLane == lastLane);
        nextSide = RuleRand(1, 2) == 1 ? 1 : -1;
        return;
    }
    --rowTimer;
    // A shell flying at the entry edge of the next lane keeps the entry back until it turns.
    if (shellFlying == 1 && shellY == nextLane && shellDir == -nextSide && rowTimer < kHoldFloor) {
        ++rowTimer;
    }
    if (rowTimer == kWarningSoundAt) PlaySound(breakSound.get());
}

void DrawScuttlers()
{
    for (int c = 0; c < kGridColumns; ++c) {
        SetScale(c < 10 ? 1.0f : -1.0f, 1);  // the right half walks the other way
        for (int r = kFirstLane; r <= kLastLane; ++r) {
            if (grid[c][r] == 0) continue;
            // The side that takes the next entry glides in over the last four ticks.
            int offset = 0;
            if (rowTimer < 4 && r == nextLane &&
                ((c < 10 && nextSide == 1) || (c > 10 && nextSide == -1))) {
                offset = (4 - rowTimer) * 8 * nextSide;
            }
            const int frame = grid[c][r] * 3 + AnimFrame(Millisecs(), 100, 3);
            DrawImage(scuttlerImage.get(), static_cast<float>(c * kCellSize + 16 + offset),
                      static_cast<float>(r * kCellSize + 16), frame);
        }
    }
    SetScale(1, 1);

    // The entry warning: ten ticks lit, ten dark, lit for the last ten before the entry.
    if (rowTimer % 20 < 10) {
        SetColour(128, 0, 0);
        SetBlend(kBlendAdd);
        const float y = static_cast<float>(nextLane * kCellSize);
        if (nextSide == 1)
            FillRect(0, y, 32, 32);
        else
            FillRect(640, y, -32, 32);
        SetColour(255, 255, 255);
        SetBlend(kBlendAlpha);
    }
}
