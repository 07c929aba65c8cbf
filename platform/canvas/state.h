// Platform: the canvas's state, shared by its life and its frames (canvas.cpp) and the drawing
// calls that fill them (draw.cpp); nothing outside canvas/ includes it.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/drawlist.h"

namespace platform {
namespace internal {

struct CanvasState
{
    int width = 0, height = 0;
    std::unique_ptr<uint32_t[]> pixels;
    pixman_image_t* image = nullptr;  // the picture that `held` draws

    DrawList held;              // what the pixels show
    DrawList pending;           // the frame being drawn
    bool pendingIsHeld = true;  // nothing drawn since the pixels were brought up to date
    bool stale = false;         // the pixels lag behind `held`: frames nobody saw were not drawn
    bool discard = false;       // nothing drawn will ever be seen or read: nothing is kept
    int copies = 0;             // of the canvas made (CopyCanvas), since it opened
    Region changed;             // pixels changed since the screen last took them
    std::vector<pixman_box32_t> scratch;

    bool checkDamage = false;  // tests: each partial redraw compared with a whole one
    int damageMismatches = 0;
    int redraws = 0;

    int red = 255, green = 255, blue = 255;
    float alpha = 1;
    float scaleX = 1, scaleY = 1;
    int blend = kBlendAlpha;
};

inline pixman_box32_t WholeCanvas(const CanvasState& c)
{
    return pixman_box32_t{0, 0, c.width, c.height};
}

// The drawing state worked out again after a change of colour or alpha (draw.cpp).
void UpdatePaint();

}  // namespace internal

extern internal::CanvasState canvas;

}  // namespace platform
