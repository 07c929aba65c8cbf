// Platform: the canvas in memory, whose frames are kept as lists of pixman operations (drawn
// into it by draw.cpp) and carried out when a frame is shown or read, and then only where its
// list differs from the last one's: a still picture costs nothing to draw again.
#include <algorithm>
#include <cmath>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/drawable.h"
#include "canvas/drawlist.h"
#include "canvas/state.h"
#include "internal.h"
#include "seam.h"

namespace platform {

internal::CanvasState canvas;

namespace {

using internal::DrawList;
using internal::DrawOp;
using internal::NewImage;
using internal::Region;

// Past this share of the canvas, drawing everything is cheaper than drawing within the damage.
constexpr double kWholeRedrawShare = 0.6;

double Area(const pixman_region32_t* region)
{
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(region, &n);
    double area = 0;
    for (int i = 0; i < n; ++i)
        area += static_cast<double>(boxes[i].x2 - boxes[i].x1) * (boxes[i].y2 - boxes[i].y1);
    return area;
}

// Tests: the damage drawn alone must come out as the whole frame drawn afresh.
void CheckAgainstWholeRedraw()
{
    std::unique_ptr<uint32_t[]> pixels;
    pixman_image_t* whole = NewImage(PIXMAN_x8r8g8b8, canvas.width, canvas.height, pixels);
    internal::DrawInto(canvas.pending, whole, nullptr);
    const uint32_t* drawn = pixman_image_get_data(canvas.image);
    for (size_t i = 0; i < static_cast<size_t>(canvas.width) * canvas.height; ++i)
        canvas.damageMismatches += (drawn[i] & 0xffffff) != (pixels[i] & 0xffffff);
    pixman_image_unref(whole);
}

}  // namespace

namespace internal {

bool OpenCanvas(int width, int height)
{
    CloseCanvas();
    canvas.width = width;
    canvas.height = height;
    canvas.image = NewImage(PIXMAN_x8r8g8b8, width, height, canvas.pixels);  // black
    if (!canvas.image) return false;
    DrawOp clear;
    clear.box = internal::WholeCanvas(canvas);
    canvas.held.Add(clear);
    pixman_region32_union_rect(canvas.changed.get(), canvas.changed.get(), 0, 0,
                               static_cast<unsigned>(width), static_cast<unsigned>(height));
    return true;
}

// The pixels stay, so that a test can still look at the canvas after the program ended.
void CloseCanvas()
{
    canvas.held.Clear();
    canvas.pending.Clear();
    canvas.pendingIsHeld = true;
    canvas.stale = false;
    pixman_region32_clear(canvas.changed.get());
    if (canvas.image) pixman_image_unref(canvas.image);
    canvas.image = nullptr;
    internal::DropSolids();
    internal::DropFont();
}

bool CanvasOpen()
{
    return canvas.image != nullptr;
}

void FlushCanvas()
{
    DrawHeldFrame();
    if (canvas.pendingIsHeld || !canvas.image) return;
    std::vector<pixman_box32_t>& changed = canvas.scratch;
    changed.clear();
    AddDifference(canvas.held, canvas.pending, &changed);
    Region damage(changed.data(), static_cast<int>(changed.size()));
    if (pixman_region32_not_empty(damage.get())) {
        const bool whole = Area(damage.get()) > kWholeRedrawShare * canvas.width * canvas.height;
        DrawInto(canvas.pending, canvas.image, whole ? nullptr : damage.get());
        if (!whole && canvas.checkDamage) CheckAgainstWholeRedraw();
        pixman_region32_union(canvas.changed.get(), canvas.changed.get(), damage.get());
        ++canvas.redraws;
    }
    std::swap(canvas.held, canvas.pending);
    canvas.pending.Clear();
    canvas.pendingIsHeld = true;
}

void DiscardDrawing()
{
    canvas.discard = true;
}

void KeepDrawing()
{
    if (!canvas.discard) return;
    canvas.discard = false;
    // Each frame begins with a clear, which went by unkept.
    canvas.pending.Clear();
    DrawOp clear;
    clear.box = internal::WholeCanvas(canvas);
    canvas.pending.Add(clear);
    canvas.pendingIsHeld = false;
}

int CanvasCopies()
{
    return canvas.copies;
}

pixman_image_t* DrawnCanvas()
{
    return canvas.image;
}

void LeaveFrameUndrawn()
{
    if (!canvas.image) return;
    if (!canvas.pendingIsHeld) std::swap(canvas.held, canvas.pending);
    canvas.pending.Clear();
    canvas.pendingIsHeld = true;
    canvas.stale = true;
}

void DrawHeldFrame()
{
    if (!canvas.stale || !canvas.image) return;
    canvas.stale = false;
    DrawInto(canvas.held, canvas.image, nullptr);
    pixman_region32_union_rect(canvas.changed.get(), canvas.changed.get(), 0, 0,
                               static_cast<unsigned>(canvas.width),
                               static_cast<unsigned>(canvas.height));
    ++canvas.redraws;
}

pixman_image_t* CanvasImage()
{
    FlushCanvas();
    return canvas.image;
}

void TakeChanges(pixman_region32_t* into)
{
    FlushCanvas();
    TakeDrawnChanges(into);
}

void TakeDrawnChanges(pixman_region32_t* into)
{
    pixman_region32_union(into, into, canvas.changed.get());
    pixman_region32_clear(canvas.changed.get());
}

void ResetDrawingState()
{
    CloseCanvas();
    canvas.pixels.reset();
    canvas.width = canvas.height = 0;
    canvas.checkDamage = false;
    canvas.discard = false;
    canvas.copies = 0;
    canvas.damageMismatches = 0;
    canvas.redraws = 0;
    canvas.red = canvas.green = canvas.blue = 255;
    canvas.alpha = 1;
    canvas.scaleX = canvas.scaleY = 1;
    canvas.blend = kBlendAlpha;
    internal::UpdatePaint();
}

}  // namespace internal

namespace seam {

uint32_t Pixel(int x, int y)
{
    if (!internal::CanvasOpen() || x < 0 || y < 0 || x >= canvas.width || y >= canvas.height)
        return 0;
    internal::FlushCanvas();
    return canvas.pixels[static_cast<size_t>(y) * canvas.width + x];
}

void CheckDamage(bool on)
{
    canvas.checkDamage = on;
}

int DamageMismatches()
{
    return canvas.damageMismatches;
}

int RedrawCount()
{
    return canvas.redraws;
}

}  // namespace seam
}  // namespace platform
