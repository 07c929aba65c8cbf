// Asset generator: the pop sheet and the logo, which are drawn by rule rather than by hand,
// and PNG encoding.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tool.h"

namespace assetgen {
namespace {

// Draws the pop sheet and the logo pixel by pixel, blends colours for shading, and turns a
// finished canvas into PNG bytes in memory. Both drawings leave their background at the canvas's
// starting pure black, the one colour EncodePng can make transparent. Outlines use a near-black so
// that they stay opaque.
const Rgb kWhite{255, 255, 255};
const Rgb kOutline{19, 19, 19};

// Tests pixel centres, hence the 0.5. Centred on 16.0, the edge between pixels 15 and 16, a disc
// comes out symmetric: radius 3.2 gives a dot six pixels wide without its corners.
void Disc(Canvas& c, float cx, float cy, float radius, Rgb colour)
{
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            if (dx * dx + dy * dy <= radius * radius) c.at(x, y) = colour;
        }
    }
}

// Cuts one 32 x 32 cell of the pop sheet out as its own canvas, so discs stay inside it.
void DrawInCell(Canvas& sheet, int cell, const Canvas& art)
{
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) sheet.at(cell * 32 + x, y) = art.at(x, y);
}

}  // namespace

Rgb Mix(Rgb a, Rgb b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    // Adding 0.5 makes the truncating cast round to nearest, and the clamped t keeps the result in
    // range: 53 to 255 at 0.35 is 124.2, stored as 124.
    auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x + (y - x) * t + 0.5f); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

Canvas MakePopSheet()
{
    Canvas sheet(96, 32);
    const float c = 16.0f;
    Canvas blob(32, 32);
    Disc(blob, c, c, 3.2f, kWhite);
    DrawInCell(sheet, 0, blob);

    Canvas burst(32, 32);
    Disc(burst, c, c, 6.0f, kWhite);
    // A black disc erases, so the hole must come after the larger disc and before the four lobes,
    // which reach in to 3.3 from the centre.
    Disc(burst, c, c, 3.6f, Rgb{});
    for (int k = 0; k < 4; ++k) {
        const float a = 0.785398f + k * 1.570796f;
        Disc(burst, c + 6.2f * std::cos(a), c + 6.2f * std::sin(a), 2.9f, kWhite);
    }
    DrawInCell(sheet, 1, burst);

    Canvas ring(32, 32);
    for (int k = 0; k < 12; ++k) {
        const float a = k * 0.523599f;
        // at() has no bounds check; radius 8.6 keeps the dots between 7 and 24, inside the cell.
        const int x = static_cast<int>(std::floor(c + 8.6f * std::cos(a)));
        const int y = static_cast<int>(std::floor(c + 8.6f * std::sin(a)));
        ring.at(x, y) = kWhite;
    }
    DrawInCell(sheet, 2, ring);
    return sheet;
}

