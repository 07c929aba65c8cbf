// Platform: the signs over the picture on the screen (sign.h): white text of the built-in font on
// a dimmed strip, both the same in the canvas's byte order and the page's. The viewer's sits at
// the foot's left, the mute's at its right.
#include "display/sign.h"

#include <algorithm>
#include <memory>

#include "canvas/drawable.h"
#include "canvas/font.h"
#include "display/show.h"
#include "internal.h"
#include "os/os.h"

namespace platform::internal {
namespace {

constexpr int kMargin = 8, kPadding = 4;
constexpr char kMuteText[] = "Sound off";

enum Place { kViewerSign, kMuteSign, kPlaces };

struct Shown
{
    bool on = false;
    std::string text;
    pixman_box32_t box{};
};

struct Signs
{
    Shown shown[kPlaces];
    pixman_image_t* onScreen = nullptr;  // the picture shown, with the signs over it
    std::unique_ptr<uint32_t[]> pixels;
} signs;
bool muteWanted = false;  // outlasts the display: the sign comes back with the next one

// The part of a width x height picture that the sign of `text` covers at `place`: a strip along
// its foot.
pixman_box32_t SignBox(Place place, const std::string& text, int width, int height)
{
    const int w = static_cast<int>(text.size()) * kGlyphWidth + 2 * kPadding;
    const int h = kGlyphHeight + 2 * kPadding;
    const int x = place == kViewerSign ? kMargin : std::max(0, width - kMargin - w);
    const int y = height - kMargin - h;
    return pixman_box32_t{x, y, std::min(x + w, width), y + h};
}

void DrawSign(pixman_image_t* picture, const Shown& sign)
{
    const pixman_box32_t& box = sign.box;
    const pixman_color_t dim{0, 0, 0, 0xb000};
    pixman_image_t* strip = pixman_image_create_solid_fill(&dim);
    pixman_image_composite32(PIXMAN_OP_OVER, strip, nullptr, picture, 0, 0, 0, 0, box.x1, box.y1,
                             box.x2 - box.x1, box.y2 - box.y1);
    pixman_image_unref(strip);
    pixman_image_t* atlas = GlyphAtlas(1);
    const pixman_color_t white{0xffff, 0xffff, 0xffff, 0xffff};
    pixman_image_t* ink = pixman_image_create_solid_fill(&white);
    int x = box.x1 + kPadding;
    for (const unsigned char c : sign.text) {
        if (atlas && c >= kFirstGlyph && c < kFirstGlyph + kGlyphCount) {
            pixman_image_composite32(PIXMAN_OP_OVER, ink, atlas, picture, 0, 0,
                                     (c - kFirstGlyph) * kGlyphWidth, 0, x, box.y1 + kPadding,
                                     kGlyphWidth, kGlyphHeight);
        }
        x += kGlyphWidth;
    }
    pixman_image_unref(ink);
}

// The signs over the picture shown, anew, with `boxes` (the parts that changed) shown again.
void Redraw(std::vector<pixman_box32_t>* boxes)
{
    for (const pixman_box32_t& b : *boxes) CopyBox(ShownPicture(), signs.onScreen, b);
    for (const Shown& s : signs.shown) {
        if (s.on) CopyBox(ShownPicture(), signs.onScreen, s.box);
    }
    for (const Shown& s : signs.shown) {
        if (s.on) DrawSign(signs.onScreen, s), boxes->push_back(s.box);
    }
}

// The sign at `place` says `text` from now on; false if it cannot show. `boxes` gain the part
// where it said something else.
bool Put(Place place, const std::string& text, std::vector<pixman_box32_t>* boxes)
{
    pixman_image_t* shown = ShownPicture();
    if (!shown || !CanvasOpen()) return false;
    const int width = pixman_image_get_width(shown), height = pixman_image_get_height(shown);
    if (!signs.onScreen) {
        signs.onScreen = NewImage(pixman_image_get_format(shown), width, height, signs.pixels);
        if (!signs.onScreen) return false;
        CopyBox(shown, signs.onScreen, pixman_box32_t{0, 0, width, height});
        SurfaceShowsFrom(signs.onScreen);
        GpuShowsFrom(signs.onScreen);
    }
    Shown& sign = signs.shown[place];
    if (sign.on) boxes->push_back(sign.box);
    sign = Shown{true, text, SignBox(place, text, width, height)};
    return true;
}

void Show(Place place, const std::string& text)
{
    const Shown& sign = signs.shown[place];
    if (sign.on && text == sign.text) return;
    std::vector<pixman_box32_t> boxes;
    if (!Put(place, text, &boxes)) return;
    Redraw(&boxes);
    ShowOnScreen(boxes);
}

void Hide(Place place)
{
    Shown& sign = signs.shown[place];
    if (!sign.on) return;
    std::vector<pixman_box32_t> boxes = {sign.box};
    sign.on = false;
    if (std::none_of(std::begin(signs.shown), std::end(signs.shown),
                     [](const Shown& s) { return s.on; })) {
        DropSign();
    } else {
        Redraw(&boxes);
    }
    ShowOnScreen(boxes);
}

}  // namespace

pixman_image_t* OnScreen()
{
    return signs.onScreen ? signs.onScreen : ShownPicture();
}

void KeepSignOver(std::vector<pixman_box32_t>* boxes)
{
    // The display has opened since the player muted.
    if (muteWanted && !signs.shown[kMuteSign].on) Put(kMuteSign, kMuteText, boxes);
    if (signs.onScreen) Redraw(boxes);
}

void ShowSign(const std::string& text)
{
    Show(kViewerSign, text);
}

void HideSign()
{
    Hide(kViewerSign);
}

void ShowMuteSign(bool shown)
{
    muteWanted = shown && !os::PageShowsWindow();  // a page says it in its bar
    if (muteWanted) {
        Show(kMuteSign, kMuteText);
    } else {
        Hide(kMuteSign);
    }
}

void DropSign()
{
    if (signs.onScreen) pixman_image_unref(signs.onScreen);
    signs = Signs{};
    SurfaceShowsFrom(ShownPicture());
    GpuShowsFrom(ShownPicture());
}

}  // namespace platform::internal
