// Platform: the arithmetic of showing the canvas on a real screen (where it goes, how it is
// scaled, when to show it), kept apart from SDL so that tests can run it.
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

constexpr double kFramePeriodMs = 1000.0 / 60.0;

// Paces presentation to at most 60 frames a second. `due` is when the previous frame was due;
// given the time now (ms), moves `due` on to this frame and returns how long to wait first.
// A frame that is late starts a new schedule from now instead of rushing to catch up.
double PaceFrame(double& due, double now);

// Decides, frame by frame, whether to sleep before presenting. A display whose presentation
// waits for a vertical blank at about 60 Hz paces the game itself, and any cap of ours could
// only make it miss a blank (a 60.05 Hz monitor would show a frame twice now and then). Where
// presentation does not wait, or the display is faster, we pace to 60 frames a second. Trust is
// checked: a vertical blank that turns out not to wait is not trusted again.
class FramePacer
{
  public:
    // `refreshHz` is the display's refresh rate (0 when unknown); `vsync` whether presentation
    // was asked to wait for the vertical blank.
    FramePacer(bool vsync, int refreshHz);
    // Milliseconds to sleep before presenting at time `now`.
    double WaitBefore(double now);
    // Called right after presenting returned, at time `now`.
    void Presented(double now);
    bool TrustsVerticalBlank() const { return trustBlank_; }

  private:
    bool trustBlank_;
    double due_ = 0;
    double windowStart_ = -1;  // the first present of the frames being checked
    int windowFrames_ = 0;
};

}  // namespace platform