Canvas MakeLogo(const ArtSource& letters)
{
    const char* word = "Lanepop";
    const Rgb colours[7] = {{238, 53, 49},  {241, 157, 31}, {250, 214, 52}, {53, 175, 39},
                            {40, 186, 200}, {60, 110, 220}, {170, 80, 210}};
    const int unitW = 10, unitH = 10, gap = 5, left = 11, top = 5;
    Canvas logo(403, 131);
    // The letter index covering each pixel, or -1. The whole word is placed before colouring
    // because bevel and outline look at neighbouring pixels. Writes are unchecked, so the letters
    // must fit the canvas.
    std::vector<int> owner(static_cast<size_t>(logo.width) * logo.height, -1);

    int x0 = left;
    for (int i = 0; word[i]; ++i) {
        const auto it = letters.grids.find(std::string(1, word[i]));
        if (it == letters.grids.end()) {
            std::fprintf(stderr, "logo: no letter %c\n", word[i]);
            std::exit(1);
        }
        const Grid& g = it->second;
        auto filled = [&](int ux, int uy) {
            return ux >= 0 && uy >= 0 && ux < g.width && uy < g.height && g.at(ux, uy) == '#';
        };
        for (int uy = 0; uy < g.height; ++uy) {
            for (int ux = 0; ux < g.width; ++ux) {
                if (!filled(ux, uy)) continue;
                for (int py = 0; py < unitH; ++py) {
                    for (int px = 0; px < unitW; ++px) {
                        // Round the corners that stick out, so the letters look hand-drawn.
                        const int sx = px < unitW / 2 ? -1 : 1, sy = py < unitH / 2 ? -1 : 1;
                        // Needs both side neighbours and the diagonal one empty, so units touching
                        // at a corner stay joined. Pixel (0, 0) is 4.5 off the arc's centre both
                        // ways and is dropped (40.5 > 25); (1, 1) stays (24.5).
                        if (!filled(ux + sx, uy) && !filled(ux, uy + sy) &&
                            !filled(ux + sx, uy + sy)) {
                            const float r = 5.0f;
                            const float cx = sx < 0 ? r : unitW - r, cy = sy < 0 ? r : unitH - r;
                            const float dx = px + 0.5f - cx, dy = py + 0.5f - cy;
                            if ((sx < 0 ? dx < 0 : dx > 0) && (sy < 0 ? dy < 0 : dy > 0) &&
                                dx * dx + dy * dy > r * r)
                                continue;
                        }
                        owner[static_cast<size_t>(top + uy * unitH + py) * logo.width + x0 +
                              ux * unitW + px] = i;
                    }
                }
            }
        }
        x0 += g.width * unitW + gap;
    }

    auto ownerAt = [&](int x, int y) {
        return logo.inside(x, y) ? owner[static_cast<size_t>(y) * logo.width + x] : -1;
    };
    for (int y = 0; y < logo.height; ++y) {
        for (int x = 0; x < logo.width; ++x) {
            const int i = ownerAt(x, y);
            if (i >= 0) {
                // Lit from the upper left: a bright top, a darker foot, a bevel on each side.
                const float t = static_cast<float>(y - top) / 120.0f;
                // At y = 5 the colour is 35% towards white, at y = 65 plain, and below that it
                // darkens, nearing 35% black at y = 125.
                Rgb c = t < 0.5f ? Mix(colours[i], kWhite, 0.35f * (1 - 2 * t))
                                 : Mix(colours[i], Rgb{}, 0.35f * (2 * t - 1));
                if (ownerAt(x - 2, y - 2) < 0)
                    c = Mix(c, kWhite, 0.6f);
                else if (ownerAt(x + 2, y + 2) < 0)
                    c = Mix(c, Rgb{}, 0.45f);
                logo.at(x, y) = c;
                continue;
            }
            // The limit of 10 admits an offset of (3, 1) but not (3, 2): an outline three pixels
            // thick with rounded corners.
            bool near = false;
            for (int dy = -3; dy <= 3 && !near; ++dy)
                for (int dx = -3; dx <= 3 && !near; ++dx)
                    near = dx * dx + dy * dy <= 10 && ownerAt(x + dx, y + dy) >= 0;
            if (near) logo.at(x, y) = kOutline;
        }
    }
    return logo;
}

std::vector<uint8_t> EncodePng(const Canvas& canvas, bool blackIsClear)
{
    const int channels = blackIsClear ? 4 : 3;
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to here, so this must be set before the calls that
    // write.
    if (setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "PNG encoding failed\n");
        std::exit(1);
    }
    // Captures nothing, as libpng takes a plain function pointer; `out` travels as the io pointer.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, canvas.width, canvas.height, 8,
                 blackIsClear ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(canvas.width) * channels);
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            const Rgb& p = canvas.at(x, y);
            uint8_t* q = &row[static_cast<size_t>(x) * channels];
            q[0] = p.r, q[1] = p.g, q[2] = p.b;
            if (blackIsClear) q[3] = p == Rgb{} ? 0 : 255;
        }
        png_write_row(png, row.data());
    }
    // Flushes the remaining compressed data and writes the closing chunk; `out` is not a complete
    // PNG before this.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace assetgen
