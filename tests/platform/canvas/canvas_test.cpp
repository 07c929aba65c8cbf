// Tests: 2D drawing on the headless canvas: blending, colour, scale, mirroring, text, clipping.
#include "canvas/canvas.h"
#include "canvas/image.h"
#include "display/video.h"
#include "fixture.h"

using namespace platform;

namespace {

// A solid-coloured image of w x h whose left half is `left` and right half `right`.
std::unique_ptr<Image> TwoToneImage(int w, int h, Rgb left, Rgb right)
{
    auto image = std::make_unique<Image>();
    // Four bytes a pixel: red, green, blue, alpha. The cast to size_t comes first so that the
    // product is not computed in int.
    Frame f{w, h, 4, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The halving is in whole pixels, so an odd width gives the extra column to the right
            // half.
            const Rgb c = x < w / 2 ? left : right;
            uint8_t* p = &f.pixels[(static_cast<size_t>(y) * w + x) * 4];
            // Full alpha in every pixel, so that any transparency seen in a test comes from
            // SetAlpha.
            p[0] = static_cast<uint8_t>(c.r), p[1] = static_cast<uint8_t>(c.g),
            p[2] = static_cast<uint8_t>(c.b), p[3] = 255;
        }
    }
    image->frames.push_back(std::move(f));
    // The handle is the centre: a 4 x 4 image drawn at (50, 50) covers 48 to 51 both ways.
    image->handleX = w / 2.0f;
    image->handleY = h / 2.0f;
    return image;
}

// Leaves white at full alpha for the test that follows. Scale and blend mode are not touched, so
// call it before changing either, or the fill itself would be scaled or blended.
void FillAll(int r, int g, int b)
{
    SetColour(r, g, b);
    SetAlpha(1);
    FillRect(0, 0, kCanvasWidth, kCanvasHeight);
    SetColour(255, 255, 255);
}

}  // namespace

using DrawTest = HeadlessTest;

TEST_F(DrawTest, AlphaBlendingMixesRectanglesWithWhatLiesBeneath)
{
    FillAll(0, 0, 200);
    SetColour(200, 100, 0);
    SetAlpha(0.5f);
    FillRect(10, 10, 4, 4);
    // Half of (200, 100, 0) plus half of (0, 0, 200). The rectangle covers columns 10 to 13, so 14
    // keeps the background.
    EXPECT_TRUE(Near(CanvasAt(11, 11), Rgb{100, 50, 100})) << CanvasAt(11, 11);
    EXPECT_EQ(CanvasAt(14, 11), (Rgb{0, 0, 200}));
}

TEST_F(DrawTest, AdditiveBlendingAddsAndSaturates)
{
    FillAll(0, 0, 128);
    SetBlend(kBlendAdd);
    SetColour(128, 0, 0);
    FillRect(0, 0, 10, 10);
    FillRect(0, 0, 5, 10);
    // Column 7 is covered by one rectangle and gets 128 red. Column 2 is covered by both, and 128
    // + 128 = 256 stops at 255. Blue stays at 128 because the added colour has none.
    EXPECT_EQ(CanvasAt(7, 5), (Rgb{128, 0, 128}));
    EXPECT_EQ(CanvasAt(2, 5), (Rgb{255, 0, 128}));
}

TEST_F(DrawTest, ImagesAreMultipliedByColourAndAlpha)
{
    FillAll(0, 0, 0);
    const auto white = TwoToneImage(4, 4, Rgb{255, 255, 255}, Rgb{255, 255, 255});
    SetColour(255, 128, 0);
    DrawImage(white.get(), 50, 50, 0);
    EXPECT_TRUE(Near(CanvasAt(49, 49), Rgb{255, 128, 0}));
    SetColour(255, 255, 255);
    SetAlpha(0.5f);
    DrawImage(white.get(), 100, 100, 0);
    EXPECT_TRUE(Near(CanvasAt(99, 99), Rgb{128, 128, 128})) << CanvasAt(99, 99);
    SetBlend(kBlendAdd);  // added to what lies beneath, scaled by alpha
    SetColour(200, 0, 100);
    DrawImage(white.get(), 100, 100, 0);
    // The alpha of 0.5 still holds, so (100, 0, 50) is added to the grey of 128 left by the
    // previous drawing.
    EXPECT_TRUE(Near(CanvasAt(99, 99), Rgb{228, 128, 178})) << CanvasAt(99, 99);
}

