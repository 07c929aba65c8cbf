// Lanepop: trail marks and pop markers, and the two passes over the effect list.
#include "effects.h"

#include <algorithm>
#include <string>

#include "canvas/canvas.h"
#include "game.h"

using namespace platform;

// Ages and alphas are single precision on purpose: the lifetimes in ticks follow from it
// (a mark made at 0.9 ends a hair below 0 on its 9th update, not at 0 on its 10th).
void TShellPath::Update()
{
    alpha = alpha - 0.1f;
    if (alpha < 0) Remove();
}

void TShellPath::Draw()
{
    SetAlpha(alpha);
    SetScale(1, alpha);  // flattened as it fades
    DrawImage(shellImage.get(), x, y, graphic);
    SetAlpha(1);
    SetScale(1, 1);
}

void TPopping::Update()
{
    alpha = alpha - 0.025f;
    graphic = 0;
    if (alpha < 0.66f) graphic = 1;
    if (alpha < 0.33f) graphic = 2;
    if (alpha < 0) Remove();
}

void TPopping::Draw()
{
    SetScale(1, 1);
    SetColour(0, 255, 0);
    SetAlpha(alpha);
    const std::string label = std::to_string(score);
    DrawText(label, x - TextWidth(label) / 2, y - 5);
    SetColour(255, 255, 255);
    SetScale(3 - alpha, 3 - alpha);  // the burst grows as it fades, over its label
    DrawImage(popImage.get(), x, y, graphic);
    SetAlpha(1);
    SetScale(1, 1);
}

void UpdateEffects()
{
    // Update never adds to the list, so the pass can walk it in place and drop the finished
    // objects afterwards: each object is updated exactly once, none skipped.
    for (const auto& e : effects) e->Update();
    effects.erase(
        std::remove_if(effects.begin(), effects.end(), [](const auto& e) { return e->Finished(); }),
        effects.end());
}

void DrawEffects()
{
    for (const auto& e : effects) e->Draw();
}
