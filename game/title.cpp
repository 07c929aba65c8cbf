// Lanepop: the title screen over the board, with the scores, the instructions and the prompt.
#include <string>

#include "canvas/canvas.h"
#include "game.h"
#include "recording/format.h"
#include "system.h"

using namespace platform;

namespace {

struct TextLine
{
    const char* text;
    int y;
};

const TextLine kInstructions[] = {
    {"Stop the Scuttlers reaching the central zone by thowing shells with", 180},
    {"your space bar. Move Pim with the cursor keys.", 190},
    {"You must hit the same colour Scuttler to remove them, hitting more", 220},
    {"than one in turn will increase your score more.", 230},
    {"If you hit a different colour Scuttler, your shell will switch with", 260},
    {"his, giving you another coloured shell to throw next time.", 270},
    {"The game ends when a Scuttler reaches the centre - have fun!", 300},
};

const char* const kPrompt = "Press Space To Play!";

// The prompt shows in the second half of every second; each use reads the clock afresh. The
// clock is taken as an unsigned count, so that the prompt still blinks once the uptime has
// passed the signed range.
bool PromptLit()
{
    return static_cast<uint32_t>(Millisecs()) % 1000 > 500;
}

// Draws a text at scale 2 centred on x = centre, its top at y.
void DrawCentred(const std::string& text, int centre, int y)
{
    DrawText(text, static_cast<float>(centre - TextWidth(text)), static_cast<float>(y));
}

}  // namespace

std::string ZeroPadded(int value)
{
    const std::string digits = std::to_string(value);
    const int zeros = 6 - static_cast<int>(digits.size());
    return zeros > 0 ? std::string("000000").substr(0, zeros) + digits : digits;
}

void EnterTitle()
{
    gameState = kTitle;
    effects.clear();
    ClearGrid();
}

void DrawTitleFrame()
{
    DrawBoard();
    const std::string lastLine = "Last Score: " + ZeroPadded(score);
    const std::string bestLine = "Best Score: " + ZeroPadded(bestScore);

    // The panel: two overlapping blue rectangles, then the whole screen darkened, panel too.
    SetColour(0, 0, 255);
    SetAlpha(0.75f);
    SetScale(1, 1);
    FillRect(40, 140, 560, 200);
    FillRect(45, 145, 550, 190);
    SetColour(0, 0, 0);
    SetAlpha(0.5f);
    FillRect(0, 0, 640, 480);

    // Drop shadows, 5 pixels right and down of the texts they belong to.
    SetScale(2, 2);
    DrawCentred(lastLine, 325, 365);
    DrawCentred(bestLine, 325, 395);
    if (PromptLit()) DrawCentred(kPrompt, 325, 435);

    SetColour(128, 128, 0);
    SetAlpha(1);
    DrawCentred(lastLine, 320, 360);
    DrawCentred(bestLine, 320, 390);
    SetColour(255, 255, 255);
    if (PromptLit()) DrawCentred(kPrompt, 320, 430);

    SetScale(1, 1);
    DrawText("Instructions:-", 50, 150);
    SetColour(0, 255, 255);
    for (const TextLine& line : kInstructions) DrawText(line.text, 50, static_cast<float>(line.y));
    if (sessionDay) {
        const std::string line = "Today's game: " + recording::DayText(sessionDay);
        SetColour(255, 255, 255);
        DrawText(line, static_cast<float>(320 - TextWidth(line) / 2), 318);
    }
}
