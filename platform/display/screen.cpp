// Platform: showing the canvas in the window, when its picture changed. Without a GPU the
// changed part is scaled by us into SDL's window surface and GL is never loaded; with a GPU it
// goes up into one streaming texture that the GPU scales; in a page, the page puts it into its
// canvas. A frame whose picture did not change is not shown, and costs only its pacing.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "canvas/drawable.h"
#include "canvas/drawlist.h"
#include "display/letterbox.h"
#include "display/pacer.h"
#include "display/video.h"
#include "display/window.h"
#include "input/input.h"
#include "internal.h"
#include "os/os.h"
#include "seam.h"

namespace platform {
namespace {

enum class Path { kNone, kHeadless, kSurface, kGpu, kPage };

// Changes this close together are shown as one box, and past this many boxes, one box around
// them all: each box shown costs a call to the display.
constexpr int kBoxGap = 8;
constexpr int kMostBoxes = 48;

struct Screen
{
    Path path = Path::kNone;
    SDL_Window* window = nullptr;
    std::optional<FramePacer> pacer;
    ScreenRect rect{};

    // The picture as last shown, at the canvas's size: what the screen shows, and what a
    // window that needs repainting gets again. In a page, in the page's byte order.
    pixman_image_t* shown = nullptr;
    std::unique_ptr<uint32_t[]> shownPixels;
    internal::Region changed;  // of the canvas, since it was last shown
    // Room kept from frame to frame: the boxes shown, and the same in the words of the output.
    std::vector<pixman_box32_t> boxes;
    std::vector<SDL_Rect> rects;
    std::vector<os::Box> pageBoxes;
    int presentCount = 0;
    int shownCount = 0;
    int lastShownArea = 0;

    // Without a GPU: SDL's window surface (SDL owns it) seen as a pixman image, and the
    // enlarged canvas of the sharp-bilinear fit.
    SDL_Surface* surface = nullptr;
    pixman_image_t* surfaceImage = nullptr;
    pixman_image_t* enlarged = nullptr;
    std::vector<uint32_t> enlargedPixels;
    bool sendWholeSurface = true;
    bool rebind = false;
    bool windowChanged = false;  // since the last frame was shown

