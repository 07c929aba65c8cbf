// Platform: the arithmetic of placing a picture on the canvas (placement.h).
#include "canvas/placement.h"

#include <algorithm>
#include <cmath>

namespace platform::internal {

bool PlaceOp(pixman_op_t op, pixman_image_t* src, pixman_image_t* mask, pixman_image_t* placed,
             const Placement& p, int canvasWidth, int canvasHeight, DrawOp* out)
{
    const bool onGrid = p.left == std::floor(p.left) && p.top == std::floor(p.top);
    if (p.scaleX == 1 && p.scaleY == 1 && (onGrid || !p.smooth)) {
        // At its own size the nearest pixel is a whole-pixel shift: a plain copy.
        const int sx = placed == src ? p.srcX : 0, sy = placed == src ? p.srcY : 0;
        const int mx = placed == mask ? p.srcX : 0, my = placed == mask ? p.srcY : 0;
        *out = CompositeOp(op, src, mask, sx, sy, mx, my, Snap(p.left), Snap(p.top), p.width,
                           p.height, canvasWidth, canvasHeight);
        return !Empty(out->box);
    }
    const double right = p.left + p.width * p.scaleX, bottom = p.top + p.height * p.scaleY;
    int x0 = Snap(std::min(p.left, right)), x1 = Snap(std::max(p.left, right));
    int y0 = Snap(std::min(p.top, bottom)), y1 = Snap(std::max(p.top, bottom));
    if (p.smooth) {  // smoothing reaches a little past the edges, fading out
        --x0, --y0, ++x1, ++y1;
    }
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, canvasWidth), y1 = std::min(y1, canvasHeight);
    if (x1 <= x0 || y1 <= y0) return false;
    // Canvas pixel centres map back onto the picture. A nearest sample lying exactly on an edge
    // between two pixels takes the later one, which pixman would round the other way.
    const pixman_fixed_t nudge = p.smooth ? 0 : pixman_fixed_e;
    const int sx = placed == src ? x0 : 0, sy = placed == src ? y0 : 0;
    const int mx = placed == mask ? x0 : 0, my = placed == mask ? y0 : 0;
    DrawOp& d = *out;
    d = CompositeOp(op, src, mask, sx, sy, mx, my, x0, y0, x1 - x0, y1 - y0, canvasWidth,
                    canvasHeight);
    d.transformed = true;
    d.maskPlaced = placed == mask;
    d.filter = static_cast<uint8_t>(p.smooth ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST);
    d.scaleX = pixman_double_to_fixed(1 / p.scaleX);
    d.shiftX = pixman_double_to_fixed(p.srcX - p.left / p.scaleX) + nudge;
    d.scaleY = pixman_double_to_fixed(1 / p.scaleY);
    d.shiftY = pixman_double_to_fixed(p.srcY - p.top / p.scaleY) + nudge;
    return true;
}

}  // namespace platform::internal
