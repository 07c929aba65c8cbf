// Platform: the canvas in memory and everything drawn into it (rectangles, images, text), all
// by pixman, the same on a screen and in tests. A frame's drawing is kept as a list of pixman
// operations and carried out when the frame is shown (or read), and then only where its list
// differs from the last one's: a still picture costs nothing to draw again.
#include <algorithm>
#include <cmath>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/drawable.h"
#include "canvas/drawlist.h"
#include "canvas/font.h"
#include "canvas/image.h"
#include "canvas/placement.h"
#include "internal.h"
#include "seam.h"

namespace platform {
namespace {

using internal::DrawList;
using internal::DrawOp;
using internal::Empty;
using internal::NewImage;
using internal::Placement;
using internal::PlaceOp;
using internal::Region;
using internal::Snap;
using internal::Solid;

// Past this share of the canvas, drawing everything is cheaper than drawing within the damage.
constexpr double kWholeRedrawShare = 0.6;

struct Canvas
{
    int width = 0, height = 0;
    std::unique_ptr<uint32_t[]> pixels;
    pixman_image_t* image = nullptr;  // the picture that `held` draws

    DrawList held;              // what the pixels show
    DrawList pending;           // the frame being drawn
    bool pendingIsHeld = true;  // nothing drawn since the pixels were brought up to date
    bool stale = false;         // the pixels lag behind `held`: frames nobody saw were not drawn
    bool discard = false;       // nothing drawn will ever be seen or read: nothing is kept
    Region changed;             // pixels changed since the screen last took them
    std::vector<pixman_box32_t> scratch;

    bool checkDamage = false;  // tests: each partial redraw compared with a whole one
    int damageMismatches = 0;
    int redraws = 0;

    int red = 255, green = 255, blue = 255;
    float alpha = 1;
    float scaleX = 1, scaleY = 1;
    int blend = kBlendAlpha;
} canvas;

// Whether the drawing calls draw: not before the canvas opens, nor when nobody will see it.
bool Drawing()
{
    return canvas.image && !canvas.discard;
}

// The drawing state as the operations take it, worked out once as the state changes: the
// game sets a colour or an alpha for every few rectangles it draws.
struct Paint
{
    uint8_t alpha = 255;
    uint32_t colour = 0xffffffff;  // the current colour at the current alpha, premultiplied
} paint;

void UpdatePaint()
{
    const uint32_t a = static_cast<uint8_t>(std::lround(canvas.alpha * 255.0f));
    const auto mul = [&](int c) { return (static_cast<uint32_t>(c) * a + 127) / 255; };
    paint.alpha = static_cast<uint8_t>(a);
    paint.colour = a << 24 | mul(canvas.red) << 16 | mul(canvas.green) << 8 | mul(canvas.blue);
}

uint8_t AlphaByte()
{
    return paint.alpha;
}

uint32_t PaintColour()
{
    return paint.colour;
}

// A mask of the current alpha alone.
pixman_image_t* AlphaMask()
{
    const uint32_t a = AlphaByte();
    return Solid(a << 24 | a << 16 | a << 8 | a);
}

pixman_op_t Op()
{
    return canvas.blend == kBlendAdd ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
}

pixman_box32_t WholeCanvas()
{
    return pixman_box32_t{0, 0, canvas.width, canvas.height};
}

// The frame being drawn gets one more operation. Drawn on top of the last picture without a
// clear, the frame is that picture's operations and then its own.
void Record(const DrawOp& op)
{
    if (canvas.pendingIsHeld && op.kind != DrawOp::kClear) canvas.pending = canvas.held;
    canvas.pendingIsHeld = false;
    canvas.pending.Add(op);
}

// Composites `src` through `mask` onto the canvas; `placed` is whichever of the two is the
// picture (the other is a solid colour or none).
void Put(pixman_op_t op, pixman_image_t* src, pixman_image_t* mask, pixman_image_t* placed,
         const Placement& p)
{
    DrawOp d;
    if (PlaceOp(op, src, mask, placed, p, canvas.width, canvas.height, &d)) Record(d);
}

DrawOp CompositeOp(pixman_op_t op, pixman_image_t* src, pixman_image_t* mask, int x, int y, int w,
                   int h)
{
    return internal::CompositeOp(op, src, mask, 0, 0, 0, 0, x, y, w, h, canvas.width,
                                 canvas.height);
}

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
    clear.box = WholeCanvas();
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
    canvas.damageMismatches = 0;
    canvas.redraws = 0;
    canvas.red = canvas.green = canvas.blue = 255;
    canvas.alpha = 1;
    canvas.scaleX = canvas.scaleY = 1;
    canvas.blend = kBlendAlpha;
    UpdatePaint();
}

}  // namespace internal

void SetColour(int red, int green, int blue)
{
    canvas.red = std::clamp(red, 0, 255);
    canvas.green = std::clamp(green, 0, 255);
    canvas.blue = std::clamp(blue, 0, 255);
    UpdatePaint();
}

void SetAlpha(float alpha)
{
    canvas.alpha = std::clamp(alpha, 0.0f, 1.0f);
    UpdatePaint();
}

void SetScale(float x, float y)
{
    canvas.scaleX = x;
    canvas.scaleY = y;
}

void SetBlend(int mode)
{
    canvas.blend = mode;
}

