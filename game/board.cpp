// Lanepop: the board behind everything: checkerboard, danger bars, central zone, logo and score.
#include <cmath>
#include <string>

#include "canvas/canvas.h"
#include "game.h"
#include "system.h"

using namespace platform;

namespace {

constexpr int kBoardColumns = 21;  // one column and two rows more than the screen shows
constexpr int kBoardRows = 17;
constexpr double kPi = 3.14159265358979323846;

bool IsLane(int row)
{
    return row >= kFirstLane && row <= kLastLane;
}

void DrawLaneDanger(int row)
{
    SetAlpha(0.5f);
    SetColour(DangerPulse(), 0, 0);
    const float y = static_cast<float>(row * kCellSize);
    if (grid[kZoneLeft - 1][row] != 0) FillRect(0, y, 224, 32);
    if (grid[kZoneRight + 1][row] != 0) FillRect(640, y, -224, 32);
    // The loss rule: a Scuttler pushed into the central zone ends the game after this frame.
    if (grid[kZoneLeft][row] != 0 || grid[kZoneRight][row] != 0) gameState = kLost;
    SetColour(255, 255, 255);
    SetAlpha(1);
}

void DrawScore()
{
    const std::string text = ZeroPadded(score);
    const float w = static_cast<float>(TextWidth(text));
    SetScale(3, 3);
    SetAlpha(0.5f);
    SetColour(0, 0, 0);
    DrawText(text, 330 - 1.5f * w, 406);
    SetAlpha(1);
    SetColour(128, 128, 0);
    DrawText(text, 320 - 1.5f * w, 396);
    SetScale(1, 1);
    SetColour(255, 255, 255);
}

}  // namespace

// 150 to 250 and back every 720 ms: the clock halved, taken as degrees. The angle is brought
// into 0 to 359 first: the sine of a whole number of turns plus 0 or 180 degrees must come out
// at 0 or a hair above, or the truncation gives 199 instead of 200.
int DangerPulse()
{
    const int degrees = ((Millisecs() / 2) % 360 + 360) % 360;
    return static_cast<int>(200.0 + 50.0 * std::sin(degrees * kPi / 180.0));
}

void DrawBoard()
{
    // The toggle flips every cell; with 21 cells a row, each row starts on the other colour.
    bool toggle = false;
    for (int row = 0; row < kBoardRows; ++row) {
        for (int col = 0; col < kBoardColumns; ++col) {
            SetAlpha(IsLane(row) ? 1.0f : 0.5f);
            toggle = !toggle;
            if (toggle)
                SetColour(128, 128, 128);
            else
                SetColour(0, 0, 128);
            const float x = static_cast<float>(col * kCellSize),
                        y = static_cast<float>(row * kCellSize);
            FillRect(x + 1, y + 1, 30, 30);
            if (toggle)
                SetColour(0, 0, 64);
            else
                SetColour(64, 64, 64);
            // The centre dots twinkle: now and then one shrinks for a frame.
            if (Rand(1, 60) < 59)
                FillRect(x + 14, y + 14, 4, 4);
            else
                FillRect(x + 15, y + 15, 2, 2);
        }
        if (IsLane(row)) DrawLaneDanger(row);
    }

    SetAlpha(0.5f);
    SetColour(0, 100, 0);
    FillRect(224, 128, 192, 224);

    SetScale(1, 1);
    SetAlpha(0.5f);
    SetColour(0, 0, 0);
    DrawImage(logoImage.get(), 330, 74, 0);
    SetAlpha(1);
    SetColour(255, 255, 255);
    DrawImage(logoImage.get(), 320, 64, 0);

    if (gameState < kTitle) DrawScore();
}
