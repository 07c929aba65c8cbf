// Platform: the pure arithmetic of showing the canvas on a real screen, kept apart for testing.
#pragma once

namespace platform {

struct ScreenRect
{
    int x, y, width, height;
    bool nearest;  // whole-number scale, sampled without smoothing
};

// Where the canvas goes on an output of the given size: the largest whole-number scale when at
// least 2x fits, otherwise the largest aspect-correct fit (smoothed), centred with black bars.
ScreenRect LetterboxRect(int outputWidth, int outputHeight, int canvasWidth, int canvasHeight);

constexpr double kFramePeriodMs = 1000.0 / 60.0;

// Paces presentation to at most 60 frames a second. `due` is when the previous frame was due;
// given the time now (ms), moves `due` on to this frame and returns how long to wait first.
// A frame that is late starts a new schedule from now instead of rushing to catch up.
double PaceFrame(double& due, double now);

}  // namespace platform
