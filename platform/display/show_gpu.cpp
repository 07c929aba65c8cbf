// Platform: showing the canvas with a GPU: one streaming texture takes the changed part of the
// picture, and the GPU scales it to the window, a whole multiple by nearest sampling and any
// step left over smoothly.
#include "display/letterbox.h"
#include "display/show.h"

namespace platform::internal {
namespace {

struct GpuPath
{
    pixman_image_t* shown = nullptr;  // the picture to upload, owned by the frame cycle
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* canvasTexture = nullptr;    // the canvas as it was last shown
    SDL_Texture* enlargedTexture = nullptr;  // a render target, canvas size x enlargedScale
    int enlargedScale = 0;
} path;

int CanvasWidth()
{
    return pixman_image_get_width(path.shown);
}
int CanvasHeight()
{
    return pixman_image_get_height(path.shown);
}

// The canvas enlarged to a whole multiple on the GPU, for the smooth fit that follows.
SDL_Texture* EnlargedTexture(int scale)
{
    if (path.enlargedTexture && path.enlargedScale == scale) return path.enlargedTexture;
    if (path.enlargedTexture) SDL_DestroyTexture(path.enlargedTexture);
    path.enlargedTexture =
        SDL_CreateTexture(path.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                          CanvasWidth() * scale, CanvasHeight() * scale);
    path.enlargedScale = scale;
    if (path.enlargedTexture) SDL_SetTextureScaleMode(path.enlargedTexture, SDL_ScaleModeLinear);
    return path.enlargedTexture;
}

// The boxes `changed` of the shown picture (all of it when null) into the canvas texture.
void UpdateTexture(const Changed* changed)
{
    const auto* pixels = reinterpret_cast<const uint8_t*>(pixman_image_get_data(path.shown));
    const int pitch = pixman_image_get_stride(path.shown);
    if (!changed) {
        SDL_UpdateTexture(path.canvasTexture, nullptr, pixels, pitch);
        return;
    }
    for (const pixman_box32_t& c : *changed) {
        const SDL_Rect r{c.x1, c.y1, c.x2 - c.x1, c.y2 - c.y1};
        SDL_UpdateTexture(path.canvasTexture, &r,
                          pixels + static_cast<size_t>(c.y1) * pitch + c.x1 * 4, pitch);
    }
}

}  // namespace

bool OpenGpuPath(SDL_Window* window, pixman_image_t* shown, bool* vsync, int* refreshHz)
{
    path.shown = shown;
    path.renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!path.renderer) return false;
    path.canvasTexture =
        SDL_CreateTexture(path.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                          CanvasWidth(), CanvasHeight());
    if (!path.canvasTexture) {
        SDL_DestroyRenderer(path.renderer);
        path.renderer = nullptr;
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(path.renderer, &info);
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    *refreshHz =
        SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 ? mode.refresh_rate : 0;
    *vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    return true;
}

void DrawGpuTexture()
{
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(path.renderer, &outW, &outH);
    const ScreenRect r = LetterboxRect(outW, outH, CanvasWidth(), CanvasHeight());
    const SDL_Rect dst{r.x, r.y, r.width, r.height};
    SDL_SetRenderDrawColor(path.renderer, 0, 0, 0, 255);
    SDL_RenderClear(path.renderer);
    SDL_Texture* enlarged = !r.nearest && r.prescale > 1 && SDL_RenderTargetSupported(path.renderer)
                                ? EnlargedTexture(r.prescale)
                                : nullptr;
    SDL_SetTextureScaleMode(path.canvasTexture,
                            r.nearest || enlarged ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    if (enlarged && SDL_SetRenderTarget(path.renderer, enlarged) == 0) {
        SDL_RenderCopy(path.renderer, path.canvasTexture, nullptr, nullptr);
        SDL_SetRenderTarget(path.renderer, nullptr);
        SDL_RenderCopy(path.renderer, enlarged, nullptr, &dst);
    } else {
        SDL_RenderCopy(path.renderer, path.canvasTexture, nullptr, &dst);
    }
}

void PutOnGpu(const Changed* changed)
{
    UpdateTexture(changed);
    DrawGpuTexture();
}

void GpuShowsFrom(pixman_image_t* shown)
{
    path.shown = shown;
}

void PresentOnGpu()
{
    SDL_RenderPresent(path.renderer);
}

void CloseGpuPath()
{
    if (path.enlargedTexture) SDL_DestroyTexture(path.enlargedTexture);
    if (path.canvasTexture) SDL_DestroyTexture(path.canvasTexture);
    if (path.renderer) SDL_DestroyRenderer(path.renderer);
    path = GpuPath{};
}

}  // namespace platform::internal
