// Platform, in a page: the window's own ways of showing (show.h) never open there, since the page
// shows the picture itself (show_page.cpp). These stand in for them, so that the page holds none
// of their code nor the SDL they call.
#include "display/show.h"

namespace platform::internal {

bool OpenSurfacePath(SDL_Window*, pixman_image_t*)
{
    return false;
}
void PutOnSurface(const Changed*) {}
void RebindSurface() {}
void SurfaceShowsFrom(pixman_image_t*) {}
void CloseSurfacePath() {}

bool OpenGpuPath(SDL_Window*, pixman_image_t*, bool*, int*)
{
    return false;
}
void PutOnGpu(const Changed*) {}
void DrawGpuTexture() {}
void PresentOnGpu() {}
void GpuShowsFrom(pixman_image_t*) {}
void CloseGpuPath() {}

}  // namespace platform::internal
