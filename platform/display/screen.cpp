// Platform: the frame cycle: the display's life, and each frame's picture taken from the canvas
// where it changed, shown on the path chosen at start (show.h: the window surface, the GPU, the
// page) and paced. A frame whose picture did not change is not shown, and costs only its pacing.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/drawable.h"
#include "canvas/drawlist.h"
#include "display/letterbox.h"
#include "display/pacer.h"
#include "display/show.h"
#include "display/sign.h"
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

    // The picture as last shown, at the canvas's size: what the screen shows, and what a
    // window that needs repainting gets again. In a page, in the page's byte order.
    pixman_image_t* shown = nullptr;
    std::unique_ptr<uint32_t[]> shownPixels;
    internal::Region changed;           // of the canvas, since it was last shown
    std::vector<pixman_box32_t> boxes;  // room kept from frame to frame: the boxes shown
    int presentCount = 0;
    int shownCount = 0;
    int lastShownArea = 0;
    bool windowChanged = false;  // since the last frame was shown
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

bool OpenSurface()
{
    if (!internal::OpenSurfacePath(screen.window, screen.shown)) return false;
    screen.path = Path::kSurface;
    screen.pacer.emplace(false, 0);  // putting an image on the screen never waits
    return true;
}

bool OpenGpu()
{
    bool vsync = false;
    int refreshHz = 0;
    if (!internal::OpenGpuPath(screen.window, screen.shown, &vsync, &refreshHz)) return false;
    screen.path = Path::kGpu;
    screen.pacer.emplace(vsync, refreshHz);
    return true;
}

void ShowOnSurface(const internal::Changed* changed, bool paced)
{
    internal::PutOnSurface(changed);
    const double shown = NowMs();  // SDL waits for the X server to have taken the picture
    if (paced) os::SleepUntil(screen.pacer->Shown(shown, shown, WindowHidden()));
}

void ShowOnGpu(const internal::Changed* changed, bool paced)
{
    internal::PutOnGpu(changed);
    const double ready = NowMs();
    internal::PresentOnGpu();
    if (!paced) return;
    FramePacer& pacer = *screen.pacer;
    const double wakeAt = pacer.Shown(ready, NowMs(), WindowHidden());
    if (pacer.WantsProbe()) {
        // The same picture once more: the screen does not change, the time it takes does.
        const double began = NowMs();
        internal::DrawGpuTexture();
        internal::PresentOnGpu();
        pacer.Probed(began, NowMs());
    }
    os::SleepUntil(wakeAt);
}

// The program goes on at the page's next animation frame.
void ShowInPage(const internal::Changed* changed, bool paced)
{
    internal::PutInPage(internal::OnScreen(), changed);
    const double now = NowMs();
    if (paced) os::SleepUntil(screen.pacer->Shown(now, now, WindowHidden()));
}

// Shows the boxes `changed` of the shown picture, or all of it when null, on the path chosen;
// `paced`, it then waits until shortly before the next frame is due.
void Show(const internal::Changed* changed, bool paced)
{
    if (screen.path == Path::kSurface) ShowOnSurface(changed, paced);
    if (screen.path == Path::kGpu) ShowOnGpu(changed, paced);
    if (screen.path == Path::kPage) ShowInPage(changed, paced);
}

int Area(const std::vector<pixman_box32_t>& boxes)
{
    int area = 0;
    for (const pixman_box32_t& b : boxes) area += (b.x2 - b.x1) * (b.y2 - b.y1);
    return area;
}

// The canvas's pixels that changed since they were last shown, into the shown picture and onto
// the screen; `paced` as for Show.
void ShowChanges(pixman_image_t* canvas, bool paced)
{
    int n = 0;
    const pixman_box32_t* changed = pixman_region32_rectangles(screen.changed.get(), &n);
    std::vector<pixman_box32_t>& boxes = screen.boxes;
    BoxesToShow(changed, n, kBoxGap, kMostBoxes, &boxes);
    for (const pixman_box32_t& b : boxes) internal::CopyBox(canvas, screen.shown, b);
    pixman_region32_clear(screen.changed.get());
    ++screen.shownCount;
    screen.lastShownArea = Area(boxes);
    internal::KeepSignOver(&boxes);
    const bool whole = screen.windowChanged;
    screen.windowChanged = false;
    Show(whole ? nullptr : &boxes, paced);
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
    const bool opened = gpu ? OpenGpu() || OpenSurface() : OpenSurface() || OpenGpu();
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

}  // namespace

bool OpenDisplay(int width, int height)
{
    // A replay started over keeps its window, which shows the frame it stood on until the
    // frame sought comes.
    if (internal::StartingOver() && screen.path != Path::kNone && CanvasWidth() == width &&
        CanvasHeight() == height && internal::OpenCanvas(width, height)) {
        screen.presentCount = 0;
        ClearScreen();
        FlushKeys();
        return true;
    }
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
    internal::DropSign();
    internal::CloseSurfacePath();
    internal::CloseGpuPath();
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
    // A replay passes over the frames that nobody would see (a seek, a speed above the
    // display's), and paces itself away from its own speed.
    const internal::FrameFate fate =
        internal::Replaying() ? internal::ReplayFrame() : internal::FrameFate::kShow;
    if (fate == internal::FrameFate::kPassOver) {
        internal::LeaveFrameUndrawn();
        internal::ReplayFramePresented();
    } else {
        internal::TakeChanges(screen.changed.get());
        const bool paced = fate == internal::FrameFate::kShow;
        if (pixman_region32_not_empty(screen.changed.get()) || screen.windowChanged)
            ShowChanges(internal::CanvasImage(), paced);
        else if (paced)
            SkipFrame();
    }
    if (screen.path == Path::kHeadless && internal::Seam().frameHook) internal::Seam().frameHook();
}

namespace internal {
void ShowHeldFrame()
{
    if (!CanvasOpen()) return;
    DrawHeldFrame();
    TakeDrawnChanges(screen.changed.get());
    ShowChanges(DrawnCanvas(), false);
}

void ShowOnScreen(const Changed& boxes)
{
    Show(&boxes, false);
}

void RepaintWholeWindow()
{
    internal::RebindSurface();
    screen.windowChanged = true;
}

void ShowAgainIfWindowChanged()
{
    if (!screen.windowChanged) return;
    screen.windowChanged = false;
    if (screen.path == Path::kSurface) PutOnSurface(nullptr);
    if (screen.path == Path::kPage) PutInPage(internal::OnScreen(), nullptr);
    if (screen.path == Path::kGpu) {
        DrawGpuTexture();  // the texture holds the picture shown
        PresentOnGpu();
    }
}

pixman_image_t* ShownPicture()
{
    return screen.shown;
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

const uint32_t* OnScreen()
{
    return screen.presentCount == 0 ? nullptr
                                    : reinterpret_cast<const uint32_t*>(
                                          pixman_image_get_data(platform::internal::OnScreen()));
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
