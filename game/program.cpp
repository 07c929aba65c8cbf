// Lanepop: start-up and the cycle of title screen, game and game-over pause.
#include "canvas/canvas.h"
#include "catalogue.h"
#include "display/video.h"
#include "game.h"
#include "input/input.h"
#include "recording/recording.h"
#include "system.h"

using namespace platform;

// Takes the program from start-up to exit. RunProgram resets the globals, opens the display, has
// LoadAssets fill the picture and sound globals, then alternates title screen and games until
// Escape is hit on the title.
void LoadAssets()
{
    SetAutoMidHandle(true);
    logoImage = LoadImage("logo2.png", kImageDefault);
    pimImage = LoadAnimImage("pim-sprite.png", 32, 32, 0, 6, kImageDefault);
    scuttlerImage = LoadAnimImage("scuttler-sprites.png", 32, 32, 0, 15, kImageMasked);
    shellImage = LoadAnimImage("shell-sprites.png", 32, 32, 0, 20, kImageMasked);
    popImage = LoadAnimImage("pop-sprite.png", 32, 32, 0, 3, kImageDefault);
    kickSound = LoadSound("lp_kick.wav", 0);
    stompSound = LoadSound("lp_stomp.wav", 0);
    bumpSound = LoadSound("lp_bump.wav", 0);
    breakSound = LoadSound("lp_breakblock.wav", 0);
    gameOverSound = LoadSound("lp_gameover.wav", 0);
}

int RunProgram()
{
    ResetGlobals();
    // Must follow ResetGlobals, which sets the day to 0.
    sessionDay = SessionDay();
    // Comes before LoadAssets, which asks for its files by name.
    RegisterEmbeddedAssets();
    Init();
    SetAppTitle("Lanepop");
    SeedRnd(Millisecs());
    // The one failure worth a word: without a display there is no game to show.
    if (!OpenDisplay(kCanvasWidth, kCanvasHeight)) {
        Shutdown();
        return 1;
    }
    HidePointer();
    SetBlend(kBlendAlpha);
    LoadAssets();
    ClearGrid();
    effects.clear();

    EnterTitle();
    for (;;) {
        if (KeyHit(kKeyEscape) != 0) break;
        DrawTitleFrame();
        Present();
        ClearScreen();
        if (KeyHit(kKeySpace) != 0) {
            // The order matters: EndGame reads the gameState and score that the loop left, and
            // EnterTitle follows once the best score is updated.
            StartGame();
            RunGameLoop();
            EndGame();
            EnterTitle();
        }
    }
    Shutdown();
    return 0;
}
