// Asset generator: reads the pixel-art sources and lays out the character and shell sheets.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tool.h"

namespace assetgen {
namespace {

[[noreturn]] void Fail(const std::string& path, int line, const std::string& what)
{
    std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), line, what.c_str());
    std::exit(1);
}

// The three tones of each shell colour, from light to dark.
const Rgb kTones[4][3] = {
    {{238, 53, 49}, {213, 50, 46}, {139, 35, 33}},
    {{53, 175, 39}, {47, 147, 36}, {39, 114, 31}},
    {{42, 95, 185}, {37, 80, 150}, {32, 63, 115}},
    {{241, 157, 31}, {221, 144, 30}, {217, 111, 40}},
};

// Each colour also wears its own pattern on the main tone of a shell, so that colour is never
// the only way to tell them apart: red stripes, green spots, blue bands, orange chequers.
Rgb Patterned(int colour, int x, int y)
{
    const Rgb main = kTones[colour - 1][0];
    switch (colour) {
        case 1:
            return (x + y) % 4 == 0 ? kTones[0][2] : main;
        case 2:
            return (x % 3 == 1 && y % 3 == 1) ? Mix(main, {255, 255, 255}, 0.6f) : main;
        case 3:
            return y % 3 == 0 ? kTones[2][2] : main;
        default:
            return ((x / 2 + y / 2) % 2 == 0) ? kTones[3][2] : main;
    }
}

const Grid& Need(const ArtSource& art, const std::string& name)
{
    auto it = art.grids.find(name);
    if (it == art.grids.end()) Fail("art", 0, "no grid named " + name);
    return it->second;
}

// Paints a grid with its top-left corner at (left, top), mirrored if asked. The colour slots
// A, a and C take the tones of `colour`, with the colour's pattern on the main tone.
void Paint(Canvas& c, const ArtSource& art, const Grid& g, int left, int top, int colour = 0,
           bool mirror = false)
{
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            const char glyph = g.at(mirror ? g.width - 1 - x : x, y);
            if (glyph == '.') continue;
            const int px = left + x, py = top + y;
            if (!c.inside(px, py)) continue;
            if (colour && glyph == 'A')
                c.at(px, py) = Patterned(colour, px, py);
            else if (colour && glyph == 'a')
                c.at(px, py) = kTones[colour - 1][1];
            else if (colour && glyph == 'C')
                c.at(px, py) = kTones[colour - 1][2];
            else
                c.at(px, py) = art.palette.at(glyph);
        }
    }
}

Grid Rotate90(const Grid& g, bool clockwise)
{
    Grid r;
    r.width = g.height;
    r.height = g.width;
    r.rows.assign(r.height, std::string(r.width, '.'));
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            if (clockwise)
                r.rows[x][g.height - 1 - y] = g.at(x, y);
            else
                r.rows[g.width - 1 - x][y] = g.at(x, y);
        }
    }
    return r;
}

}  // namespace

ArtSource ReadArt(const std::string& path)
{
    std::ifstream in(path);
    if (!in) Fail(path, 0, "cannot read");
    ArtSource art;
    art.palette['.'] = Rgb{0, 0, 0};
    std::string line, block, name;
    Grid grid;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (block.empty()) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream words(line);
            words >> block >> name;
            if (block != "palette" && block != "grid" && block != "letter")
                Fail(path, n, "unknown block");
            grid = Grid{};
            continue;
        }
        if (line == "end") {
            if (block != "palette") {
                if (grid.rows.empty()) Fail(path, n, "empty grid");
                grid.height = static_cast<int>(grid.rows.size());
                art.grids[name] = grid;
            }
            block.clear();
            continue;
        }
        if (block == "palette") {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream words(line);
            char glyph;
            int r, g, b;
            if (!(words >> glyph >> r >> g >> b))
                Fail(path, n, "palette lines are: glyph red green blue");
            art.palette[glyph] =
                Rgb{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
            continue;
        }
        if (grid.rows.empty()) grid.width = static_cast<int>(line.size());
        if (static_cast<int>(line.size()) != grid.width)
            Fail(path, n, "row width differs in " + name);
        for (char c : line) {
            if (block == "grid" && !art.palette.count(c))
                Fail(path, n, std::string("unknown glyph ") + c);
        }
        grid.rows.push_back(line);
    }
    if (!block.empty()) Fail(path, n, "missing end");
    return art;
}

Canvas MakePimSheet(const ArtSource& art)
{
    Canvas sheet(192, 32);
    const Grid& upper = Need(art, "pim_upper");
    // Feet together in frames 0 and 3; strides in between, the other leg leading in 4 and 5.
    const char* legs[6] = {"pim_legs_together", "pim_legs_stride", "pim_legs_wide",
                           "pim_legs_together", "pim_legs_stride", "pim_legs_wide"};
    for (int f = 0; f < 6; ++f) {
        const bool running = f % 3 != 0;
        const int left = f * 32 + 8, top = running ? 1 : 2;
        Paint(sheet, art, upper, left, top);
        Paint(sheet, art, Need(art, legs[f]), left, top + upper.height, 0, f > 3);
    }
    return sheet;
}

