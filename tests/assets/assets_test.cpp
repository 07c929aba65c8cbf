// Tests: the catalogue and the ten embedded files it serves.
#include <cmath>
#include <cstring>
#include <string>

#include "canvas/image.h"
#include "catalogue.h"
#include "fixture.h"
#include "game.h"
#include "sound/packed.h"
#include "sound/sound.h"

using namespace platform;

namespace {

// The first byte is widened before the shift, since 0x80 or more shifted by 24 would not fit an
// int. 00 00 01 93 gives 403.
uint32_t Be32(const unsigned char* p)
{
    return (uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
uint32_t Le32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}
// Callers cast the result to int16_t for samples: FE FF is 65534 here and -2 as a sample.
uint16_t Le16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Lists chunk types in file order. A chunk is a 4-byte length, a 4-byte type, the data and a
// 4-byte CRC, and the length counts the data alone: after the 8-byte signature, a 13-byte IHDR
// takes 25 bytes and the next chunk starts at 33.
std::vector<std::string> PngChunks(const AssetBytes& file)
{
    std::vector<std::string> ids;
    for (int32_t pos = 8; pos + 8 <= file.size;) {
        ids.emplace_back(reinterpret_cast<const char*>(file.bytes + pos + 4), 4);
        pos += 12 + static_cast<int32_t>(Be32(file.bytes + pos));
    }
    return ids;
}

class EmbeddedAssets : public ::testing::Test
{
  protected:
    // Runs once, before the suite's first test; the tests then look their files up by name.
    static void SetUpTestSuite() { RegisterEmbeddedAssets(); }
};

}  // namespace

TEST(Catalogue, MatchesNamesExactlyAndKeepsTheFirstRegistration)
{
    // Static, because the catalogue goes on holding the pointer after the test has ended.
    static const unsigned char first[] = {1, 2, 3}, second[] = {9};
    EXPECT_EQ(RegisterAsset("sample.bin", first, 3), 1);
    EXPECT_EQ(RegisterAsset("sample.bin", second, 1), 0);
    const AssetBytes found = FindAsset("sample.bin");
    EXPECT_EQ(found.bytes, first);  // served in place, not copied
    EXPECT_EQ(found.size, 3);
    // A lookup must not fold case, trim a space or guess the extension; a miss is a null pointer
    // with size 0.
    for (const char* miss : {"Sample.bin", "sample.BIN", "sample.bin ", "sample", ""}) {
        EXPECT_EQ(FindAsset(miss).bytes, nullptr) << miss;
        EXPECT_EQ(FindAsset(miss).size, 0) << miss;
    }
}

TEST_F(EmbeddedAssets, PicturesArePlainRgbPngsOfTheirSizeAndCells)
{
    const struct
    {
        const char* name;
        uint32_t width, height;
        // Cells are 32 by 32 and fill the sheet: 96 by 160 is 3 times 5, so 15. A 1 marks a
        // picture loaded whole.
        int cells;
    } pictures[] = {{"logo2.png", 403, 131, 1},
                    {"pim-sprite.png", 192, 32, 6},
                    {"scuttler-sprites.png", 96, 160, 15},
                    {"shell-sprites.png", 128, 160, 20},
                    {"pop-sprite.png", 96, 32, 3}};
    for (const auto& p : pictures) {
        const AssetBytes file = FindAsset(p.name);
        ASSERT_NE(file.bytes, nullptr) << p.name;
        // IHDR comes first in a PNG: 8 bytes of signature and 8 of chunk header put its width at
        // 16 and its height at 20.
        EXPECT_EQ(Be32(file.bytes + 16), p.width) << p.name;
        EXPECT_EQ(Be32(file.bytes + 20), p.height) << p.name;
        EXPECT_EQ(file.bytes[24], 8) << p.name;  // bits per channel
        EXPECT_EQ(file.bytes[25], 2) << p.name;  // truecolour, no alpha
        EXPECT_EQ(file.bytes[28], 0) << p.name;  // not interlaced
        const auto chunks = PngChunks(file);
        // tRNS would give an RGB picture transparency of its own, while here alpha is to come from
        // masking black.
        EXPECT_EQ(std::count(chunks.begin(), chunks.end(), "tRNS"), 0) << p.name;
        EXPECT_EQ(chunks.back(), "IEND") << p.name;
        const auto image = p.cells == 1 ? LoadImage(p.name, kImageDefault)
                                        : LoadAnimImage(p.name, 32, 32, 0, p.cells, kImageDefault);
        ASSERT_TRUE(image) << p.name;
        EXPECT_EQ(static_cast<int>(image->frames.size()), p.cells) << p.name;
    }
}

TEST_F(EmbeddedAssets, MaskingLeavesEmptyRowsClearAndOutlinesOpaque)
{
    const struct
    {
        const char* name;
        // The empty cells are the sheet's first row: a width of 96 gives 3, 128 gives 4.
        int cells, emptyCells;
    } sheets[] = {
        {"scuttler-sprites.png", 15, 3}, {"shell-sprites.png", 20, 4}, {"pim-sprite.png", 6, 0}};
    for (const auto& s : sheets) {
        const AssetBytes file = FindAsset(s.name);
        const auto picture = DecodePng(file.bytes, static_cast<size_t>(file.size));
        ASSERT_TRUE(picture);
        // Cut with the same numbers as the masked load, so frame f and pixel i mean the same place
        // in both. The raw cells have 3 bytes a pixel, the masked ones 4 with alpha last.
        const auto raw = CutCells(*picture, 32, 32, 0, s.cells);
        const auto masked = LoadAnimImage(s.name, 32, 32, 0, s.cells, kImageMasked);
        ASSERT_TRUE(masked);
        int outlines = 0;
        for (int f = 0; f < s.cells; ++f) {
            for (int i = 0; i < 32 * 32; ++i) {
                const uint8_t* in = &raw[f].pixels[i * 3];
                const uint8_t alpha = masked->frames[f].pixels[i * 4 + 3];
                const bool black = in[0] == 0 && in[1] == 0 && in[2] == 0;
                if (f < s.emptyCells) {
                    ASSERT_EQ(alpha, 0) << s.name << " frame " << f;
                }
                // Exact black alone is cleared; every other colour must be fully opaque.
                ASSERT_EQ(alpha, black ? 0 : 255) << s.name << " frame " << f;
                outlines += in[0] == 19 && in[1] == 19 && in[2] == 19;
            }
        }
        // Guards the art itself: outlines drawn in pure black would be masked away, and the alpha
        // checks above would still pass.
        EXPECT_GT(outlines, 50) << s.name << " draws its outlines in (19, 19, 19)";
    }
}

TEST_F(EmbeddedAssets, SoundsAreMonoPcmWavsOfTheirLengthWithChunksInOrder)
{
    const struct
    {
        const char* name;
        double ms;
    } sounds[] = {{"lp_kick.wav", 181},
                  {"lp_stomp.wav", 275},
                  {"lp_bump.wav", 215},
                  {"lp_breakblock.wav", 547},
                  {"lp_gameover.wav", 3774}};
    for (const auto& s : sounds) {
        // Built in packed, each unpacks to its file.
        const AssetBytes asset = FindAsset(s.name);
        std::vector<uint8_t> wav;
        bool packed = false;
        ASSERT_TRUE(UnpackSound(asset.bytes, static_cast<size_t>(asset.size), &wav, &packed))
            << s.name;
        // Borrows wav's memory, so wav must stay unchanged while file is used.
        const AssetBytes file{wav.data(), static_cast<int32_t>(wav.size())};
        ASSERT_EQ(std::memcmp(file.bytes, "RIFF", 4), 0);
        ASSERT_EQ(std::memcmp(file.bytes + 8, "WAVE", 4), 0);
        EXPECT_EQ(Le32(file.bytes + 4) + 8, static_cast<uint32_t>(file.size)) << s.name;
        std::vector<std::string> ids;
        uint32_t dataBytes = 0;
        const unsigned char* fmt = nullptr;
        const unsigned char* data = nullptr;
        for (int32_t pos = 12; pos + 8 <= file.size;) {
            const std::string id(reinterpret_cast<const char*>(file.bytes + pos), 4);
            const uint32_t size = Le32(file.bytes + pos + 4);
            ids.push_back(id);
            if (id == "fmt ") {
                EXPECT_EQ(size, 16u) << s.name;
                fmt = file.bytes + pos + 8;
            }
            if (id == "data") {
                dataBytes = size;
                data = file.bytes + pos + 8;
            }
            // Chunks start on even offsets: a size of 5 moves on by 8 + 5 + 1 = 14, though the
            // size field still says 5.
            pos += 8 + static_cast<int32_t>(size + (size & 1));
        }
        EXPECT_EQ(ids, (std::vector<std::string>{"fmt ", "data", "LIST", "lped", "bext", "smpl"}))
            << s.name;
        ASSERT_NE(fmt, nullptr);
        EXPECT_EQ(Le16(fmt), 1) << "PCM";
        EXPECT_EQ(Le16(fmt + 2), 1) << "mono";
        EXPECT_EQ(Le32(fmt + 4), 22050u);
        EXPECT_EQ(Le16(fmt + 12), 2) << "block align";
        EXPECT_EQ(Le16(fmt + 14), 16) << "bits";
        // Two bytes a sample and 22.05 samples a millisecond: 181 ms is about 3991 samples, and
        // the 1 ms allowed is about 22.
        EXPECT_NEAR(dataBytes / 2 / 22.05, s.ms, 1.0) << s.name;

        // Levels: peaks at or below -1 dBFS, and silence at both ends (no clicks).
        int peak = 0;
        for (uint32_t i = 0; i < dataBytes / 2; ++i)
            peak = std::max(peak, std::abs(static_cast<int16_t>(Le16(data + 2 * i))));
        // -1 dBFS is about 0.89125 of full scale, and 32767 times that is about 29204. The lower
        // bound after it catches a sound that came out far too quiet.
        EXPECT_LE(peak, 29204) << s.name;
        EXPECT_GT(peak, 16000) << s.name;
        EXPECT_LT(std::abs(static_cast<int16_t>(Le16(data))), 200) << s.name;
        EXPECT_LT(std::abs(static_cast<int16_t>(Le16(data + dataBytes - 2))), 200) << s.name;

        const auto sound = LoadSound(s.name, 0);
        ASSERT_TRUE(sound) << s.name;
        EXPECT_EQ(sound->rate, 22050);
        // One sample for each two bytes of data, so loading must keep the file's length as well as
        // its rate.
        EXPECT_EQ(sound->samples->size(), dataBytes / 2) << s.name;
    }
}

using LoadedAssets = GameTest;

TEST_F(LoadedAssets, EachPictureHasItsFramesAndFlags)
{
    const struct
    {
        const platform::Image* image;
        const char* name;
        size_t frames;
        bool filtered;
    } pictures[] = {
        {logoImage.get(), "logo", 1, true},
        {pimImage.get(), "Pim", 6, true},
        {scuttlerImage.get(), "Scuttlers", 15, false},
        {shellImage.get(), "shells", 20, false},
        {popImage.get(), "pops", 3, true},
    };
    for (const auto& p : pictures) {
        ASSERT_TRUE(p.image) << p.name;
        EXPECT_EQ(p.image->frames.size(), p.frames) << p.name;
        EXPECT_EQ(p.image->filtered, p.filtered) << p.name;
        for (const Frame& f : p.image->frames)
            EXPECT_EQ(f.channels, 4) << p.name << " is masked, so it carries alpha";
        // The handle is the middle of a frame. Dividing by 2.0f keeps the half: a width of 403
        // gives 201.5, not 201.
        EXPECT_EQ(p.image->handleX, p.image->frames[0].width / 2.0f) << p.name;
        EXPECT_EQ(p.image->handleY, p.image->frames[0].height / 2.0f) << p.name;
    }
    for (const auto* sound : {kickSound.get(), stompSound.get(), bumpSound.get(), breakSound.get(),
                              gameOverSound.get()}) {
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->rate, 22050);
    }
}
