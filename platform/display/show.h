// Platform: the three ways of putting the shown picture on a screen, a file each, for the frame
// cycle (screen.cpp), which paces what they show. Each takes the picture as last shown, at the
// canvas's size, and the boxes of it that changed (all of it when null).
#pragma once

#include <SDL.h>
#include <pixman.h>

#include <vector>

namespace platform::internal {

using Changed = std::vector<pixman_box32_t>;

// The box `b` of `from` into the same place of `to`, a picture of the same size.
inline void CopyBox(pixman_image_t* from, pixman_image_t* to, const pixman_box32_t& b)
{
    pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, b.x1, b.y1, 0, 0, b.x1, b.y1,
                             b.x2 - b.x1, b.y2 - b.y1);
}

// Without a GPU (show_surface.cpp): scaled by us into SDL's window surface, and only the
// changed rectangles sent to the screen; GL is never loaded. False when the window has no
// surface of a format we can draw into.
bool OpenSurfacePath(SDL_Window* window, pixman_image_t* shown);
void PutOnSurface(const Changed* changed);
// The window was resized or uncovered: the next put takes its surface anew, bars and all.
void RebindSurface();
// From now on the picture put is `shown`, of the same size (the picture with the viewer's sign).
void SurfaceShowsFrom(pixman_image_t* shown);
void CloseSurfacePath();

// With a GPU (show_gpu.cpp): one streaming texture that the GPU scales, with vsync where the
// driver gives it. False, with SDL's error set, when no renderer can be made; otherwise whether
// presenting waits for the blank, and the display's refresh rate (0 when unknown).
bool OpenGpuPath(SDL_Window* window, pixman_image_t* shown, bool* vsync, int* refreshHz);
// The changed part into the texture, then the texture, scaled, into the back buffer.
void PutOnGpu(const Changed* changed);
// The texture as it stands into the back buffer once more: the same picture.
void DrawGpuTexture();
void PresentOnGpu();
void GpuShowsFrom(pixman_image_t* shown);
void CloseGpuPath();

// In a page (show_page.cpp): the page puts the changed part into its canvas, which the browser
// shows at its next frame.
void PutInPage(pixman_image_t* shown, const Changed* changed);

}  // namespace platform::internal
