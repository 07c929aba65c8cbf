// Tests: PNG decoding, cutting sheets into cells, masking, and the loaders' failures.
#include <png.h>

#include "canvas/image.h"
#include "catalogue.h"
#include "fixture.h"

using namespace platform;

namespace {

// Exactly three bytes with no padding, in the order R, G, B. EncodeRgb hands rows of these to
// libpng as raw bytes, so another field or a new order would change what is encoded.
struct Pixel
{
    uint8_t r, g, b;
};

// Encodes an RGB PNG of w x h in memory, optionally with a gAMA chunk.
std::vector<uint8_t> EncodeRgb(int w, int h, const std::vector<Pixel>& pixels, double gamma = 0)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to here, so a failed encoding ends as an empty
    // vector.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Must come before png_write_info, which writes the chunks that precede the image data. A
    // gamma of 0 leaves the chunk out.
    if (gamma > 0) png_set_gAMA(png, info, gamma);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        png_write_row(png, reinterpret_cast<png_const_bytep>(&pixels[static_cast<size_t>(y) * w]));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Picture Sheet(int w, int h, Pixel fill)
{
    Picture p{w, h, 3, {}};
    for (int i = 0; i < w * h; ++i) p.pixels.insert(p.pixels.end(), {fill.r, fill.g, fill.b});
    return p;
}

// Steps by the frame's own channel count, so it works both before and after masking: in a 3-wide
// frame, pixel (1,1) starts at byte 12 with three channels and at byte 16 with four.
const uint8_t* At(const Frame& f, int x, int y)
{
    return &f.pixels[(static_cast<size_t>(y) * f.width + x) * f.channels];
}

}  // namespace

TEST(DecodePng, KeepsStoredValuesEvenWithAGammaChunk)
{
    // Decoding that applied this gamma could shift the middling values 100, 150 and 200, hence the
    // exact comparison below.
    const auto bytes = EncodeRgb(2, 1, {{100, 150, 200}, {1, 2, 3}}, 1.0);
    ASSERT_FALSE(bytes.empty());
    const auto picture = DecodePng(bytes.data(), bytes.size());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 2);
    EXPECT_EQ(picture->height, 1);
    EXPECT_EQ(picture->channels, 3);
    EXPECT_EQ(picture->pixels, (std::vector<uint8_t>{100, 150, 200, 1, 2, 3}));
}

TEST(DecodePng, RefusesTruncatedAndForeignBytes)
{
    const auto bytes = EncodeRgb(16, 16, std::vector<Pixel>(256, Pixel{9, 9, 9}));
    // The cuts fall at nothing at all, one byte short of the 8-byte signature, the signature
    // alone, and just past the header chunk, which ends at byte 33. The last drops the 12-byte end
    // chunk and one byte before it.
    for (size_t keep :
         {size_t{0}, size_t{7}, size_t{8}, size_t{40}, bytes.size() / 2, bytes.size() - 13}) {
        EXPECT_FALSE(DecodePng(bytes.data(), keep)) << keep << " bytes";
    }
    const uint8_t junk[] = "not a picture at all";
    EXPECT_FALSE(DecodePng(junk, sizeof junk));
    EXPECT_FALSE(DecodePng(nullptr, 100));
}

TEST(CutCells, TakesCellsLeftToRightThenDownAndRefusesTooMany)
{
    // A 3 x 5 sheet of 32-pixel cells, each cell's pixels holding its own number.
    Picture sheet = Sheet(96, 160, {0, 0, 0});
    // Only the red byte carries the number: x 70, y 40 gives 40 / 32 * 3 + 70 / 32 = 3 + 2 = 5.
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 96; ++x)
            sheet.pixels[(static_cast<size_t>(y) * 96 + x) * 3] =
                static_cast<uint8_t>(y / 32 * 3 + x / 32);
    // The sheet holds cells 0 to 14. Both requests reach for cell 15, and the answer is no frames
    // at all, not the ones that exist.
    EXPECT_TRUE(CutCells(sheet, 32, 32, 0, 16).empty());
    EXPECT_TRUE(CutCells(sheet, 32, 32, 1, 15).empty());
    const auto frames = CutCells(sheet, 32, 32, 0, 15);
    ASSERT_EQ(frames.size(), 15u);
    for (int k = 0; k < 15; ++k) {
        // Opposite corners together show that a cell is neither shifted nor run into its
        // neighbour.
        EXPECT_EQ(At(frames[k], 0, 0)[0], k);
        EXPECT_EQ(At(frames[k], 31, 31)[0], k);
    }
    const auto later = CutCells(sheet, 32, 32, 4, 2);
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(At(later[1], 5, 5)[0], 5);
    // Left-over pixels at the right and bottom are ignored.
    EXPECT_EQ(CutCells(Sheet(100, 40, {1, 1, 1}), 32, 32, 0, 3).size(), 3u);
    EXPECT_TRUE(CutCells(sheet, 0, 32, 0, 1).empty());
}

