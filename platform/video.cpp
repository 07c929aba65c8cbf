// Platform: the window (or the headless canvas of tests), drawing state, rectangles and images.
#include "video.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "font.h"
#include "image.h"
#include "input.h"
#include "internal.h"
#include "present.h"
#include "seam.h"

namespace platform {
namespace {

// Draws rectangles, images and text onto one canvas, then shows or captures it. OpenDisplay must
// succeed first: it picks a full-screen window with a texture as canvas, or a memory surface with
// a software renderer, and without a renderer the drawing calls do nothing. The setters only store
// values in the shared `video` state, and each draw reads them at the moment it is made. Present
// scales the texture to the window, or copies the surface where tests can read it. Textures belong
// to the renderer, so a generation number tells images when theirs are gone and must be rebuilt.
struct Video
{
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* target = nullptr;   // the canvas on a real screen
    SDL_Surface* surface = nullptr;  // the canvas in headless mode
    SDL_Texture* font = nullptr;
    unsigned generation = 1;  // bumped whenever a renderer goes, with all its textures
    double due = 0;
    std::string title;
    bool pointerHidden = false;

    int red = 255, green = 255, blue = 255;
    float alpha = 1;
    float scaleX = 1, scaleY = 1;
    int blend = kBlendAlpha;

    std::vector<uint32_t> presented;
    int presentCount = 0;
} video;

// Rounds to the nearest byte instead of truncating, so alpha 0.5 gives 127.5 and then 128.
// SetAlpha keeps the value in 0..1, so the result fits a byte.
Uint8 AlphaByte()
{
    return static_cast<Uint8>(std::lround(video.alpha * 255.0f));
}
// Any mode other than kBlendAdd falls back to ordinary alpha blending.
SDL_BlendMode SdlBlend()
{
    return video.blend == kBlendAdd ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

double NowMs()
{
    return static_cast<double>(SDL_GetPerformanceCounter()) * 1000.0 /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// Returns null when the texture cannot be created, which callers must allow for. RGBA32 means the
// byte order R, G, B, A on any machine, the order ToRgba writes; the pitch is in bytes, hence four
// per pixel.
SDL_Texture* MakeTexture(int width, int height, const uint32_t* rgba, bool filtered)
{
    SDL_Texture* t = SDL_CreateTexture(video.renderer, SDL_PIXELFORMAT_RGBA32,
                                       SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, rgba, width * 4);
    SDL_SetTextureScaleMode(t, filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return t;
}

// Expands three-channel pixels to four with full alpha and keeps the alpha of four-channel ones.
// Pixel 5 of a three-channel frame starts at byte 15.
std::vector<uint32_t> ToRgba(const Frame& f)
{
    std::vector<uint32_t> out(static_cast<size_t>(f.width) * f.height);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t* p = &f.pixels[i * f.channels];
        const uint8_t a = f.channels == 4 ? p[3] : 255;
        uint8_t bytes[4] = {p[0], p[1], p[2], a};
        // Copying bytes keeps R first in memory whatever the machine's byte order, which shifting
        // into an integer would not.
        std::memcpy(&out[i], bytes, 4);
    }
    return out;
}

// Call only when the image's generation is out of date: the old pointers are dropped without being
// destroyed, because they went with their renderer.
void MakeImageTextures(const Image& image)
{
    image.textures.clear();
    for (const Frame& f : image.frames) {
        const auto rgba = ToRgba(f);
        // A failed texture is stored as null, so indexes still match the frames and DrawImage can
        // skip just that one.
        image.textures.push_back(MakeTexture(f.width, f.height, rgba.data(), image.filtered));
    }
    image.generation = video.generation;
}

// Lays the glyphs side by side in a single row, white on transparent, so that the colour
// modulation in DrawTexture gives text its colour.
void MakeFontTexture()
{
    std::vector<uint32_t> rgba(static_cast<size_t>(kGlyphCount) * kGlyphWidth * kGlyphHeight, 0);
    const int atlasWidth = kGlyphCount * kGlyphWidth;
    for (int g = 0; g < kGlyphCount; ++g) {
        for (int row = 0; row < kGlyphHeight; ++row) {
            for (int col = 0; col < kGlyphWidth; ++col) {
                if (!GlyphPixel(g + kFirstGlyph, col, row)) continue;
                // With 96 glyphs of 8 pixels the atlas is 768 wide, so glyph 2, row 1, column 3
                // lands at 768 + 16 + 3 = 787.
                rgba[static_cast<size_t>(row) * atlasWidth + g * kGlyphWidth + col] = 0xffffffffu;
            }
        }
    }
    video.font = MakeTexture(atlasWidth, kGlyphHeight, rgba.data(), false);
}

// Draws a texture with (x, y) as the place of its handle, scaled and mirrored about it.
void DrawTexture(SDL_Texture* t, const SDL_Rect* src, float width, float height, float handleX,
                 float handleY, float x, float y)
{
    SDL_SetTextureColorMod(t, video.red, video.green, video.blue);
    SDL_SetTextureAlphaMod(t, AlphaByte());
    SDL_SetTextureBlendMode(t, SdlBlend());
    const float sx = std::fabs(video.scaleX), sy = std::fabs(video.scaleY);
    int flip = SDL_FLIP_NONE;
    float hx = handleX, hy = handleY;
    // Mirroring moves the handle to the other side of the picture. For width 32, handle 8, scale
    // -2 and x 100, hx becomes 24 and the picture spans 52 to 116, with its handle still on 100.
    if (video.scaleX < 0) {
        flip |= SDL_FLIP_HORIZONTAL;
        hx = width - handleX;
    }
    if (video.scaleY < 0) {
        flip |= SDL_FLIP_VERTICAL;
        hy = height - handleY;
    }
    const SDL_FRect dst{x - hx * sx, y - hy * sy, width * sx, height * sy};
    SDL_RenderCopyExF(video.renderer, t, src, &dst, 0.0, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
}

// The generation must change here, or images would go on using, or destroy a second time, textures
// that no longer exist.
void DropRenderer()
{
    if (video.renderer) SDL_DestroyRenderer(video.renderer);  // takes its textures with it
    video.renderer = nullptr;
    video.target = nullptr;
    video.font = nullptr;
    ++video.generation;
}

// Never starts SDL's video subsystem, so it needs no screen. The renderer draws straight into the
// surface, which must outlive it.
bool OpenHeadless(int width, int height)
{
    // No alpha channel on the canvas: nothing reads it, and blending skips it, which makes
    // the software renderer's blends about a sixth cheaper.
    video.surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (video.surface) video.renderer = SDL_CreateSoftwareRenderer(video.surface);
    return video.renderer != nullptr;
}

// On failure this returns with whatever was already made; OpenDisplay then calls CloseDisplay to
// release it.
bool OpenWindow(int width, int height)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // The window takes the desktop's own size and place, so that the screen is filled even
    // where nothing honours the full-screen request (an X server without a window manager).
    SDL_DisplayMode desktop{};
    int windowW = width, windowH = height;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
        windowW = desktop.w;
        windowH = desktop.h;
    }
    video.window = SDL_CreateWindow(video.title.c_str(), 0, 0, windowW, windowH,
                                    SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (!video.window) return false;
    video.renderer = SDL_CreateRenderer(
        video.window, -1,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    // Falls back to software rendering when no accelerated renderer is available. Both attempts
    // ask for render targets, since the canvas is a texture.
    if (!video.renderer) {
        video.renderer = SDL_CreateRenderer(video.window, -1,
                                            SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!video.renderer) return false;
    video.target = SDL_CreateTexture(video.renderer, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_TARGET, width, height);
    // The canvas stays the render target between frames, so drawing calls need not select it;
    // Present leaves it only while showing the frame.
    if (!video.target || SDL_SetRenderTarget(video.renderer, video.target) != 0) return false;
    SDL_SetTextureBlendMode(video.target, SDL_BLENDMODE_NONE);  // copied to the screen as it is
    SDL_StopTextInput();
    if (video.pointerHidden) SDL_ShowCursor(SDL_DISABLE);
    video.due = NowMs();
    return true;
}

}  // namespace

// Textures are destroyed only if they belong to the current renderer. Entries may be null where
// creation failed.
Image::~Image()
{
    if (generation != video.generation) return;  // its renderer already took them
    for (SDL_Texture* t : textures) {
        if (t) SDL_DestroyTexture(t);
    }
}

void SetAppTitle(const std::string& title)
{
    // Kept as well as applied, so a title set before the window exists is used when OpenWindow
    // creates it.
    video.title = title;
    if (video.window) SDL_SetWindowTitle(video.window, title.c_str());
}

bool OpenDisplay(int width, int height)
{
    // Opening again starts from a closed display; images that outlive the change get new textures
    // at their next draw.
    CloseDisplay();
    const bool ok =
        internal::Seam().headless ? OpenHeadless(width, height) : OpenWindow(width, height);
    if (!ok) {
        // The message is printed before CloseDisplay, whose own SDL calls could replace the error
        // text.
        std::fprintf(stderr, "lanepop: cannot open the display: %s\n", SDL_GetError());
        CloseDisplay();
        return false;
    }
    MakeFontTexture();
    // A new target texture has undefined contents until it is cleared.
    ClearScreen();
    FlushKeys();
    return true;
}

// Copes with a partly opened display and with repeated calls, since each pointer is tested and
// then reset. The renderer goes first because it draws into the window or the surface.
void CloseDisplay()
{
    DropRenderer();
    if (video.window) SDL_DestroyWindow(video.window);
    video.window = nullptr;
    if (video.surface) SDL_FreeSurface(video.surface);
    video.surface = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void HidePointer()
{
    video.pointerHidden = true;
    if (video.window) SDL_ShowCursor(SDL_DISABLE);
}

void SetColour(int red, int green, int blue)
{
    video.red = std::clamp(red, 0, 255);
    video.green = std::clamp(green, 0, 255);
    video.blue = std::clamp(blue, 0, 255);
}

void SetAlpha(float alpha)
{
    video.alpha = std::clamp(alpha, 0.0f, 1.0f);
}

void SetScale(float x, float y)
{
    video.scaleX = x;
    video.scaleY = y;
}

void SetBlend(int mode)
{
    video.blend = mode;
}

void FillRect(float x, float y, float width, float height)
{
    if (!video.renderer) return;
    float w = width * video.scaleX, h = height * video.scaleY;
    // SDL gets a positive size: x 100, width 20 and scale -1.5 give w = -30, which becomes x 70
    // and w 30.
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    // An opaque rectangle blends to exactly its own colour, so a wide one may take the plain
    // fill, a fraction of the per-pixel blend on a software canvas. Narrow ones stay on the
    // blend: the plain fill pays a fixed start-up cost on every row that outweighs it there.
    const Uint8 alpha = AlphaByte();
    // Alpha from about 0.9981 upwards rounds to 255 and counts as opaque. Additive blending is
    // excluded because its result depends on what lies beneath.
    const bool opaque = alpha == 255 && video.blend != kBlendAdd && w >= 64;
    SDL_SetRenderDrawBlendMode(video.renderer, opaque ? SDL_BLENDMODE_NONE : SdlBlend());
    SDL_SetRenderDrawColor(video.renderer, video.red, video.green, video.blue, alpha);
    const SDL_FRect r{x, y, w, h};
    SDL_RenderFillRectF(video.renderer, &r);
}

void DrawImage(const Image* image, float x, float y, int frame)
{
    if (!video.renderer || !image || frame < 0 || frame >= static_cast<int>(image->frames.size()))
        return;
    // Textures are built at the first draw after a renderer change, so images can be loaded before
    // any display is open.
    if (image->generation != video.generation) MakeImageTextures(*image);
    SDL_Texture* t = image->textures[frame];
    if (!t) return;
    const Frame& f = image->frames[frame];
    DrawTexture(t, nullptr, f.width, f.height, image->handleX, image->handleY, x, y);
}

void DrawText(const std::string& text, float x, float y)
{
    if (!video.renderer || !video.font) return;
    float penX = x;
    // Unsigned, so bytes from 128 up compare as large codes and are skipped rather than turning
    // negative. Skipped codes do not move the pen.
    for (unsigned char c : text) {
        if (c < kFirstGlyph || c >= kFirstGlyph + kGlyphCount) continue;
        // With 32 as the first glyph, 'A' (65) is glyph 33 and starts at x = 264 in the atlas.
        const SDL_Rect src{(c - kFirstGlyph) * kGlyphWidth, 0, kGlyphWidth, kGlyphHeight};
        DrawTexture(video.font, &src, kGlyphWidth, kGlyphHeight, 0, 0, penX, y);
        penX += kGlyphWidth * video.scaleX;
    }
}

// Counts by the same range test as DrawText, so the two agree at scale 1: "A\nB" measures 16.
int TextWidth(const std::string& text)
{
    int n = 0;
    for (unsigned char c : text) n += (c >= kFirstGlyph && c < kFirstGlyph + kGlyphCount);
    return n * kGlyphWidth;
}

void Present()
{
    if (!video.renderer) return;
    if (video.surface) {
        // SDL may batch drawing commands; without the flush the surface could lack the latest
        // ones.
        SDL_RenderFlush(video.renderer);
        const auto* px = static_cast<const uint32_t*>(video.surface->pixels);
        video.presented.resize(static_cast<size_t>(video.surface->w) * video.surface->h);
        // Copied row by row because the pitch may be larger than width * 4, while `presented` is
        // packed tightly.
        for (int row = 0; row < video.surface->h; ++row) {
            std::memcpy(&video.presented[static_cast<size_t>(row) * video.surface->w],
                        reinterpret_cast<const uint8_t*>(px) + row * video.surface->pitch,
                        video.surface->w * 4);
        }
        ++video.presentCount;
        // Runs after the copy and the count, so the hook already sees this frame through
        // LastPresented and PresentCount.
        if (internal::Seam().frameHook) internal::Seam().frameHook();
        return;
    }
    // Clears the window itself to black, so the area around the scaled canvas holds no remains of
    // earlier frames.
    SDL_SetRenderTarget(video.renderer, nullptr);
    SDL_SetRenderDrawColor(video.renderer, 0, 0, 0, 255);
    SDL_RenderClear(video.renderer);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(video.renderer, &outW, &outH);
    const ScreenRect r = LetterboxRect(outW, outH, kCanvasWidth, kCanvasHeight);
    SDL_SetTextureScaleMode(video.target, r.nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    const SDL_Rect dst{r.x, r.y, r.width, r.height};
    SDL_RenderCopy(video.renderer, video.target, nullptr, &dst);
    const double wait = PaceFrame(video.due, NowMs());
    // Waits under a millisecond are skipped and fractions dropped, so 3.7 sleeps for 3.
    if (wait >= 1.0) SDL_Delay(static_cast<Uint32>(wait));
    SDL_RenderPresent(video.renderer);
    // Without this, the next frame's drawing would go to the window instead of the canvas.
    SDL_SetRenderTarget(video.renderer, video.target);
    ++video.presentCount;
}

void ClearScreen()
{
    if (!video.renderer) return;
    SDL_SetRenderDrawColor(video.renderer, 0, 0, 0, 255);
    SDL_RenderClear(video.renderer);
}

namespace internal {
// The generation continues upwards instead of restarting at 1, so an image made before the reset
// cannot match a later renderer by chance.
void ResetVideoSeam()
{
    const unsigned next = video.generation + 1;
    video = Video{};
    video.generation = next;
}
}  // namespace internal

namespace seam {

// Read by OpenDisplay, so it must be called before the display is opened.
void UseHeadless()
{
    internal::Seam().headless = true;
}

// Reads the canvas as drawn so far, presented or not. Gives 0 outside the canvas and when there is
// no headless surface.
uint32_t Pixel(int x, int y)
{
    if (!video.surface || x < 0 || y < 0 || x >= video.surface->w || y >= video.surface->h)
        return 0;
    SDL_RenderFlush(video.renderer);
    const auto* row =
        reinterpret_cast<const uint8_t*>(video.surface->pixels) + y * video.surface->pitch;
    uint32_t v;
    std::memcpy(&v, row + x * 4, 4);
    return v;
}

// Filled only by a headless Present; the next one overwrites the contents behind this reference.
const std::vector<uint32_t>& LastPresented()
{
    return video.presented;
}
int PresentCount()
{
    return video.presentCount;
}

bool SavePresentedPng(const char* path)
{
    if (video.presented.empty()) return false;
    std::vector<uint32_t> opaque(video.presented);
    // The canvas format has no alpha, so its spare byte is set to opaque in a copy before it is
    // written as alpha.
    for (uint32_t& p : opaque) p |= 0xff000000u;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = kCanvasWidth;
    img.height = kCanvasHeight;
    img.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in memory on little-endian machines
    return png_image_write_to_file(&img, path, 0, opaque.data(), 0, nullptr) != 0;
}

}  // namespace seam
}  // namespace platform
