// Platform: where a picture placed on the canvas lands, as the pixman operation that draws it:
// the pixels it covers, and the scale and shift that map them back onto the picture. Pure
// arithmetic, for the canvas (canvas.cpp).
#pragma once

#include <pixman.h>

#include "canvas/drawlist.h"

namespace platform::internal {

// A picture, or a part of it, placed on the canvas: its corner at (left, top), each of its
// pixels covering scaleX x scaleY canvas pixels; a negative scale mirrors it.
struct Placement
{
    double left, top, scaleX, scaleY;
    int srcX, srcY, width, height;
    bool smooth;  // bilinear; otherwise the nearest pixel
};

// The first pixel whose centre lies at or after the edge v. Far values are clamped so that
// they stay clear of the canvas without overflowing; NaN counts as far to the left. (Every
// rectangle drawn takes four: the ceiling by truncation, without a call to the library's.)
inline int Snap(double v)
{
    constexpr double kFar = 1 << 20;
    if (!(v > -kFar)) return static_cast<int>(-kFar);
    if (v >= kFar) return static_cast<int>(kFar);
    const double edge = v - 0.5;
    const int whole = static_cast<int>(edge);  // toward zero
    return whole + (whole < edge);
}

inline bool Empty(const pixman_box32_t& b)
{
    return b.x2 <= b.x1 || b.y2 <= b.y1;
}

// A composite of `src` through `mask` onto the box (x, y, w, h) of a canvas of canvasWidth x
// canvasHeight, as pixman_image_composite32 takes it.
inline DrawOp CompositeOp(pixman_op_t op, pixman_image_t* src, pixman_image_t* mask, int sx, int sy,
                          int mx, int my, int x, int y, int w, int h, int canvasWidth,
                          int canvasHeight)
{
    DrawOp d;
    d.kind = DrawOp::kComposite;
    d.op = static_cast<uint8_t>(op);
    d.src = src;
    d.mask = mask;
    d.srcX = sx, d.srcY = sy, d.maskX = mx, d.maskY = my;
    d.dstX = x, d.dstY = y, d.width = w, d.height = h;
    d.box = pixman_box32_t{x > 0 ? x : 0, y > 0 ? y : 0, x + w < canvasWidth ? x + w : canvasWidth,
                           y + h < canvasHeight ? y + h : canvasHeight};
    return d;
}

// The composite of `src` through `mask` that puts the picture at `p`, `placed` being whichever
// of the two is the picture (the other is a solid colour or none), into `out`. False when it
// covers no pixel of the canvas.
bool PlaceOp(pixman_op_t op, pixman_image_t* src, pixman_image_t* mask, pixman_image_t* placed,
             const Placement& p, int canvasWidth, int canvasHeight, DrawOp* out);

}  // namespace platform::internal
