// Lanepop: the game's global state and the routines that make up its rules and screens.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "canvas/image.h"
#include "effects.h"
#include "sound/sound.h"
#include "system.h"

// Board geometry, in cells of 32 x 32 pixels.
constexpr int kCellSize = 32;
constexpr int kGridColumns = 21;
constexpr int kGridRows = 15;
constexpr int kFirstLane = 4;  // the seven lanes are rows 4 to 10
constexpr int kLastLane = 10;
constexpr int kZoneLeft = 7;  // the central zone is columns 7 to 12 of the lanes
constexpr int kZoneRight = 12;
constexpr int kLeftEdge = 0;  // Scuttlers enter at these columns
constexpr int kRightEdge = 19;

// gameState values.
constexpr int kPlaying = 0;
constexpr int kLost = 1;
constexpr int kTitle = 2;

// Screens and the fixed-step clock.
extern int gameState;
extern int score;
extern int bestScore;
extern int tickRate;
extern int tickPeriod;
extern int lastTickTime;
extern int elapsed;
extern int ticksDue;

// The board: grid[column][row], 0 empty, 1 to 4 a Scuttler of that colour.
extern int grid[kGridColumns][kGridRows];
extern int rowTimer;
extern int nextLane;
extern int nextSide;

// Pim and his shell.
extern float pimX;
extern float pimY;
extern int pimFacing;
extern int moveSteps;
extern int moveDX;
extern int moveDY;
extern int shellColour;
extern int shellFlying;
extern int shellX;
extern int shellY;
extern int shellDir;
extern int chainValue;

// A day's game: the day the session is played for (YYYYMMDD, from the platform at start-up; 0
// for an ordinary session), and the generator of its play rules, seeded from the day as each
// game starts, so that every player of the day meets the same Scuttlers in the same order. The
// board's twinkle keeps drawing from the shared generator.
extern int32_t sessionDay;
extern platform::Generator dayRules;
// A random integer for the play rules (the entries' colours, lanes and sides, the first shell):
// from dayRules in a day's game, from the shared generator otherwise.
int RuleRand(int a, int b);

// The live effect objects, oldest first.
extern std::vector<std::unique_ptr<TParticle>> effects;

// Pictures and sounds, loaded once at start-up.
extern std::unique_ptr<platform::Image> logoImage, pimImage, scuttlerImage, shellImage, popImage;
extern std::unique_ptr<platform::Sound> kickSound, stompSound, bumpSound, breakSound, gameOverSound;

// Sets every global back to its value at program start (the program cycle does this first).
void ResetGlobals();

// The whole program: start-up, then title, game and pause in a cycle. Returns the exit status:
// 0 when Escape is hit on the title screen, 1 when no display can be opened.
int RunProgram();

// Start-up's loads of the five pictures and five sounds into their globals.
void LoadAssets();

// Title screen (title.cpp).
void EnterTitle();
void DrawTitleFrame();
std::string ZeroPadded(int value);  // at least six digits, zeros in front

// A game from start to game-over pause (loop.cpp).
void StartGame();
void RunGameLoop();
void RunFrame();  // one pass of the game loop, without the end test
void DrawPlayFrame();
void EndGame();

// Pausing a game (pause.cpp). PauseAsked, at the end of every frame of play: whether P was hit
// or the window lost the focus since the last frame. RunPause shows the game still and dimmed
// until P resumes it (giving false) or Escape abandons it (giving true).
bool PauseAsked();
bool RunPause();

// The rules, one tick each, and the drawing of their actors.
void ClearGrid();
void UpdateLanes();
void DrawScuttlers();
void UpdatePim();
void DrawPim();
void ThrowTest();
void UpdateShell();
void DrawShell();
void DrawBoard();
int DangerPulse();  // the red of the danger bars at this moment, 150 to 250
