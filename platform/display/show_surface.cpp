// Platform: showing the canvas without a GPU: we scale the changed part of the picture into
// SDL's window surface ourselves and send only those rectangles to the screen.
#include <optional>
#include <vector>

#include "display/letterbox.h"
#include "display/show.h"

namespace platform::internal {
namespace {

struct SurfacePath
{
    SDL_Window* window = nullptr;
    pixman_image_t* shown = nullptr;  // the picture to scale, owned by the frame cycle
    ScreenRect rect{};

    // SDL's window surface (SDL owns it) seen as a pixman image, and the enlarged canvas of the
    // sharp-bilinear fit.
    SDL_Surface* surface = nullptr;
    pixman_image_t* surfaceImage = nullptr;
    pixman_image_t* enlarged = nullptr;
    std::vector<uint32_t> enlargedPixels;
    bool sendWholeSurface = true;
    bool rebind = false;
    std::vector<SDL_Rect> rects;  // room kept from frame to frame
} path;

int CanvasWidth()
{
    return pixman_image_get_width(path.shown);
}
int CanvasHeight()
{
    return pixman_image_get_height(path.shown);
}

std::optional<pixman_format_code_t> PixmanFormat(Uint32 sdlFormat)
{
    switch (sdlFormat) {
        case SDL_PIXELFORMAT_RGB888:
            return PIXMAN_x8r8g8b8;
        case SDL_PIXELFORMAT_ARGB8888:
            return PIXMAN_a8r8g8b8;
        case SDL_PIXELFORMAT_BGR888:
            return PIXMAN_x8b8g8r8;
        case SDL_PIXELFORMAT_ABGR8888:
            return PIXMAN_a8b8g8r8;
        case SDL_PIXELFORMAT_RGB565:
            return PIXMAN_r5g6b5;
        case SDL_PIXELFORMAT_ARGB2101010:
            return PIXMAN_a2r10g10b10;
        default:
            return std::nullopt;
    }
}

void DropSurfaceImages()
{
    if (path.surfaceImage) pixman_image_unref(path.surfaceImage);
    if (path.enlarged) pixman_image_unref(path.enlarged);
    path.surfaceImage = path.enlarged = nullptr;
    path.enlargedPixels.clear();
    path.surface = nullptr;
}

// Takes a new or resized window surface: black bars once, the canvas's place, scratch space.
bool BindSurface(SDL_Surface* s)
{
    DropSurfaceImages();
    const auto format = PixmanFormat(s->format->format);
    if (!format) return false;
    path.surfaceImage =
        pixman_image_create_bits(*format, s->w, s->h, static_cast<uint32_t*>(s->pixels), s->pitch);
    if (!path.surfaceImage) return false;
    path.surface = s;
    const pixman_color_t black{0, 0, 0, 0xffff};
    const pixman_box32_t all{0, 0, s->w, s->h};
    pixman_image_fill_boxes(PIXMAN_OP_SRC, path.surfaceImage, &black, 1, &all);
    path.rect = LetterboxRect(s->w, s->h, CanvasWidth(), CanvasHeight());
    if (!path.rect.nearest && path.rect.prescale > 1) {
        const int w = CanvasWidth() * path.rect.prescale, h = CanvasHeight() * path.rect.prescale;
        path.enlargedPixels.assign(static_cast<size_t>(w) * h, 0);
        path.enlarged =
            pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, path.enlargedPixels.data(), w * 4);
    }
    path.sendWholeSurface = true;
    return true;
}

}  // namespace

bool OpenSurfacePath(SDL_Window* window, pixman_image_t* shown)
{
    path.window = window;
    path.shown = shown;
    SDL_Surface* s = SDL_GetWindowSurface(window);
    return s && BindSurface(s);
}

void PutOnSurface(const Changed* changed)
{
    SDL_Surface* s = SDL_GetWindowSurface(path.window);  // the same one until a resize
    if (!s) return;
    // A new surface may reuse the old one's addresses: its size tells them apart.
    const bool fresh = s == path.surface && path.surfaceImage && !path.rebind &&
                       pixman_image_get_data(path.surfaceImage) == s->pixels &&
                       pixman_image_get_width(path.surfaceImage) == s->w &&
                       pixman_image_get_height(path.surfaceImage) == s->h;
    path.rebind = false;
    if (!fresh && !BindSurface(s)) return;
    if (path.sendWholeSurface || !changed) {
        ScaleCanvas(path.shown, path.surfaceImage, path.rect, path.enlarged);
        SDL_UpdateWindowSurface(path.window);
        path.sendWholeSurface = false;
        return;
    }
    ScaleCanvas(path.shown, path.surfaceImage, path.rect, path.enlarged, changed->data(),
                static_cast<int>(changed->size()));
    std::vector<SDL_Rect>& rects = path.rects;
    rects.clear();
    for (const pixman_box32_t& c : *changed) {
        const pixman_box32_t o = OutputBox(path.rect, CanvasWidth(), CanvasHeight(), c);
        if (o.x2 > o.x1 && o.y2 > o.y1)
            rects.push_back(SDL_Rect{o.x1, o.y1, o.x2 - o.x1, o.y2 - o.y1});
    }
    SDL_UpdateWindowSurfaceRects(path.window, rects.data(), static_cast<int>(rects.size()));
}

void SurfaceShowsFrom(pixman_image_t* shown)
{
    path.shown = shown;
}

void RebindSurface()
{
    path.rebind = true;
}

void CloseSurfacePath()
{
    DropSurfaceImages();
    path = SurfacePath{};
}

}  // namespace platform::internal
