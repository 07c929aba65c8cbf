// Lanepop: the shell Pim throws: its flight, the pops and swaps it makes, and its drawing.
#include <utility>

#include "canvas/canvas.h"
#include "game.h"
#include "input/input.h"
#include "system.h"

using namespace platform;

namespace {

float CellCentre(int cell)
{
    return static_cast<float>(cell * kCellSize + 16);
}

// The spinning shell's frame, from the clock.
int SpinFrame()
{
    return shellColour * 4 + AnimFrame(Millisecs(), 5, 4);
}

void AddTrailMark(float x, float y, float alpha)
{
    auto mark = std::make_unique<TShellPath>();
    mark->graphic = SpinFrame();
    mark->x = x;
    mark->y = y;
    mark->alpha = alpha;
    effects.push_back(std::move(mark));
}

void Pop(int& cell)
{
    cell = 0;
    auto marker = std::make_unique<TPopping>();
    marker->x = CellCentre(shellX);
    marker->y = CellCentre(shellY);
    marker->score = chainValue;
    effects.push_back(std::move(marker));
    // Each further pop of one throw sounds higher.
    const int channel = PlaySound(stompSound.get());
    SetChannelRate(channel, static_cast<float>(0.5 + 0.01 * chainValue));
    score += chainValue;
    chainValue += 100;
}

}  // namespace

void ThrowTest()
{
    // Asked on every standing tick, so presses made during a flight are used up here.
    const int presses = KeyHit(kKeySpace);
    if (presses == 0 || shellFlying != 0) return;
    shellX = static_cast<int>(pimX);
    shellY = static_cast<int>(pimY);
    shellFlying = 1;
    shellDir = pimFacing;
    chainValue = 100;
    PlaySound(kickSound.get());
}

void UpdateShell()
{
    shellX += shellDir;
    AddTrailMark(CellCentre(shellX), CellCentre(shellY), 0.95f);
    AddTrailMark(CellCentre(shellX) - shellDir * 16, CellCentre(shellY), 0.9f);

    if (static_cast<float>(shellX) == pimX) {  // back in Pim's hands
        shellFlying = 0;
        return;
    }
    int& cell = grid[shellX][shellY];
    if (cell > 0 && cell != shellColour) {
        // Trade colours with the Scuttler and fly back; the chain of the throw goes on.
        shellDir = -shellDir;
        std::swap(cell, shellColour);
        PlaySound(bumpSound.get());
        return;
    }
    if (cell == shellColour) Pop(cell);
    if (shellX == kLeftEdge || shellX == kRightEdge) shellDir = -shellDir;
}

void DrawShell()
{
    if (shellFlying == 0) {
        DrawImage(shellImage.get(), pimX * kCellSize + 16 + pimFacing * 12, pimY * kCellSize + 16,
                  shellColour * 4 + 2);
    } else {
        DrawImage(shellImage.get(), CellCentre(shellX), CellCentre(shellY), SpinFrame());
    }
}
