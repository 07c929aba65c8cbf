// Platform: the viewer's sign (sign.h): white text of the built-in font on a dimmed strip, both
// the same in the canvas's byte order and the page's.
#include "display/sign.h"

#include <algorithm>
#include <memory>

#include "canvas/drawable.h"
#include "canvas/font.h"
#include "display/show.h"
#include "internal.h"

namespace platform::internal {
namespace {

constexpr int kMargin = 8, kPadding = 4;

struct Sign
{
    std::string text;
    pixman_image_t* onScreen = nullptr;  // the picture shown, with the sign over it
    std::unique_ptr<uint32_t[]> pixels;
    pixman_box32_t box{};
    std::vector<pixman_box32_t> boxes;  // room kept: the boxes shown anew
} sign;

// The part of a width x height picture that the sign of `text` covers: a strip along its foot.
pixman_box32_t SignBox(const std::string& text, int width, int height)
{
    const int w = static_cast<int>(text.size()) * kGlyphWidth + 2 * kPadding;
    const int h = kGlyphHeight + 2 * kPadding;
    const int x = kMargin, y = height - kMargin - h;
    return pixman_box32_t{x, y, std::min(x + w, width), y + h};
}

void DrawSign(pixman_image_t* picture, const std::string& text)
{
    const pixman_box32_t box =
        SignBox(text, pixman_image_get_width(picture), pixman_image_get_height(picture));
    const pixman_color_t dim{0, 0, 0, 0xb000};
    pixman_image_t* strip = pixman_image_create_solid_fill(&dim);
    pixman_image_composite32(PIXMAN_OP_OVER, strip, nullptr, picture, 0, 0, 0, 0, box.x1, box.y1,
                             box.x2 - box.x1, box.y2 - box.y1);
    pixman_image_unref(strip);
    pixman_image_t* atlas = GlyphAtlas(1);
    const pixman_color_t white{0xffff, 0xffff, 0xffff, 0xffff};
    pixman_image_t* ink = pixman_image_create_solid_fill(&white);
    int x = box.x1 + kPadding;
    for (const unsigned char c : text) {
        if (atlas && c >= kFirstGlyph && c < kFirstGlyph + kGlyphCount) {
            pixman_image_composite32(PIXMAN_OP_OVER, ink, atlas, picture, 0, 0,
                                     (c - kFirstGlyph) * kGlyphWidth, 0, x, box.y1 + kPadding,
                                     kGlyphWidth, kGlyphHeight);
        }
        x += kGlyphWidth;
    }
    pixman_image_unref(ink);
}

}  // namespace

pixman_image_t* OnScreen()
{
    return sign.onScreen ? sign.onScreen : ShownPicture();
}

void KeepSignOver(std::vector<pixman_box32_t>* boxes)
{
    if (!sign.onScreen) return;
    for (const pixman_box32_t& b : *boxes) CopyBox(ShownPicture(), sign.onScreen, b);
    CopyBox(ShownPicture(), sign.onScreen, sign.box);
    DrawSign(sign.onScreen, sign.text);
    boxes->push_back(sign.box);
}

void ShowSign(const std::string& text)
{
    pixman_image_t* shown = ShownPicture();
    if (!shown || !CanvasOpen() || (sign.onScreen && text == sign.text)) return;
    const int width = pixman_image_get_width(shown), height = pixman_image_get_height(shown);
    if (!sign.onScreen) {
        sign.onScreen = NewImage(pixman_image_get_format(shown), width, height, sign.pixels);
        if (!sign.onScreen) return;
        CopyBox(shown, sign.onScreen, pixman_box32_t{0, 0, width, height});
        SurfaceShowsFrom(sign.onScreen);
        GpuShowsFrom(sign.onScreen);
    }
    sign.boxes.assign(1, sign.box);
    CopyBox(shown, sign.onScreen, sign.box);  // the last sign gone
    sign.text = text;
    sign.box = SignBox(text, width, height);
    DrawSign(sign.onScreen, text);
    sign.boxes.push_back(sign.box);
    ShowOnScreen(sign.boxes);
}

void HideSign()
{
    if (!sign.onScreen) return;
    const std::vector<pixman_box32_t> boxes = {sign.box};
    DropSign();
    ShowOnScreen(boxes);
}

void DropSign()
{
    if (sign.onScreen) pixman_image_unref(sign.onScreen);
    sign = Sign{};
    SurfaceShowsFrom(ShownPicture());
    GpuShowsFrom(ShownPicture());
}

}  // namespace platform::internal
