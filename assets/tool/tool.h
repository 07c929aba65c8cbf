// Asset generator: the shared pieces of the tool that builds our pictures and sounds.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace assetgen {

struct Rgb
{
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// An RGB picture, pure black to start with.
struct Canvas
{
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Canvas() = default;
    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}
    Rgb& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Rgb& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// A grid of palette glyphs as written in the art sources.
struct Grid
{
    int width = 0, height = 0;
    std::vector<std::string> rows;
    char at(int x, int y) const { return rows[y][x]; }
};

struct ArtSource
{
    std::map<char, Rgb> palette;
    std::map<std::string, Grid> grids;
};

// Reads a file of `palette ... end`, `grid NAME ... end` and `letter NAME ... end` blocks.
// Exits with a message naming the file and line on any mistake.
ArtSource ReadArt(const std::string& path);

// The five pictures.
Canvas MakePimSheet(const ArtSource& art);
Canvas MakeScuttlerSheet(const ArtSource& art);
Canvas MakeShellSheet(const ArtSource& art);
Canvas MakePopSheet();
Canvas MakeLogo(const ArtSource& letters);

// The colour t of the way from a to b (t clamped to 0..1).
Rgb Mix(Rgb a, Rgb b, float t);

// Encodes a non-interlaced 8-bit RGB PNG (colour type 2, no alpha) in memory; with
// `blackIsClear`, an RGBA PNG instead in which pure black is fully transparent (for icons).
std::vector<uint8_t> EncodePng(const Canvas& canvas, bool blackIsClear = false);

// The desktop icon at size x size pixels: a Scuttler with its shell, from the game's own art.
Canvas MakeIcon(const ArtSource& art, int size);
// The picture beside the first and last pages of the Windows setup program.
Canvas MakeInstallerPanel(const ArtSource& art);

// The five sounds as 16-bit mono PCM WAV files at 22050 samples a second.
struct SoundFile
{
    std::string name;
    std::vector<uint8_t> bytes;
};
std::vector<SoundFile> MakeSounds();

}  // namespace assetgen
