// Platform: what the canvas composites from, each made once with pixman and kept: solid
// colours, the frames of images in each look they are drawn with, and the font's glyphs.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <memory>

namespace platform {

class Image;

namespace internal {

// A 32-bit image of w x h over memory of its own, cleared to 0.
pixman_image_t* NewImage(pixman_format_code_t format, int w, int h,
                         std::unique_ptr<uint32_t[]>& pixels);

// A solid colour, premultiplied 0xAARRGGBB; kept until DropSolids.
pixman_image_t* Solid(uint32_t argb);
void DropSolids();

// How a frame is drawn: multiplied by a colour, mirrored, and for a smooth image drawn at its
// own size off the pixel grid, resampled for that fraction of a pixel.
struct Look
{
    uint32_t tint = 0xffffff;  // 0xRRGGBB multiplied in
    bool mirrorX = false, mirrorY = false;
    float shiftX = 0, shiftY = 0;  // resampled this far right and down, one pixel larger
    bool operator==(const Look& o) const
    {
        return tint == o.tint && mirrorX == o.mirrorX && mirrorY == o.mirrorY &&
               shiftX == o.shiftX && shiftY == o.shiftY;
    }
};

// Gives an image of one frame, copied from `opaque` (x8r8g8b8, the frame's size), its
// drawable plain look at once, without the per-pixel work of a decoded picture.
void AdoptDrawable(const Image& image, pixman_image_t* opaque);

// Frame `frame` of the image in that look, premultiplied; made on first use and kept with the
// image, so that the common draws are plain copies.
pixman_image_t* DrawableFrame(const Image& image, int frame, const Look& look);

// The ink of a glyph within its 8 x 16 cell (x1 and y1 excluded); empty for blank glyphs.
struct GlyphBox
{
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
const GlyphBox& GlyphInk(int code);
// The glyphs side by side as 8-bit coverage, each pixel enlarged to scale x scale (1 to
// kAtlasScales) without smoothing; kept until DropFont.
constexpr int kAtlasScales = 4;
pixman_image_t* GlyphAtlas(int scale);
void DropFont();

}  // namespace internal
}  // namespace platform