Canvas MakeScuttlerSheet(const ArtSource& art)
{
    Canvas sheet(96, 160);  // row 0 stays empty: colour 0 is no Scuttler
    const Grid& upper = Need(art, "scuttler_upper");
    for (int colour = 1; colour <= 4; ++colour) {
        for (int step = 0; step < 3; ++step) {
            const int left = step * 32 + 6, top = colour * 32 + 8;
            Paint(sheet, art, upper, left, top, colour);
            Paint(sheet, art, Need(art, "scuttler_legs_" + std::to_string(step)), left,
                  top + upper.height, colour);
        }
    }
    return sheet;
}

Canvas MakeShellSheet(const ArtSource& art)
{
    Canvas sheet(128, 160);  // row 0 stays empty
    const Grid& front = Need(art, "shell_front");
    const Grid& open = Need(art, "shell_open");
    // A tumble: opening toward us, on its side, square from the front, on its other side.
    const Grid phases[4] = {open, Rotate90(open, true), front, Rotate90(open, false)};
    for (int colour = 1; colour <= 4; ++colour) {
        for (int p = 0; p < 4; ++p) {
            const Grid& g = phases[p];
            Paint(sheet, art, g, p * 32 + (32 - g.width) / 2, colour * 32 + (32 - g.height) / 2,
                  colour);
        }
    }
    return sheet;
}

Canvas MakeIcon(const ArtSource& art, int size)
{
    // A red Scuttler mid-stride, cut to the square around the figure and scaled by whole
    // pixels (or sampled down) so its outlines stay crisp.
    Canvas figure(24, 24);
    Paint(figure, art, Need(art, "scuttler_upper"), 2, 0, 1);
    Paint(figure, art, Need(art, "scuttler_legs_1"), 2, Need(art, "scuttler_upper").height, 1);
    Canvas icon(size, size);
    const int scale = size >= 24 ? size / 24 : 1;
    const int drawn = size >= 24 ? 24 * scale : size;
    const int offset = (size - drawn) / 2;
    for (int y = 0; y < drawn; ++y)
        for (int x = 0; x < drawn; ++x)
            icon.at(offset + x, offset + y) = figure.at(x * 24 / drawn, y * 24 / drawn);
    return icon;
}

// The picture beside the Windows setup program's first and last pages, 164 x 314: a piece of
// the board at twice its size, Pim in the green zone and a Scuttler of each colour closing in
// from both sides.
Canvas MakeInstallerPanel(const ArtSource& art)
{
    constexpr int kScale = 2, kCell = 32 * kScale, kLeft = -14;
    Canvas panel(164, 314);
    const auto put = [&](int x, int y, Rgb c) {
        if (panel.inside(x, y)) panel.at(x, y) = c;
    };
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col) {
            const bool grey = (row + col) % 2 == 0, zone = col == 1 && row >= 1 && row <= 3;
            Rgb cell = grey ? Rgb{128, 128, 128} : Rgb{0, 0, 128};
            Rgb dot = grey ? Rgb{0, 0, 64} : Rgb{64, 64, 64};
            if (zone) {  // the zone's half-transparent green over the cells
                cell = Mix(cell, Rgb{0, 100, 0}, 0.5f);
                dot = Mix(dot, Rgb{0, 100, 0}, 0.5f);
            }
            const int x0 = kLeft + col * kCell, y0 = row * kCell;
            for (int y = 1; y < 31; ++y)
                for (int x = 1; x < 31; ++x) {
                    const Rgb c = x >= 14 && x < 18 && y >= 14 && y < 18 ? dot : cell;
                    for (int v = 0; v < kScale; ++v)
                        for (int u = 0; u < kScale; ++u)
                            put(x0 + x * kScale + u, y0 + y * kScale + v, c);
                }
        }
    // A figure's frame (32 x 32 at `fx`, `fy` of its sheet) onto the cell, mirrored to face left.
    const auto figure = [&](const Canvas& sheet, int fx, int fy, int col, int row, bool left) {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const Rgb c = sheet.at(fx + (left ? 31 - x : x), fy + y);
                if (c == Rgb{}) continue;
                for (int v = 0; v < kScale; ++v)
                    for (int u = 0; u < kScale; ++u)
                        put(kLeft + col * kCell + x * kScale + u, row * kCell + y * kScale + v, c);
            }
    };
    const Canvas scuttlers = MakeScuttlerSheet(art);
    figure(MakePimSheet(art), 0, 0, 1, 2, false);
    for (int colour = 1; colour <= 4; ++colour) {
        const bool fromRight = colour % 2 == 0;
        figure(scuttlers, 32 * (colour % 3), 32 * colour, fromRight ? 2 : 0, colour, fromRight);
    }
    return panel;
}

}  // namespace assetgen