TEST(MaskFrame, MakesPureBlackTransparentWithTheAverageOfItsNeighbours)
{
    // 3 x 3: black centre and corner, coloured neighbours, one near-black outline pixel.
    Frame f{3, 3, 3, {}};
    const Pixel grid[9] = {{0, 0, 0},    {100, 0, 0}, {0, 0, 0},  //
                           {0, 50, 0},   {0, 0, 0},   {19, 19, 19},
                           {200, 0, 30}, {0, 0, 0},   {0, 0, 0}};
    for (const Pixel& p : grid) f.pixels.insert(f.pixels.end(), {p.r, p.g, p.b});
    MaskFrame(f);
    ASSERT_EQ(f.channels, 4);
    // Taken only after MaskFrame, which turns three channels into four and so moves every pixel's
    // bytes.
    const uint8_t* centre = At(f, 1, 1);
    // Neighbours not black: (100,0,0), (0,50,0), (19,19,19), (200,0,30).
    EXPECT_EQ(centre[0], (100 + 0 + 19 + 200) / 4);
    // Black neighbours count in neither sum nor divisor, and the division truncates: 69 / 4 is 17.
    EXPECT_EQ(centre[1], (0 + 50 + 19 + 0) / 4);
    EXPECT_EQ(centre[2], (0 + 0 + 19 + 30) / 4);
    EXPECT_EQ(centre[3], 0);
    EXPECT_EQ(At(f, 2, 1)[3], 255);  // the near-black outline stays opaque
    EXPECT_EQ(At(f, 2, 1)[0], 19);
    // This pixel is (200,0,30): one zero channel does not make it black.
    EXPECT_EQ(At(f, 0, 2)[3], 255);
}

TEST(MaskFrame, TakesNothingFromTheNextCellAndLeavesOwnAlphaAlone)
{
    // Two 2 x 1 cells: all black, then all red. The black cell must stay black underneath.
    Picture sheet{4, 1, 3, {0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0}};
    // Cutting comes before masking, so the red cell is out of reach when the black one looks for
    // neighbours.
    auto frames = CutCells(sheet, 2, 1, 0, 2);
    for (Frame& f : frames) MaskFrame(f);
    EXPECT_EQ(std::vector<uint8_t>(frames[0].pixels.begin(), frames[0].pixels.end()),
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0}));
    // With four channels already there, a black pixel keeps its alpha of 77 instead of getting 0.
    Frame own{1, 1, 4, {0, 0, 0, 77}};
    MaskFrame(own);
    EXPECT_EQ(own.pixels, (std::vector<uint8_t>{0, 0, 0, 77}));
}

TEST(LoadImage, GivesNoneForUnknownNamesBadBytesAndTooFewCells)
{
    // Static, so the pointers given to RegisterAsset stay valid after this test ends.
    static const auto good = EncodeRgb(64, 32, std::vector<Pixel>(64 * 32, Pixel{5, 6, 7}));
    // A correct PNG signature followed by two stray bytes, so a check of the signature alone would
    // let it through.
    static const uint8_t bad[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0};
    RegisterAsset("test-good.png", good.data(), static_cast<int32_t>(good.size()));
    RegisterAsset("test-bad.png", bad, sizeof bad);
    EXPECT_FALSE(LoadImage("no-such-file.png", kImageDefault));
    // Asset names are matched with regard to case.
    EXPECT_FALSE(LoadImage("Test-Good.png", kImageDefault));
    EXPECT_FALSE(LoadImage("test-bad.png", kImageDefault));
    // A 64 x 32 image has two such cells, so asking for three fails the whole load.
    EXPECT_FALSE(LoadAnimImage("test-good.png", 32, 32, 0, 3, kImageDefault));

    // Set before the loads that follow, whose handles land at half the frame's size: 16 for a
    // 32-pixel cell, 32 and 16 for the whole image.
    SetAutoMidHandle(true);
    const auto cells = LoadAnimImage("test-good.png", 32, 32, 0, 2, kImageMasked);
    ASSERT_TRUE(cells);
    EXPECT_EQ(cells->frames.size(), 2u);
    EXPECT_FALSE(cells->filtered);
    EXPECT_EQ(cells->handleX, 16.0f);
    EXPECT_EQ(cells->frames[0].channels, 4);
    const auto whole = LoadImage("test-good.png", kImageDefault);
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->filtered);
    EXPECT_EQ(whole->handleX, 32.0f);
    EXPECT_EQ(whole->handleY, 16.0f);
    const auto plain = LoadImage("test-good.png", 0);
    EXPECT_EQ(plain->frames[0].channels, 3);  // not masked
}