    // With a GPU: the canvas as a texture, and the enlarged canvas as a render target.
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* canvasTexture = nullptr;
    SDL_Texture* enlargedTexture = nullptr;
    int enlargedScale = 0;
} screen;

// Pacing reads and sleeps on one clock, to a fraction of a millisecond.
double NowMs()
{
    return os::MonotonicMs();
}

// Minimised or hidden, a window's presents may stop waiting for the blank.
bool WindowHidden()
{
    return (SDL_GetWindowFlags(screen.window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
}

int CanvasWidth()
{
    return pixman_image_get_width(screen.shown);
}
int CanvasHeight()
{
    return pixman_image_get_height(screen.shown);
}

// What the player asked for in LANEPOP_VIDEO: "software", "gpu", or nothing to let us choose.
enum class Wanted { kAny, kSoftware, kGpu };
Wanted WantedPath()
{
    const char* v = SDL_getenv("LANEPOP_VIDEO");
    if (!v || !*v) return Wanted::kAny;
    if (std::strcmp(v, "software") == 0) return Wanted::kSoftware;
    if (std::strcmp(v, "gpu") == 0) return Wanted::kGpu;
    os::WriteError("lanepop: LANEPOP_VIDEO is either software or gpu; choosing by itself\n");
    return Wanted::kAny;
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
    if (screen.surfaceImage) pixman_image_unref(screen.surfaceImage);
    if (screen.enlarged) pixman_image_unref(screen.enlarged);
    screen.surfaceImage = screen.enlarged = nullptr;
    screen.enlargedPixels.clear();
    screen.surface = nullptr;
}

// Takes a new or resized window surface: black bars once, the canvas's place, scratch space.
bool BindSurface(SDL_Surface* s)
{
    DropSurfaceImages();
    const auto format = PixmanFormat(s->format->format);
    if (!format) return false;
    screen.surfaceImage =
        pixman_image_create_bits(*format, s->w, s->h, static_cast<uint32_t*>(s->pixels), s->pitch);
    if (!screen.surfaceImage) return false;
    screen.surface = s;
    const pixman_color_t black{0, 0, 0, 0xffff};
    const pixman_box32_t all{0, 0, s->w, s->h};
    pixman_image_fill_boxes(PIXMAN_OP_SRC, screen.surfaceImage, &black, 1, &all);
    screen.rect = LetterboxRect(s->w, s->h, CanvasWidth(), CanvasHeight());
    if (!screen.rect.nearest && screen.rect.prescale > 1) {
        const int w = CanvasWidth() * screen.rect.prescale,
                  h = CanvasHeight() * screen.rect.prescale;
        screen.enlargedPixels.assign(static_cast<size_t>(w) * h, 0);
        screen.enlarged =
            pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, screen.enlargedPixels.data(), w * 4);
    }
    screen.sendWholeSurface = true;
    return true;
}

bool OpenSurfacePath()
{
    SDL_Surface* s = SDL_GetWindowSurface(screen.window);
    if (!s || !BindSurface(s)) return false;
    screen.path = Path::kSurface;
    screen.pacer.emplace(false, 0);  // putting an image on the screen never waits
    return true;
}

// Scales the shown picture into the window surface and sends it to the screen: the boxes
// `changed` of it, or all of it when null (or when the surface is new).
void PutOnSurface(const std::vector<pixman_box32_t>* changed)
{
    SDL_Surface* s = SDL_GetWindowSurface(screen.window);  // the same one until a resize
    if (!s) return;
    // A new surface may reuse the old one's addresses: its size tells them apart.
    const bool fresh = s == screen.surface && screen.surfaceImage && !screen.rebind &&
                       pixman_image_get_data(screen.surfaceImage) == s->pixels &&
                       pixman_image_get_width(screen.surfaceImage) == s->w &&
                       pixman_image_get_height(screen.surfaceImage) == s->h;
    screen.rebind = false;
    if (!fresh && !BindSurface(s)) return;
    if (screen.sendWholeSurface || !changed) {
        ScaleCanvas(screen.shown, screen.surfaceImage, screen.rect, screen.enlarged);
        SDL_UpdateWindowSurface(screen.window);
        screen.sendWholeSurface = false;
        return;
    }
    ScaleCanvas(screen.shown, screen.surfaceImage, screen.rect, screen.enlarged, changed->data(),
                static_cast<int>(changed->size()));
    std::vector<SDL_Rect>& rects = screen.rects;
    rects.clear();
    for (const pixman_box32_t& c : *changed) {
        const pixman_box32_t o = OutputBox(screen.rect, CanvasWidth(), CanvasHeight(), c);
        if (o.x2 > o.x1 && o.y2 > o.y1)
            rects.push_back(SDL_Rect{o.x1, o.y1, o.x2 - o.x1, o.y2 - o.y1});
    }
    SDL_UpdateWindowSurfaceRects(screen.window, rects.data(), static_cast<int>(rects.size()));
}

void ShowOnSurface(const std::vector<pixman_box32_t>* changed)
{
    PutOnSurface(changed);
    const double shown = NowMs();  // SDL waits for the X server to have taken the picture
    os::SleepUntil(screen.pacer->Shown(shown, shown, WindowHidden()));
}

bool OpenGpuPath()
{
    screen.renderer =
        SDL_CreateRenderer(screen.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!screen.renderer) return false;
    screen.canvasTexture =
        SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                          CanvasWidth(), CanvasHeight());
    if (!screen.canvasTexture) {
        SDL_DestroyRenderer(screen.renderer);
        screen.renderer = nullptr;
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(screen.renderer, &info);
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(screen.window);
    const int refresh =
        SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 ? mode.refresh_rate : 0;
    screen.path = Path::kGpu;
    screen.pacer.emplace((info.flags & SDL_RENDERER_PRESENTVSYNC) != 0, refresh);
    return true;
}

// The canvas enlarged to a whole multiple on the GPU, for the smooth fit that follows.
SDL_Texture* EnlargedTexture(int scale)
{
    if (screen.enlargedTexture && screen.enlargedScale == scale) return screen.enlargedTexture;
    if (screen.enlargedTexture) SDL_DestroyTexture(screen.enlargedTexture);
    screen.enlargedTexture =
        SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                          CanvasWidth() * scale, CanvasHeight() * scale);
    screen.enlargedScale = scale;
    if (screen.enlargedTexture)
        SDL_SetTextureScaleMode(screen.enlargedTexture, SDL_ScaleModeLinear);
    return screen.enlargedTexture;
}

// The canvas texture, scaled, into the renderer's back buffer.
void DrawCanvasTexture()
{
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(screen.renderer, &outW, &outH);
    const ScreenRect r = LetterboxRect(outW, outH, CanvasWidth(), CanvasHeight());
    const SDL_Rect dst{r.x, r.y, r.width, r.height};
    SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
    SDL_RenderClear(screen.renderer);
    SDL_Texture* enlarged =
        !r.nearest && r.prescale > 1 && SDL_RenderTargetSupported(screen.renderer)
            ? EnlargedTexture(r.prescale)
            : nullptr;
    SDL_SetTextureScaleMode(screen.canvasTexture,
                            r.nearest || enlarged ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    if (enlarged && SDL_SetRenderTarget(screen.renderer, enlarged) == 0) {
        SDL_RenderCopy(screen.renderer, screen.canvasTexture, nullptr, nullptr);
        SDL_SetRenderTarget(screen.renderer, nullptr);
        SDL_RenderCopy(screen.renderer, enlarged, nullptr, &dst);
    } else {
        SDL_RenderCopy(screen.renderer, screen.canvasTexture, nullptr, &dst);
    }
}

// The boxes `changed` of the shown picture (all of it when null) into the canvas texture.
void UpdateTexture(const std::vector<pixman_box32_t>* changed)
{
    const auto* pixels = reinterpret_cast<const uint8_t*>(pixman_image_get_data(screen.shown));
    const int pitch = pixman_image_get_stride(screen.shown);
    if (!changed) {
        SDL_UpdateTexture(screen.canvasTexture, nullptr, pixels, pitch);
        return;
    }
    for (const pixman_box32_t& c : *changed) {
        const SDL_Rect r{c.x1, c.y1, c.x2 - c.x1, c.y2 - c.y1};
        SDL_UpdateTexture(screen.canvasTexture, &r,
                          pixels + static_cast<size_t>(c.y1) * pitch + c.x1 * 4, pitch);
    }
}

void ShowOnGpu(const std::vector<pixman_box32_t>* changed)
{
    UpdateTexture(changed);
    DrawCanvasTexture();
    const double ready = NowMs();
    SDL_RenderPresent(screen.renderer);
    FramePacer& pacer = *screen.pacer;
    const double wakeAt = pacer.Shown(ready, NowMs(), WindowHidden());
    if (pacer.WantsProbe()) {
        // The same picture once more: the screen does not change, the time it takes does.
        const double began = NowMs();
        DrawCanvasTexture();
        SDL_RenderPresent(screen.renderer);
        pacer.Probed(began, NowMs());
    }
    os::SleepUntil(wakeAt);
}

// In a page: the page puts the boxes `changed` of the shown picture (all of it when null) into
// its canvas, which the browser shows at its next frame.
void PutInPage(const std::vector<pixman_box32_t>* changed)
{
    std::vector<os::Box>& boxes = screen.pageBoxes;
    boxes.clear();
    if (!changed) boxes.push_back(os::Box{0, 0, CanvasWidth(), CanvasHeight()});
    for (size_t i = 0; changed && i < changed->size(); ++i) {
        const pixman_box32_t& c = (*changed)[i];
        boxes.push_back(os::Box{c.x1, c.y1, c.x2, c.y2});
    }
    os::PutInPage(pixman_image_get_data(screen.shown), CanvasWidth(), CanvasHeight(), boxes.data(),
                  static_cast<int>(boxes.size()));
}

// The same, and the program goes on at the page's next animation frame.
void ShowInPage(const std::vector<pixman_box32_t>* changed)
{
    PutInPage(changed);
    const double now = NowMs();
    os::SleepUntil(screen.pacer->Shown(now, now, WindowHidden()));
}

// Shows the boxes `changed` of the shown picture, or all of it when null, on the path chosen.
void Show(const std::vector<pixman_box32_t>* changed)
{
    if (screen.path == Path::kSurface) ShowOnSurface(changed);
    if (screen.path == Path::kGpu) ShowOnGpu(changed);
    if (screen.path == Path::kPage) ShowInPage(changed);
}

// A frame not shown waits only for its turn, on the game's own schedule.
void SkipFrame()
{
    if (screen.pacer) os::SleepUntil(screen.pacer->Skipped(NowMs(), WindowHidden()));
}

// The shown picture, in the page's byte order there, and in the canvas's elsewhere.
bool MakeShownPicture(int width, int height, bool page)
{
    const pixman_format_code_t format = page ? PIXMAN_a8b8g8r8 : PIXMAN_x8r8g8b8;
    screen.shown = internal::NewImage(format, width, height, screen.shownPixels);
    if (!screen.shown) return false;
    if (format == PIXMAN_a8b8g8r8) {  // opaque black, as the page's canvas takes it
        std::fill_n(screen.shownPixels.get(), static_cast<size_t>(width) * height, 0xff000000u);
    }
    return true;
}

bool OpenWindow()
{
    // Without this SDL would back even its window surface with a GL renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    internal::DisplayFacts facts;
    screen.window = internal::OpenGameWindow(CanvasWidth(), CanvasHeight(), &facts);
    if (!screen.window) return false;
    if (os::PageShowsWindow()) {
        screen.path = Path::kPage;
        screen.pacer.emplace(false, 0);  // the page's animation frames pace what it shows
        internal::ShowGameWindow();
        return true;
    }
    const Wanted wanted = WantedPath();
    const bool gpu = wanted == Wanted::kGpu || (wanted == Wanted::kAny && facts.gpu);
    const bool opened =
        gpu ? OpenGpuPath() || OpenSurfacePath() : OpenSurfacePath() || OpenGpuPath();
    if (!opened) {
        SDL_SetError("%s", internal::OnTheDisplay(SDL_GetError()).c_str());
        return false;
    }
    internal::ShowGameWindow();
    return true;
}

void DropShownPicture()
{
    if (screen.shown) pixman_image_unref(screen.shown);
    screen.shown = nullptr;
    screen.shownPixels.reset();
    pixman_region32_clear(screen.changed.get());
}

int Area(const std::vector<pixman_box32_t>& boxes)
{
    int area = 0;
    for (const pixman_box32_t& b : boxes) area += (b.x2 - b.x1) * (b.y2 - b.y1);
    return area;
}

}  // namespace

bool OpenDisplay(int width, int height)
{
    CloseDisplay();
    DropShownPicture();
    const bool headless = internal::Seam().headless;
    bool ok = internal::OpenCanvas(width, height) &&
              MakeShownPicture(width, height, !headless && os::PageShowsWindow());
    if (!ok) SDL_SetError("the display: no memory for the picture");
    if (ok && headless)
        screen.path = Path::kHeadless;
    else if (ok)
        ok = OpenWindow();
    if (!ok) {
        os::WriteError(std::string("lanepop: cannot open ") + SDL_GetError() + "\n");
        CloseDisplay();
        return false;
    }
    screen.presentCount = screen.shownCount = screen.lastShownArea = 0;
    ClearScreen();
    FlushKeys();
    return true;
}

// The shown picture stays, so that a test can still look at the last frame after the end.
void CloseDisplay()
{
    DropSurfaceImages();
    if (screen.enlargedTexture) SDL_DestroyTexture(screen.enlargedTexture);
    if (screen.canvasTexture) SDL_DestroyTexture(screen.canvasTexture);
    if (screen.renderer) SDL_DestroyRenderer(screen.renderer);
    screen.enlargedTexture = screen.canvasTexture = nullptr;
    screen.renderer = nullptr;
    internal::CloseGameWindow();
    screen.window = nullptr;
    screen.path = Path::kNone;
    screen.pacer.reset();
    screen.windowChanged = false;
    internal::CloseCanvas();
}

void Present()
{
    internal::StartPendingSounds();
    if (!internal::CanvasOpen()) return;
    ++screen.presentCount;
    internal::TakeChanges(screen.changed.get());
    if (pixman_region32_not_empty(screen.changed.get()) || screen.windowChanged) {
        int n = 0;
        const pixman_box32_t* changed = pixman_region32_rectangles(screen.changed.get(), &n);
        std::vector<pixman_box32_t>& boxes = screen.boxes;
        BoxesToShow(changed, n, kBoxGap, kMostBoxes, &boxes);
        pixman_image_t* canvas = internal::CanvasImage();
        for (const pixman_box32_t& b : boxes) {
            pixman_image_composite32(PIXMAN_OP_SRC, canvas, nullptr, screen.shown, b.x1, b.y1, 0, 0,
                                     b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1);
        }
        pixman_region32_clear(screen.changed.get());
        ++screen.shownCount;
        screen.lastShownArea = Area(boxes);
        const bool whole = screen.windowChanged;
        screen.windowChanged = false;
        Show(whole ? nullptr : &boxes);
    } else {
        SkipFrame();
    }
    if (screen.path == Path::kHeadless && internal::Seam().frameHook) internal::Seam().frameHook();
}

namespace internal {
void RepaintWholeWindow()
{
    screen.rebind = true;
    screen.windowChanged = true;
}

void ShowAgainIfWindowChanged()
{
    if (!screen.windowChanged) return;
    screen.windowChanged = false;
    if (screen.path == Path::kSurface) PutOnSurface(nullptr);
    if (screen.path == Path::kPage) PutInPage(nullptr);
    if (screen.path == Path::kGpu) {
        DrawCanvasTexture();  // the texture holds the picture shown
        SDL_RenderPresent(screen.renderer);
    }
}

void ResetScreenState()
{
    CloseDisplay();
    ResetWindowState();
    DropShownPicture();
    screen = Screen{};
}
}  // namespace internal

namespace seam {
void UseHeadless()
{
    internal::Seam().headless = true;
}

const uint32_t* LastPresented()
{
    return screen.presentCount == 0 ? nullptr : screen.shownPixels.get();
}

int PresentCount()
{
    return screen.presentCount;
}

int ShownCount()
{
    return screen.shownCount;
}

int LastShownArea()
{
    return screen.lastShownArea;
}
}  // namespace seam
}  // namespace platform
