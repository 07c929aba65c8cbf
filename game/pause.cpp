// Lanepop: pausing a game: with P (or the pad's Back), or by itself when the window loses the
// focus; the game stands still, dimmed, until P again.
#include <string>

#include "canvas/canvas.h"
#include "display/video.h"
#include "game.h"
#include "input/input.h"
#include "system.h"

using namespace platform;

namespace {

const std::string kPaused = "Paused";
const std::string kResume = "Press P To Resume";

// A text at the given whole scale, centred on the screen, its top at y, with a drop shadow
// `shadow` pixels right and down.
void DrawCentredWithShadow(const std::string& text, int scale, int y, int shadow)
{
    const float x = static_cast<float>(320 - TextWidth(text) * scale / 2);
    SetScale(static_cast<float>(scale), static_cast<float>(scale));
    SetColour(0, 0, 0);
    SetAlpha(0.5f);
    DrawText(text, x + static_cast<float>(shadow), static_cast<float>(y + shadow));
    SetColour(255, 255, 255);
    SetAlpha(1);
    DrawText(text, x, static_cast<float>(y));
    SetScale(1, 1);
}

// The game as it stood, dimmed, with what to do about it in the middle.
void DrawPausedFrame(const Image& still)
{
    SetScale(1, 1);
    SetAlpha(1);
    SetColour(255, 255, 255);
    DrawImage(&still, 320, 240, 0);
    SetColour(0, 0, 0);
    SetAlpha(0.5f);
    FillRect(0, 0, 640, 480);
    DrawCentredWithShadow(kPaused, 3, 188, 5);
    DrawCentredWithShadow(kResume, 2, 256, 4);
}

}  // namespace

bool PauseAsked()
{
    // Both are asked every time, so that neither is left over to pause again after resuming.
    const bool key = KeyHit(kKeyP) != 0;
    const bool focus = FocusLost() != 0;
    return key || focus;
}

bool RunPause()
{
    // The still is the frame the player last saw, drawn once more: drawing changes nothing
    // of the game but the twinkle of the board's dots.
    DrawPlayFrame();
    const auto still = CopyCanvas();
    ClearScreen();
    if (!still) return false;
    ShowingPause(true);
    for (;;) {
        DrawPausedFrame(*still);
        Present();
        ClearScreen();
        if (KeyHit(kKeyEscape) != 0) {
            // Abandoned as from play: the game-over pause shows the game itself.
            ShowingPause(false);
            DrawImage(still.get(), 320, 240, 0);
            Present();
            ClearScreen();
            return true;
        }
        if (KeyHit(kKeyP) != 0) break;
        FocusLost();  // losing the focus again changes nothing
    }
    ShowingPause(false);
    // Whatever was pressed meanwhile is used up, and the loop owes nothing for the time spent:
    // its clock starts afresh, so that the next frame runs one tick.
    FlushKeys();
    lastTickTime = ClockAdd(Millisecs(), -tickPeriod);
    return false;
}
