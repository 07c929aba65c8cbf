// Platform: the arithmetic of showing the canvas on a real screen (where it goes and how it is
// scaled), kept apart from SDL so that tests can run it.
#pragma once

#include <pixman.h>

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

// Draws the canvas into `out` at `r` (bars are not touched). `enlarged` is the scratch image of
// the sharp-bilinear path, canvas size times r.prescale; unused when r.nearest.
void ScaleCanvas(pixman_image_t* canvas, pixman_image_t* out, const ScreenRect& r,
                 pixman_image_t* enlarged);

// The window of window mode: the largest whole multiple of the canvas that fits the usable
// area of the desktop, and at least the canvas's own size.
struct WindowSize
{
    int width, height;
};
WindowSize WindowedSize(int usableWidth, int usableHeight, int canvasWidth, int canvasHeight);

}  // namespace platform
