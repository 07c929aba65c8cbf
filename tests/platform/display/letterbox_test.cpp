// Tests: the arithmetic of showing the canvas: letterboxing, the window's size, scaling the
// canvas to a screen.
#include <vector>

#include "display/letterbox.h"
#include "fixture.h"

using namespace platform;

TEST(LetterboxRect, WholeScalesFromTwoUpAndSharpBilinearBelow)
{
    const struct
    {
        int w, h;
        ScreenRect expected;
    } cases[] = {
        {1920, 1080, {320, 60, 1280, 960, 2, true}},
        {1366, 768, {171, 0, 1024, 768, 2, false}},  // 1.6: nearest to 2x, then smooth
        {1280, 800, {106, 0, 1067, 800, 2, false}},
        {1280, 1024, {0, 32, 1280, 960, 2, true}},
        {3440, 1440, {760, 0, 1920, 1440, 3, true}},
        {640, 480, {0, 0, 640, 480, 1, true}},  // exactly once: no smoothing
        {700, 500, {16, 0, 667, 500, 2, false}},
        {800, 600, {0, 0, 800, 600, 2, false}},
        {320, 240, {0, 0, 320, 240, 1, false}},  // smaller than the canvas: smooth alone
    };
    for (const auto& c : cases) {
        const ScreenRect r = LetterboxRect(c.w, c.h, 640, 480);
        EXPECT_EQ(r.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.width, c.expected.width) << c.w << "x" << c.h;
        EXPECT_EQ(r.height, c.expected.height) << c.w << "x" << c.h;
        EXPECT_EQ(r.prescale, c.expected.prescale) << c.w << "x" << c.h;
        EXPECT_EQ(r.nearest, c.expected.nearest) << c.w << "x" << c.h;
    }
}

// The rule that the page's layout follows too, on the cases both are tested against.
TEST(LetterboxRect, FitsAsThePageDoes)
{
    const struct
    {
        int w, h, width, height, prescale;
        bool sharp;
    } cases[] = {
#include "picture_fits.inc"
    };
    for (const auto& c : cases) {
        const ScreenRect r = LetterboxRect(c.w, c.h, 640, 480);
        EXPECT_EQ(r.width, c.width) << c.w << "x" << c.h;
        EXPECT_EQ(r.height, c.height) << c.w << "x" << c.h;
        EXPECT_EQ(r.prescale, c.prescale) << c.w << "x" << c.h;
        EXPECT_EQ(r.nearest, c.sharp) << c.w << "x" << c.h;
    }
}

namespace {

// A 32-bit image over pixels of its own, for the scaler.
struct Pixels
{
    Pixels(int w, int h, uint32_t fill)
        : width(w),
          data(static_cast<size_t>(w) * h, fill),
          image(pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, data.data(), w * 4))
    {
    }
    ~Pixels() { pixman_image_unref(image); }
    uint32_t At(int x, int y) const { return data[static_cast<size_t>(y) * width + x] & 0xffffff; }
    int width;
    std::vector<uint32_t> data;
    pixman_image_t* image;
};

constexpr uint32_t kBar = 0x123456;  // what the screen held before: the bars keep it

// Stripes three pixels wide, black and white: hard edges at every phase of the fit.
void Stripes(Pixels& canvas)
{
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x)
            canvas.data[static_cast<size_t>(y) * 640 + x] = x / 3 % 2 ? 0xffffff : 0;
    }
}

}  // namespace

TEST(WindowedSize, TheLargestWholeMultipleThatFitsAndNeverLess)
{
    const struct
    {
        int usableWidth, usableHeight, width, height;
    } cases[] = {
        {1920, 1080, 1280, 960},  {1920, 1040, 1280, 960}, {2560, 1400, 1280, 960},
        {3840, 2100, 2560, 1920}, {1366, 740, 640, 480},   {800, 600, 640, 480},
        {600, 400, 640, 480},  // a desktop smaller than the canvas still gets the canvas's size
    };
    for (const auto& c : cases) {
        const WindowSize s = WindowedSize(c.usableWidth, c.usableHeight, 640, 480);
        EXPECT_EQ(s.width, c.width) << c.usableWidth << "x" << c.usableHeight;
        EXPECT_EQ(s.height, c.height) << c.usableWidth << "x" << c.usableHeight;
    }
    // A window the player resized is letterboxed by the same rules as a screen.
    const ScreenRect r = LetterboxRect(1000, 900, 640, 480);
    EXPECT_EQ(r.width, 1000);
    EXPECT_EQ(r.height, 750);
    EXPECT_EQ(r.y, 75);
    EXPECT_FALSE(r.nearest);
}

TEST(ScaleCanvas, WholeScalesMakeEachCanvasPixelASquareBlockAndLeaveTheBars)
{
    Pixels canvas(640, 480, 0), screen(1920, 1080, kBar);
    for (size_t i = 0; i < canvas.data.size(); ++i)
        canvas.data[i] = static_cast<uint32_t>(i * 2654435761u) & 0xffffff;
    const ScreenRect r = LetterboxRect(1920, 1080, 640, 480);
    ScaleCanvas(canvas.image, screen.image, r, nullptr);
    for (int y = 0; y < 480; y += 7) {
        for (int x = 0; x < 640; x += 5) {
            const uint32_t want = canvas.At(x, y);
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(screen.At(320 + 2 * x + k % 2, 60 + 2 * y + k / 2), want)
                    << x << "," << y;
        }
    }
    EXPECT_EQ(screen.At(319, 500), kBar);
    EXPECT_EQ(screen.At(1600, 500), kBar);
    EXPECT_EQ(screen.At(900, 59), kBar);
    EXPECT_EQ(screen.At(900, 1020), kBar);
}

TEST(ScaleCanvas, BelowTwiceTheSharpBilinearFitSoftensEdgesByOnePixelAtMost)
{
    Pixels canvas(640, 480, 0), screen(1366, 768, kBar);
    Stripes(canvas);
    const ScreenRect r = LetterboxRect(1366, 768, 640, 480);
    Pixels enlarged(640 * r.prescale, 480 * r.prescale, 0);
    ScaleCanvas(canvas.image, screen.image, r, enlarged.image);
    // Along a row: pure black or white, with never two soft pixels side by side. A plain smooth
    // fit (1.6 times) would spread most edges over two.
    int soft = 0, run = 0;
    for (int x = r.x; x < r.x + r.width; ++x) {
        const uint32_t p = screen.At(x, 300);
        const bool pure = p == 0 || p == 0xffffff;
        run = pure ? 0 : run + 1;
        soft += !pure;
        ASSERT_LE(run, 1) << "at x " << x;
    }
    EXPECT_GT(soft, 0);
    EXPECT_LT(soft, r.width / 2);
    EXPECT_EQ(screen.At(r.x - 1, 300), kBar);
    EXPECT_EQ(screen.At(r.x + r.width, 300), kBar);
}