TEST_F(DrawTest, RectanglesScaleAboutTheirCornerAndExtendLeftForNegativeWidth)
{
    FillAll(0, 0, 0);
    SetColour(255, 255, 255);
    // A width of -20 covers columns 80 to 99; the starting column 100 itself is not drawn.
    FillRect(100, 10, -20, 5);
    EXPECT_EQ(CanvasAt(80, 12), (Rgb{255, 255, 255}));
    EXPECT_EQ(CanvasAt(99, 12), (Rgb{255, 255, 255}));
    EXPECT_EQ(CanvasAt(79, 12), (Rgb{0, 0, 0}));
    EXPECT_EQ(CanvasAt(100, 12), (Rgb{0, 0, 0}));

    // 5 x 5 becomes 10 x 15 with the corner fixed at (200, 100), so the last column is 209 and the
    // last row 114.
    SetScale(2, 3);
    FillRect(200, 100, 5, 5);
    EXPECT_EQ(CanvasAt(209, 114), (Rgb{255, 255, 255}));
    EXPECT_EQ(CanvasAt(210, 114), (Rgb{0, 0, 0}));
    EXPECT_EQ(CanvasAt(209, 115), (Rgb{0, 0, 0}));
    EXPECT_EQ(CanvasAt(199, 100), (Rgb{0, 0, 0}));
}

TEST_F(DrawTest, ImagesAreCentredOnTheirHandleAndMirroredByANegativeScale)
{
    FillAll(0, 0, 0);
    const Rgb red{255, 0, 0}, green{0, 255, 0};
    const auto image = TwoToneImage(8, 4, red, green);
    // 8 x 4 about (50, 50) covers columns 46 to 53 and rows 48 to 51, with the colours meeting
    // between 49 and 50. The black checks lie one pixel outside.
    DrawImage(image.get(), 50, 50, 0);
    EXPECT_EQ(CanvasAt(46, 48), red);
    EXPECT_EQ(CanvasAt(49, 51), red);
    EXPECT_EQ(CanvasAt(50, 48), green);
    EXPECT_EQ(CanvasAt(53, 51), green);
    EXPECT_EQ(CanvasAt(45, 48), (Rgb{0, 0, 0}));
    EXPECT_EQ(CanvasAt(54, 48), (Rgb{0, 0, 0}));
    EXPECT_EQ(CanvasAt(50, 47), (Rgb{0, 0, 0}));

    // The mirror line runs through the handle, so the image keeps columns 146 to 153 and just the
    // halves change places.
    SetScale(-1, 1);
    DrawImage(image.get(), 150, 50, 0);
    EXPECT_EQ(CanvasAt(146, 48), green);
    EXPECT_EQ(CanvasAt(153, 48), red);

    SetScale(2, 2);  // twice the size, still centred
    DrawImage(image.get(), 300, 100, 0);
    // 16 x 8 about (300, 100): columns 292 to 307 and rows 96 to 103.
    EXPECT_EQ(CanvasAt(292, 96), red);
    EXPECT_EQ(CanvasAt(307, 103), green);
    EXPECT_EQ(CanvasAt(291, 96), (Rgb{0, 0, 0}));
    EXPECT_EQ(CanvasAt(308, 103), (Rgb{0, 0, 0}));
}

