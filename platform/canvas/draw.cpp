// Platform: everything drawn into the canvas (rectangles, images, text), each call an operation
// of pixman kept in the frame's list (canvas.cpp), with the drawing state it persists.
#include <algorithm>
#include <cmath>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/drawable.h"
#include "canvas/drawlist.h"
#include "canvas/font.h"
#include "canvas/image.h"
#include "canvas/placement.h"
#include "canvas/state.h"
#include "internal.h"

namespace platform {
namespace {

using internal::DrawOp;
using internal::Empty;
using internal::Placement;
using internal::PlaceOp;
using internal::Snap;
using internal::Solid;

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

void WorkOutPaint()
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

}  // namespace

void internal::UpdatePaint()
{
    WorkOutPaint();
}

void SetColour(int red, int green, int blue)
{
    canvas.red = std::clamp(red, 0, 255);
    canvas.green = std::clamp(green, 0, 255);
    canvas.blue = std::clamp(blue, 0, 255);
    WorkOutPaint();
}

void SetAlpha(float alpha)
{
    canvas.alpha = std::clamp(alpha, 0.0f, 1.0f);
    WorkOutPaint();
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
    if (!Drawing() || !image || frame < 0 || frame >= static_cast<int>(image->frames.size()) ||
        AlphaByte() == 0)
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
    ++canvas.copies;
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
    clear.box = internal::WholeCanvas(canvas);
    canvas.pending.Add(clear);
    canvas.pendingIsHeld = false;
}
}  // namespace platform
