// Platform: letterbox rectangle and frame pacing.
#include "present.h"

#include <algorithm>

namespace platform {

ScreenRect LetterboxRect(int outputWidth, int outputHeight, int canvasWidth, int canvasHeight)
{
    const int whole = std::min(outputWidth / canvasWidth, outputHeight / canvasHeight);
    ScreenRect r{};
    if (whole >= 2) {
        r.width = canvasWidth * whole;
        r.height = canvasHeight * whole;
        r.nearest = true;
    } else {
        const double fit = std::min(static_cast<double>(outputWidth) / canvasWidth,
                                    static_cast<double>(outputHeight) / canvasHeight);
        r.width = std::max(1, static_cast<int>(canvasWidth * fit + 0.5));
        r.height = std::max(1, static_cast<int>(canvasHeight * fit + 0.5));
        r.nearest = false;
    }
    r.x = (outputWidth - r.width) / 2;
    r.y = (outputHeight - r.height) / 2;
    return r;
}

double PaceFrame(double& due, double now)
{
    due += kFramePeriodMs;
    if (due < now) due = now;
    // More than a whole period ahead means the clock jumped back: start again from now.
    if (due - now > kFramePeriodMs) due = now + kFramePeriodMs;
    return due - now;
}

}  // namespace platform
