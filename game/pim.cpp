// Lanepop: Pim, who walks the central zone a quarter cell a tick and turns to face his throws.
#include "canvas/canvas.h"
#include "game.h"
#include "input/input.h"
#include "system.h"

using namespace platform;

namespace {

constexpr int kQuarterSteps = 4;

void TakeQuarterStep()
{
    pimX += 0.25f * static_cast<float>(moveDX);
    pimY += 0.25f * static_cast<float>(moveDY);
    --moveSteps;
    if (moveSteps == 0) {
        // Stand exactly on the cell reached.
        pimX = static_cast<float>(static_cast<int>(pimX));
        pimY = static_cast<float>(static_cast<int>(pimY));
    }
}

// Up or down wins over left or right, unless it is blocked; a sideways key turns Pim even
// when a wall keeps him from stepping.
void StartMove()
{
    moveDY = static_cast<int>(KeyDown(kKeyDown)) - static_cast<int>(KeyDown(kKeyUp));
    if (moveDY != 0 && (pimY + moveDY < kFirstLane || pimY + moveDY > kLastLane)) moveDY = 0;
    if (moveDY == 0)
        moveDX = static_cast<int>(KeyDown(kKeyRight)) - static_cast<int>(KeyDown(kKeyLeft));
    if (moveDX != 0) pimFacing = moveDX;
    if (moveDX != 0 && (pimX + moveDX < kZoneLeft || pimX + moveDX > kZoneRight)) moveDX = 0;
    if (moveDX != 0 || moveDY != 0) moveSteps = kQuarterSteps;
}

}  // namespace

void UpdatePim()
{
    if (shellFlying != 0) UpdateShell();
    if (moveSteps != 0) {
        TakeQuarterStep();
        return;
    }
    moveDX = 0;
    moveDY = 0;
    ThrowTest();
    if (shellFlying != 0) return;  // no walking or turning while the shell is out
    StartMove();
}

void DrawPim()
{
    DrawImage(pimImage.get(), pimX * kCellSize + 16, pimY * kCellSize + 16,
              AnimFrame(Millisecs(), 100, 6));
}