TEST_F(DrawTest, OffThePixelGridFilteredImagesAreSmoothedAndOthersKeepHardEdges)
{
    FillAll(0, 0, 0);
    const Rgb red{255, 0, 0}, green{0, 255, 0}, black{0, 0, 0};
    auto image = TwoToneImage(4, 4, red, green);
    // Half a pixel right of the grid: each canvas pixel takes half of two image pixels.
    image->filtered = true;
    // The image now spans 48.5 to 52.5. Columns 48 and 52 are half covered, and column 50 takes
    // half red and half green.
    DrawImage(image.get(), 50.5f, 50, 0);
    EXPECT_TRUE(Near(CanvasAt(48, 49), Rgb{128, 0, 0})) << CanvasAt(48, 49);  // half off the edge
    EXPECT_EQ(CanvasAt(49, 49), red);
    EXPECT_TRUE(Near(CanvasAt(50, 49), Rgb{128, 128, 0})) << CanvasAt(50, 49);
    EXPECT_TRUE(Near(CanvasAt(52, 49), Rgb{0, 128, 0})) << CanvasAt(52, 49);
    EXPECT_EQ(CanvasAt(53, 49), black);
    // The same drawing ten pixels further on is the same picture ten pixels further on, as
    // the logo and its shadow are.
    DrawImage(image.get(), 60.5f, 60, 0);
    // Columns 47 to 54 take in the soft edges and a black column at either end, so a shift or a
    // different blend at the borders would show.
    for (int x = 47; x < 55; ++x) EXPECT_EQ(CanvasAt(x + 10, 59), CanvasAt(x, 49)) << x;
    SetScale(-1, 1);  // mirrored about the same point
    DrawImage(image.get(), 150.5f, 50, 0);
    EXPECT_TRUE(Near(CanvasAt(148, 49), Rgb{0, 128, 0})) << CanvasAt(148, 49);
    EXPECT_EQ(CanvasAt(149, 49), green);
    EXPECT_TRUE(Near(CanvasAt(152, 49), Rgb{128, 0, 0})) << CanvasAt(152, 49);
    // Smoothed when enlarged, too: a two-tone image at scale 3 blends across its middle.
    SetScale(3, 3);
    DrawImage(image.get(), 200, 200, 0);
    EXPECT_TRUE(Near(CanvasAt(195, 200), red)) << CanvasAt(195, 200);
    // The image covers 194 to 205 and the colours meet at 200. Column 200 lies a sixth of an image
    // pixel past that line, so it mixes both, while 195 is far enough away to be pure.
    EXPECT_NE(CanvasAt(200, 200), red);
    EXPECT_NE(CanvasAt(200, 200), green);
    // The unfiltered drawing at 50.5 below is checked at actual size, so the enlargement must not
    // carry over.
    SetScale(1, 1);

    // Unfiltered: the nearest pixel, so the picture moves by whole pixels and stays pure.
    image->filtered = false;
    DrawImage(image.get(), 50.5f, 100, 0);
    // The same half-pixel offset as before, but each column takes one image pixel whole: 48 to 51
    // are filled and 52 stays black.
    EXPECT_EQ(CanvasAt(48, 99), red);
    EXPECT_EQ(CanvasAt(49, 99), red);
    EXPECT_EQ(CanvasAt(50, 99), green);
    EXPECT_EQ(CanvasAt(51, 99), green);
    EXPECT_EQ(CanvasAt(52, 99), black);
    SetScale(3, 3);
    DrawImage(image.get(), 200, 300, 0);
    EXPECT_EQ(CanvasAt(199, 300), red);
    // Enlarged three times, the colours still change sharply between columns 199 and 200.
    EXPECT_EQ(CanvasAt(200, 300), green);
}

TEST_F(DrawTest, MissingImagesAndFramesDrawNothing)
{
    FillAll(0, 0, 0);
    const auto image = TwoToneImage(4, 4, Rgb{255, 0, 0}, Rgb{255, 0, 0});
    // A null image, then frames 1 and -1 of an image whose single frame is 0. Drawing any of them
    // would turn (49, 49) red.
    DrawImage(nullptr, 50, 50, 0);
    DrawImage(image.get(), 50, 50, 1);
    DrawImage(image.get(), 50, 50, -1);
    EXPECT_EQ(CanvasAt(49, 49), (Rgb{0, 0, 0}));
}

