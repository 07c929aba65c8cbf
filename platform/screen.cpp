// Platform: the window, and showing the canvas in it once a frame. Without a GPU the canvas is
// scaled by us into SDL's window surface and GL is never loaded; with one it goes up as one
// streaming texture that the GPU scales.
#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "input.h"
#include "internal.h"
#include "present.h"
#include "seam.h"
#include "video.h"

namespace platform {
namespace {

enum class Path { kNone, kHeadless, kSurface, kGpu };

struct Screen
{
    Path path = Path::kNone;
    SDL_Window* window = nullptr;
    std::string title;
    bool pointerHidden = false;
    std::optional<FramePacer> pacer;
    ScreenRect rect{};

    // Without a GPU: SDL's window surface (SDL owns it) seen as a pixman image, and the
    // enlarged canvas of the sharp-bilinear fit.
    SDL_Surface* surface = nullptr;
    pixman_image_t* surfaceImage = nullptr;
    pixman_image_t* enlarged = nullptr;
    std::vector<uint32_t> enlargedPixels;
    bool sendWholeSurface = true;
    bool rebind = false;

    // With a GPU: the canvas as a texture, and the enlarged canvas as a render target.
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* canvasTexture = nullptr;
    SDL_Texture* enlargedTexture = nullptr;
    int enlargedScale = 0;
} screen;

double NowMs()
{
    return static_cast<double>(SDL_GetPerformanceCounter()) * 1000.0 /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void Sleep(double ms)
{
    if (ms >= 1.0) SDL_Delay(static_cast<Uint32>(ms));
}

int CanvasWidth()
{
    return pixman_image_get_width(internal::BackBuffer());
}
int CanvasHeight()
{
    return pixman_image_get_height(internal::BackBuffer());
}

// What the player asked for in LANEPOP_VIDEO: "software", "gpu", or nothing to let us choose.
enum class Wanted { kAny, kSoftware, kGpu };
Wanted WantedPath()
{
    const char* v = SDL_getenv("LANEPOP_VIDEO");
    if (!v || !*v) return Wanted::kAny;
    if (std::strcmp(v, "software") == 0) return Wanted::kSoftware;
    if (std::strcmp(v, "gpu") == 0) return Wanted::kGpu;
    std::fprintf(stderr, "lanepop: LANEPOP_VIDEO is either software or gpu; choosing by itself\n");
    return Wanted::kAny;
}

// What the display tells us before we choose how to show the canvas. Other video drivers than
// X11 (Wayland, KMS) are trusted to have a GPU and a window manager of some kind.
struct DisplayFacts
{
    bool gpu = true;
    bool windowManager = true;
};

// Asks the X server through SDL's own Xlib, loaded at run time as SDL loads it. An X server
// renders with a GPU when it offers DRI3 (the open-source drivers) or NV-GLX (NVIDIA's);
// without either, GL would be a software rasteriser, far slower to start and to draw than our
// own scaling. A window manager owns the WM_Sn selection of its screen.
DisplayFacts AskDisplay(SDL_Window* window)
{
    DisplayFacts facts;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return facts;
    void* x11 = SDL_LoadObject("libX11.so.6");
    if (!x11) return facts;
    using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
    using InternAtom = Atom (*)(Display*, const char*, int);
    using GetSelectionOwner = ::Window (*)(Display*, Atom);
    const auto query = reinterpret_cast<QueryExtension>(SDL_LoadFunction(x11, "XQueryExtension"));
    const auto intern = reinterpret_cast<InternAtom>(SDL_LoadFunction(x11, "XInternAtom"));
    const auto owner =
        reinterpret_cast<GetSelectionOwner>(SDL_LoadFunction(x11, "XGetSelectionOwner"));
    Display* d = info.info.x11.display;
    if (query) {
        int opcode = 0, event = 0, error = 0;
        facts.gpu = query(d, "DRI3", &opcode, &event, &error) ||
                    query(d, "NV-GLX", &opcode, &event, &error);
    }
    if (intern && owner) {
        const std::string selection = "WM_S" + std::to_string(DefaultScreen(d));
        facts.windowManager = owner(d, intern(d, selection.c_str(), False)) != None;
    }
    SDL_UnloadObject(x11);
    return facts;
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

void ShowOnSurface()
{
    SDL_Surface* s = SDL_GetWindowSurface(screen.window);  // the same one until a resize
    if (!s) return;
    const bool fresh = s == screen.surface && screen.surfaceImage && !screen.rebind &&
                       pixman_image_get_data(screen.surfaceImage) == s->pixels;
    screen.rebind = false;
    if (!fresh && !BindSurface(s)) return;
    ScaleCanvas(internal::BackBuffer(), screen.surfaceImage, screen.rect, screen.enlarged);
    Sleep(screen.pacer->WaitBefore(NowMs()));
    if (screen.sendWholeSurface) {
        SDL_UpdateWindowSurface(screen.window);
        screen.sendWholeSurface = false;
    } else {
        const SDL_Rect r{screen.rect.x, screen.rect.y, screen.rect.width, screen.rect.height};
        SDL_UpdateWindowSurfaceRects(screen.window, &r, 1);
    }
    screen.pacer->Presented(NowMs());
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

void ShowOnGpu()
{
    pixman_image_t* back = internal::BackBuffer();
    SDL_UpdateTexture(screen.canvasTexture, nullptr, pixman_image_get_data(back),
                      pixman_image_get_stride(back));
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
    Sleep(screen.pacer->WaitBefore(NowMs()));
    SDL_RenderPresent(screen.renderer);
    screen.pacer->Presented(NowMs());
}

// SDL falls back by itself on video drivers that show nothing (with no display it picks its
// "offscreen" one). Those count only when the player named them in SDL_VIDEODRIVER.
bool ShowsSomething(const char* driver)
{
    if (!driver) return false;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    for (std::string rest = asked ? asked : ""; !rest.empty();) {
        const size_t comma = rest.find(',');
        if (rest.substr(0, comma) == driver) return true;
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    }
    return false;
}

bool OpenWindow()
{
    // Without this SDL would back even its window surface with a GL renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    if (!ShowsSomething(SDL_GetCurrentVideoDriver())) {
        SDL_SetError("no display found (DISPLAY and WAYLAND_DISPLAY are not set)");
        return false;
    }
    // The window takes the desktop's own size and place, so that the screen is filled even
    // where nothing honours the full-screen request (an X server without a window manager).
    SDL_DisplayMode desktop{};
    int w = CanvasWidth(), h = CanvasHeight();
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
        w = desktop.w;
        h = desktop.h;
    }
    screen.window = SDL_CreateWindow(screen.title.c_str(), 0, 0, w, h,
                                     SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (!screen.window) return false;
    const DisplayFacts facts = AskDisplay(screen.window);
    // Without a window manager nothing answers a full-screen request (SDL would wait a tenth of
    // a second for an answer), and the borderless window already covers the screen.
    if (facts.windowManager) SDL_SetWindowFullscreen(screen.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowWindow(screen.window);
    const Wanted wanted = WantedPath();
    const bool gpu = wanted == Wanted::kGpu || (wanted == Wanted::kAny && facts.gpu);
    const bool opened =
        gpu ? OpenGpuPath() || OpenSurfacePath() : OpenSurfacePath() || OpenGpuPath();
    if (!opened) return false;
    SDL_StopTextInput();
    if (screen.pointerHidden) SDL_ShowCursor(SDL_DISABLE);
    return true;
}

}  // namespace

void SetAppTitle(const std::string& title)
{
    screen.title = title;
    if (screen.window) SDL_SetWindowTitle(screen.window, title.c_str());
}

bool OpenDisplay(int width, int height)
{
    CloseDisplay();
    bool ok = internal::OpenCanvas(width, height);
    if (ok && internal::Seam().headless)
        screen.path = Path::kHeadless;
    else if (ok)
        ok = OpenWindow();
    if (!ok) {
        std::fprintf(stderr, "lanepop: cannot open the display: %s\n", SDL_GetError());
        CloseDisplay();
        return false;
    }
    ClearScreen();
    FlushKeys();
    return true;
}

void CloseDisplay()
{
    DropSurfaceImages();
    if (screen.enlargedTexture) SDL_DestroyTexture(screen.enlargedTexture);
    if (screen.canvasTexture) SDL_DestroyTexture(screen.canvasTexture);
    if (screen.renderer) SDL_DestroyRenderer(screen.renderer);
    screen.enlargedTexture = screen.canvasTexture = nullptr;
    screen.renderer = nullptr;
    if (screen.window) SDL_DestroyWindow(screen.window);
    screen.window = nullptr;
    screen.path = Path::kNone;
    screen.pacer.reset();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    internal::CloseCanvas();
}

void HidePointer()
{
    screen.pointerHidden = true;
    if (screen.window) SDL_ShowCursor(SDL_DISABLE);
}

void Present()
{
    internal::StartPendingSounds();
    if (!internal::CanvasOpen()) return;
    if (screen.path == Path::kSurface) ShowOnSurface();
    if (screen.path == Path::kGpu) ShowOnGpu();
    const bool headless = screen.path == Path::kHeadless;
    internal::FramePresented(headless);
    if (headless && internal::Seam().frameHook) internal::Seam().frameHook();
}

namespace internal {
void RepaintWholeWindow()
{
    screen.rebind = true;
}

void ResetScreenState()
{
    CloseDisplay();
    screen = Screen{};
}
}  // namespace internal

namespace seam {
void UseHeadless()
{
    internal::Seam().headless = true;
}
}  // namespace seam
}  // namespace platform
