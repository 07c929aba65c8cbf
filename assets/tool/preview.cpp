// Asset generator: the contact sheet that lets people review the art, colour-blind view included.
#include <algorithm>
#include <cmath>

#include "canvas/font.h"
#include "tool.h"

namespace assetgen {
namespace {

// Stacks the given pictures in one column on a grey sheet, each enlarged under its name, with
// frame numbers over the smaller ones. Colour-blind copies of two sheets follow at the end. One
// pass over the list measures the sheet and a second draws it, so both must step down by the same
// amounts.
const Rgb kGrey{96, 96, 104};
const Rgb kLabel{240, 240, 240};

void Label(Canvas& c, const std::string& text, int x, int y)
{
    for (size_t i = 0; i < text.size(); ++i) {
        for (int gy = 0; gy < platform::kGlyphHeight; ++gy)
            for (int gx = 0; gx < platform::kGlyphWidth; ++gx)
                if (platform::GlyphPixel(text[i], gx, gy) &&
                    c.inside(x + 8 * static_cast<int>(i) + gx, y + gy))
                    c.at(x + 8 * static_cast<int>(i) + gx, y + gy) = kLabel;
    }
}

void Blit(Canvas& c, const Canvas& picture, int left, int top, int zoom)
{
    // Walks the enlarged pixels and divides back, so at zoom 3 columns 0 to 2 all show source
    // column 0.
    for (int y = 0; y < picture.height * zoom; ++y)
        for (int x = 0; x < picture.width * zoom; ++x)
            if (c.inside(left + x, top + y))
                c.at(left + x, top + y) = picture.at(x / zoom, y / zoom);
}

// Deuteranopia, full severity (Machado, Oliveira and Fernandes, 2009), in linear light.
Canvas AsDeuteranope(const Canvas& in)
{
    auto lin = [](uint8_t v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    auto enc = [](double c) {
        // The matrix can leave 0..1: pure blue gives red -0.228, which would wrap round in the
        // byte if not clamped.
        c = std::clamp(c, 0.0, 1.0);
        const double v = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
        return static_cast<uint8_t>(std::lround(v * 255));
    };
    Canvas out = in;
    for (Rgb& p : out.pixels) {
        // Each row of weights sums to about 1, so greys stay grey.
        const double r = lin(p.r), g = lin(p.g), b = lin(p.b);
        p = {enc(0.367322 * r + 0.860646 * g - 0.227968 * b),
             enc(0.280085 * r + 0.672501 * g + 0.047413 * b),
             enc(-0.011820 * r + 0.042940 * g + 0.968881 * b)};
    }
    return out;
}

}  // namespace

Canvas MakeContactSheet(const std::vector<std::pair<std::string, Canvas>>& pictures)
{
    const int zoom = 3, margin = 16;
    // A copy, because appending to the list being looped over would invalidate the loop.
    std::vector<std::pair<std::string, Canvas>> shown = pictures;
    for (const auto& [name, canvas] : pictures) {
        if (name == "scuttler-sprites.png" || name == "shell-sprites.png")
            shown.emplace_back(name + " as a deuteranope sees it", AsDeuteranope(canvas));
    }
    int width = 0, height = margin;
    for (const auto& [name, canvas] : shown) {
        width = std::max(width, canvas.width * zoom + 2 * margin);
        height += 20 + canvas.height * zoom + margin;
    }
    Canvas sheet(std::max(width, 640), height);
    std::fill(sheet.pixels.begin(), sheet.pixels.end(), kGrey);
    int y = margin;
    for (const auto& [name, canvas] : shown) {
        Label(sheet, name, margin, y);
        y += 20;
        Blit(sheet, canvas, margin, y, zoom);
        if (canvas.height <= 160 && name.find("logo") == std::string::npos) {
            // Numbers run row by row: a 96 x 160 sheet has 3 x 5 frames, and frame 4 sits in
            // column 1, row 1. Under 32 pixels wide the count is 0, so the divisions below never
            // run.
            for (int f = 0; f < (canvas.width / 32) * (canvas.height / 32); ++f) {
                const int fx = margin + (f % (canvas.width / 32)) * 32 * zoom + 2;
                const int fy = y + (f / (canvas.width / 32)) * 32 * zoom + 2;
                Label(sheet, std::to_string(f), fx, fy);
            }
        }
        y += canvas.height * zoom + margin;
    }
    return sheet;
}

}  // namespace assetgen