void FillRect(float x, float y, float width, float height)
{
    if (!Drawing() || AlphaByte() == 0) return;
    const double right = x + static_cast<double>(width) * canvas.scaleX;
    const double bottom = y + static_cast<double>(height) * canvas.scaleY;
    const int x0 = Snap(std::min<double>(x, right)), x1 = Snap(std::max<double>(x, right));
    const int y0 = Snap(std::min<double>(y, bottom)), y1 = Snap(std::max<double>(y, bottom));
    if (x1 <= x0 || y1 <= y0) return;
    if (AlphaByte() == 255 && canvas.blend != kBlendAdd) {
        // Opaque: the colour replaces what lies beneath, a plain fill.
        DrawOp d;
        d.kind = DrawOp::kFill;
        d.colour = PaintColour();
        d.box = pixman_box32_t{std::max(x0, 0), std::max(y0, 0), std::min(x1, canvas.width),
                               std::min(y1, canvas.height)};
        if (!Empty(d.box)) Record(d);
        return;
    }
    const DrawOp d = CompositeOp(Op(), Solid(PaintColour()), nullptr, x0, y0, x1 - x0, y1 - y0);
    if (!Empty(d.box)) Record(d);
}

void DrawImage(const Image* image, float x, float y, int frame)
{
    if (!Drawing() || !image || frame < 0 ||
        frame >= static_cast<int>(image->frames.size()) || AlphaByte() == 0)
        return;
    const float sx = canvas.scaleX, sy = canvas.scaleY;
    if (sx == 0 || sy == 0) return;
    const Frame& f = image->frames[frame];
    internal::Look look;
    look.tint = static_cast<uint32_t>(canvas.red << 16 | canvas.green << 8 | canvas.blue);
    look.mirrorX = sx < 0;
    look.mirrorY = sy < 0;
    // The handle stays on (x, y) whichever way the frame is mirrored.
    const double hx = look.mirrorX ? f.width - image->handleX : image->handleX;
    const double hy = look.mirrorY ? f.height - image->handleY : image->handleY;
    const double ax = std::fabs(sx), ay = std::fabs(sy);
    Placement p{x - hx * ax, y - hy * ay, ax, ay, 0, 0, f.width, f.height, image->filtered};
    // A smooth image at its own size but off the pixel grid (the logo) is resampled once for
    // that fraction of a pixel and then copied like any other.
    if (p.smooth && ax == 1 && ay == 1 && std::isfinite(p.left) && std::isfinite(p.top)) {
        const double left = std::floor(p.left), top = std::floor(p.top);
        look.shiftX = static_cast<float>(p.left - left);
        look.shiftY = static_cast<float>(p.top - top);
        if (look.shiftX != 0 || look.shiftY != 0) {
            p = Placement{left, top, 1, 1, 0, 0, f.width + 1, f.height + 1, false};
        }
    }
    pixman_image_t* picture = internal::DrawableFrame(*image, frame, look);
    Put(Op(), picture, AlphaByte() == 255 ? nullptr : AlphaMask(), picture, p);
}

void DrawText(const std::string& text, float x, float y)
{
    if (!Drawing() || AlphaByte() == 0) return;
    const float sx = canvas.scaleX, sy = canvas.scaleY;
    const int whole = static_cast<int>(sx);
    const bool fromAtlas = sx == sy && sx == whole && whole >= 1 && whole <= internal::kAtlasScales;
    pixman_image_t* atlas = internal::GlyphAtlas(fromAtlas ? whole : 1);
    if (!atlas) return;
    pixman_image_t* colour = Solid(PaintColour());
    double penX = x;
    for (unsigned char c : text) {
        if (c < kFirstGlyph || c >= kFirstGlyph + kGlyphCount) continue;
        const int g = c - kFirstGlyph;
        const internal::GlyphBox& ink = internal::GlyphInk(c);
        if (ink.x1 > ink.x0) {
            const int s = fromAtlas ? whole : 1;
            Placement p{penX + ink.x0 * sx,
                        y + ink.y0 * static_cast<double>(sy),
                        fromAtlas ? 1.0 : sx,
                        fromAtlas ? 1.0 : sy,
                        (g * kGlyphWidth + ink.x0) * s,
                        ink.y0 * s,
                        (ink.x1 - ink.x0) * s,
                        (ink.y1 - ink.y0) * s,
                        false};
            Put(Op(), colour, atlas, atlas, p);
        }
        penX += kGlyphWidth * sx;
    }
}

int TextWidth(const std::string& text)
{
    int n = 0;
    for (unsigned char c : text) n += (c >= kFirstGlyph && c < kFirstGlyph + kGlyphCount);
    return n * kGlyphWidth;
}

std::unique_ptr<Image> CopyCanvas()
{
    if (!internal::CanvasOpen()) return nullptr;
    // The still answers a key, so it is made in one pixman copy, and carries its pixels only in
    // the form the canvas draws from.
    auto image = std::make_unique<Image>();
    image->frames.push_back(Frame{canvas.width, canvas.height, 4, {}});
    internal::AdoptDrawable(*image, internal::CanvasImage());
    image->handleX = 0.5f * canvas.width;
    image->handleY = 0.5f * canvas.height;
    return image;
}

void ClearScreen()
{
    if (!Drawing()) return;
    canvas.pending.Clear();
    DrawOp clear;
    clear.box = WholeCanvas();
    canvas.pending.Add(clear);
    canvas.pendingIsHeld = false;
}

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