TEST_F(DrawTest, TextIsPlacedFromItsTopLeftAndEnlargedByTheScale)
{
    FillAll(0, 0, 0);
    // 'A' has ink across columns 2 to 4 of its top row, which is row 4 of the 8 x 16 cell.
    DrawText("A", 10, 20);
    // 10 + 2 = 12 across and 20 + 4 = 24 down. The pixels to the left and above are blank parts of
    // the cell.
    EXPECT_EQ(CanvasAt(12, 24), (Rgb{255, 255, 255}));
    EXPECT_EQ(CanvasAt(14, 24), (Rgb{255, 255, 255}));
    EXPECT_EQ(CanvasAt(11, 24), (Rgb{0, 0, 0}));
    EXPECT_EQ(CanvasAt(12, 23), (Rgb{0, 0, 0}));

    SetScale(2, 2);
    DrawText("AA", 100, 100);
    // The offsets double as well: 100 + 2 * 2 = 104 and 100 + 4 * 2 = 108. Each ink pixel becomes
    // a 2 x 2 block, so (105, 109) is lit too.
    EXPECT_EQ(CanvasAt(104, 108), (Rgb{255, 255, 255}));
    EXPECT_EQ(CanvasAt(105, 109), (Rgb{255, 255, 255}));
    EXPECT_EQ(CanvasAt(103, 108), (Rgb{0, 0, 0}));
    EXPECT_EQ(CanvasAt(104 + 16, 108), (Rgb{255, 255, 255}));  // the advance is 16 at scale 2
}

TEST_F(DrawTest, TextWidthIsEightPixelsADrawableCharacterAtAnyScale)
{
    EXPECT_EQ(TextWidth(""), 0);
    EXPECT_EQ(TextWidth("Lanepop"), 56);
    SetScale(3, 3);
    // Six characters at 8 pixels, not 144: the scale is left out, so a caller placing enlarged
    // text has to multiply by it.
    EXPECT_EQ(TextWidth("123456"), 48);
    EXPECT_EQ(TextWidth("a\tb\x80"), 16);  // codes outside 32..127 are skipped
}

TEST_F(DrawTest, DrawingIsClippedAtTheScreenEdges)
{
    FillAll(0, 0, 0);
    SetColour(255, 255, 255);
    // Of the 20 x 20 square columns and rows 0 to 9 remain, so (10, 10) is black. The next one
    // keeps its top left 10 x 10 pixels.
    FillRect(-10, -10, 20, 20);
    FillRect(630, 470, 100, 100);
    const auto image = TwoToneImage(8, 8, Rgb{0, 255, 0}, Rgb{0, 255, 0});
    // Rows 475 to 482 and columns -4 to 3, so the image crosses the left and bottom edges at once.
    // The text runs from column 600 to 655, past the right edge.
    DrawImage(image.get(), 0, 479, 0);
    DrawText("clipped", 600, 470);
    EXPECT_EQ(CanvasAt(0, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(CanvasAt(9, 9), (Rgb{255, 255, 255}));
    EXPECT_EQ(CanvasAt(10, 10), (Rgb{0, 0, 0}));
    EXPECT_EQ(CanvasAt(639, 479), (Rgb{255, 255, 255}));
    EXPECT_EQ(CanvasAt(2, 477), (Rgb{0, 255, 0}));
}

TEST_F(DrawTest, PresentKeepsTheFrameAndClearFillsBlack)
{
    FillAll(10, 20, 30);
    Present();
    // Clearing after Present shows that the presented picture is separate from the canvas, and
    // that clearing does not present anything by itself.
    ClearScreen();
    EXPECT_EQ(PresentedAt(320, 240), (Rgb{10, 20, 30}));
    EXPECT_EQ(CanvasAt(320, 240), (Rgb{0, 0, 0}));
    EXPECT_EQ(seam::PresentCount(), 1);
}
