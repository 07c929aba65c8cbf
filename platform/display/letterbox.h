// Platform: the arithmetic of showing the canvas on a real screen (where it goes and how it is
// scaled), kept apart from SDL so that tests can run it.
#pragma once

#include <pixman.h>

#include <vector>

namespace platform {

struct ScreenRect
{
    int x, y, width, height;
    // The canvas is first enlarged `prescale` times with nearest sampling. When that already
    // is the size of the rectangle (`nearest`), that is all; otherwise the enlarged canvas is
    // then fitted to the rectangle smoothly.
    int prescale;
    bool nearest;
};

// Where the canvas goes on an output of the given size, centred with black bars: the largest
// whole-number scale when the canvas fits at least twice (or exactly once); otherwise the
// largest aspect-correct fit, reached by "sharp bilinear": nearest to the next whole multiple,
// then smooth, so that edges stay at most one output pixel soft.
ScreenRect LetterboxRect(int outputWidth, int outputHeight, int canvasWidth, int canvasHeight);

// Draws the canvas into `out` at `r` (bars are not touched): all of it, or only what the boxes
// `changed` of the canvas cover (`count` of them; null for all). `enlarged` is the scratch image
// of the sharp-bilinear path, canvas size times r.prescale, kept from frame to frame; unused
// when r.nearest.
void ScaleCanvas(pixman_image_t* canvas, pixman_image_t* out, const ScreenRect& r,
                 pixman_image_t* enlarged, const pixman_box32_t* changed = nullptr, int count = 0);
// The part of the output at `r` that ScaleCanvas draws anew for the box `changed` of a canvas
// of canvasWidth x canvasHeight: smoothing reaches one canvas pixel past it.
pixman_box32_t OutputBox(const ScreenRect& r, int canvasWidth, int canvasHeight,
                         const pixman_box32_t& changed);

// The boxes to show for the changed boxes `boxes` (`count` of them): those that lie within
// `gap` pixels of each other are shown as one box around them (a line of text, not its
// letters), and past `most` boxes one box around them all.
// Written into `shown` (whose room is kept from frame to frame).
void BoxesToShow(const pixman_box32_t* boxes, int count, int gap, int most,
                 std::vector<pixman_box32_t>* shown);

// The window of window mode: the largest whole multiple of the canvas that fits the usable
// area of the desktop, and at least the canvas's own size.
struct WindowSize
{
    int width, height;
};
WindowSize WindowedSize(int usableWidth, int usableHeight, int canvasWidth, int canvasHeight);

}  // namespace platform
