// Platform: solid colours, drawable image frames and the font's glyph atlases for the canvas.
#include "canvas/drawable.h"

#include <algorithm>
#include <array>
#include <vector>

#include "canvas/font.h"
#include "canvas/image.h"

namespace platform {

// The drawable copies of an image's frames, kept with the image. Their pixels belong to their
// pixman images, which outlive the image while a frame's drawing still refers to them.
struct DrawableFrames
{
    // Holds one pixman reference that copying a Variant does not duplicate, so only the copy kept
    // in `frames` may be released.
    struct Variant
    {
        internal::Look look;
        pixman_image_t* image;
    };
    std::vector<std::vector<Variant>> frames;  // [frame][variant]; variant 0 is the plain one

    // Drops just the reference held here; a picture that something else still references stays
    // alive in pixman.
    ~DrawableFrames()
    {
        for (auto& variants : frames) {
            for (Variant& v : variants) pixman_image_unref(v.image);
        }
    }
};

// Deletion needs the complete type, otherwise the destructor that releases the pictures would not
// run.
void DrawableFramesDeleter::operator()(DrawableFrames* d) const
{
    delete d;
}

namespace internal {
namespace {

constexpr int kMaxVariants = 16;  // per frame; the game uses two at most

struct SolidSlot
{
    // Means something only while `image` is set, since 0 is itself a valid colour (fully
    // transparent).
    uint32_t key = 0;
    pixman_image_t* image = nullptr;
};
std::array<SolidSlot, 256> solids;

struct Font
{
    bool measured = false;
    std::array<GlyphBox, kGlyphCount> ink{};
    // Indexed by the scale itself, hence the extra element; entry 0 goes unused.
    std::array<pixman_image_t*, kAtlasScales + 1> atlas{};
} font;

using Variant = DrawableFrames::Variant;

// With no buffer passed in, pixman allocates the pixels and frees them with the last reference, so
// they do not depend on the Image.
pixman_image_t* OwnImage(int w, int h)
{
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, 0);
}

Variant PlainVariant(const Frame& f)
{
    Variant v{{}, OwnImage(f.width, f.height)};
    uint32_t* pixels = pixman_image_get_data(v.image);
    for (size_t i = 0; i < static_cast<size_t>(f.width) * f.height; ++i) {
        const uint8_t* p = &f.pixels[i * f.channels];
        const uint32_t a = f.channels == 4 ? p[3] : 255;
        // Premultiplies, rounding to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
        const auto mul = [&](uint32_t c) { return (c * a + 127) / 255; };
        pixels[i] = a << 24 | mul(p[0]) << 16 | mul(p[1]) << 8 | mul(p[2]);
    }
    return v;
}

// The plain frame in another look, made with pixman from the plain one in a single pass.
Variant MakeVariant(const Variant& plain, const Look& look)
{
    const int w = pixman_image_get_width(plain.image), h = pixman_image_get_height(plain.image);
    const bool shifted = look.shiftX != 0 || look.shiftY != 0;
    // `shifted` adds 1 to each side, room for the column and row that resampling spills into.
    Variant v{look, OwnImage(w + shifted, h + shifted)};
    // Each channel multiplied by the colour's own: a solid mask with one alpha per channel.
    pixman_image_t* colour = Solid(0xff000000u | look.tint);
    // This solid is shared through the cache, so the flag is set for this one composite and taken
    // back below.
    pixman_image_set_component_alpha(colour, true);
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    // The transform maps destination to source. Mirrored with w = 32 and no shift, destination
    // centre 0.5 reads 31.5, the last column. Unmirrored with shiftX = 0.25 it reads 0.25, which
    // blends three quarters of the first column with the transparent outside.
    t.matrix[0][0] = pixman_int_to_fixed(look.mirrorX ? -1 : 1);
    t.matrix[0][2] = pixman_double_to_fixed(look.mirrorX ? w + look.shiftX : -look.shiftX);
    t.matrix[1][1] = pixman_int_to_fixed(look.mirrorY ? -1 : 1);
    t.matrix[1][2] = pixman_double_to_fixed(look.mirrorY ? h + look.shiftY : -look.shiftY);
    pixman_image_set_transform(plain.image, &t);
    pixman_image_set_filter(plain.image, shifted ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST,
                            nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, plain.image, colour, v.image, 0, 0, 0, 0, 0, 0,
                             w + shifted, h + shifted);
    // The plain frame is also handed out for drawing as variant 0, so it must not keep the mirror
    // or shift.
    pixman_image_set_transform(plain.image, nullptr);
    pixman_image_set_component_alpha(colour, false);
    return v;
}

}  // namespace

// Once `drawable` is set, DrawableFrame never reads the frame's own pixels, which CopyCanvas
// leaves empty.
void AdoptDrawable(const Image& image, pixman_image_t* opaque)
{
    const int w = pixman_image_get_width(opaque), h = pixman_image_get_height(opaque);
    Variant v{{}, OwnImage(w, h)};
    pixman_image_composite32(PIXMAN_OP_SRC, opaque, nullptr, v.image, 0, 0, 0, 0, 0, 0, w, h);
    image.drawable.reset(new DrawableFrames);
    image.drawable->frames.emplace_back();
    image.drawable->frames.back().push_back(std::move(v));
}

// The first draw converts all frames of the image at once. `frame` must be in range, as DrawImage
// checks beforehand. The result is borrowed: a later call may drop the cache's reference to it.
pixman_image_t* DrawableFrame(const Image& image, int frame, const Look& look)
{
    if (!image.drawable) {
        image.drawable.reset(new DrawableFrames);
        for (const Frame& f : image.frames) {
            image.drawable->frames.emplace_back();
            image.drawable->frames.back().push_back(PlainVariant(f));
        }
    }
    auto& variants = image.drawable->frames[frame];
    for (const auto& v : variants) {
        if (v.look == look) return v.image;
    }
    // A full list is cut back to the plain frame, which must survive because MakeVariant builds
    // the other looks from it.
    if (static_cast<int>(variants.size()) >= kMaxVariants) {
        for (size_t i = 1; i < variants.size(); ++i) pixman_image_unref(variants[i].image);
        variants.resize(1);
    }
    variants.push_back(MakeVariant(variants[0], look));
    return variants.back().image;
}

pixman_image_t* NewImage(pixman_format_code_t format, int w, int h, std::unique_ptr<uint32_t[]>& px)
{
    // The caller owns this buffer and pixman only points into it, so it must outlive the image.
    // Assigning frees any buffer `px` held before.
    px = std::make_unique<uint32_t[]>(static_cast<size_t>(w) * h);
    return pixman_image_create_bits(format, w, h, px.get(), w * 4);
}

// Direct-mapped: a draw finds its colour in one probe, and the few colours of a frame rarely
// collide.
pixman_image_t* Solid(uint32_t argb)
{
    // The top 8 bits of the 32-bit product pick one of the 256 slots: argb 1 gives 0x9E3779B1,
    // slot 158.
    SolidSlot& slot = solids[(argb * 2654435761u) >> 24];
    if (slot.image && slot.key == argb) return slot.image;
    if (slot.image) pixman_image_unref(slot.image);
    const auto wide = [&](int shift) {
        // Multiplying by 257 stretches 8 bits to pixman's 16 exactly: 255 becomes 65535.
        return static_cast<uint16_t>(((argb >> shift) & 0xff) * 257);
    };
    const pixman_color_t c{wide(16), wide(8), wide(0), wide(24)};
    slot = SolidSlot{argb, pixman_image_create_solid_fill(&c)};
    return slot.image;
}

void DropSolids()
{
    for (SolidSlot& slot : solids) {
        if (slot.image) pixman_image_unref(slot.image);
        // An emptied slot makes the next Solid create its colour again instead of returning a
        // released image.
        slot = SolidSlot{};
    }
}

// The first valid code measures the whole font; later calls only look up.
const GlyphBox& GlyphInk(int code)
{
    static const GlyphBox none;
    if (code < kFirstGlyph || code >= kFirstGlyph + kGlyphCount) return none;
    if (font.measured) return font.ink[code - kFirstGlyph];
    font.measured = true;
    for (int g = 0; g < kGlyphCount; ++g) {
        // Starts inside out so that the first inked pixel sets all four sides: a lone pixel at (3,
        // 5) gives {3, 5, 4, 6}. A blank glyph stays inverted and is stored below as the empty
        // box.
        GlyphBox box{kGlyphWidth, kGlyphHeight, 0, 0};
        for (int y = 0; y < kGlyphHeight; ++y) {
            for (int x = 0; x < kGlyphWidth; ++x) {
                if (!GlyphPixel(g + kFirstGlyph, x, y)) continue;
                box = GlyphBox{std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1),
                               std::max(box.y1, y + 1)};
            }
        }
        font.ink[g] = box.x1 > box.x0 ? box : GlyphBox{};
    }
    return font.ink[code - kFirstGlyph];
}

// `s` indexes the array unchecked and must lie in 1..kAtlasScales.
pixman_image_t* GlyphAtlas(int s)
{
    if (font.atlas[s]) return font.atlas[s];
    const int w = kGlyphCount * kGlyphWidth * s, h = kGlyphHeight * s;
    pixman_image_t* atlas = pixman_image_create_bits(PIXMAN_a8, w, h, nullptr, 0);  // cleared
    if (!atlas) return nullptr;
    auto* px = reinterpret_cast<uint8_t*>(pixman_image_get_data(atlas));
    // In bytes, and possibly more than w, as pixman pads rows to 32 bits.
    const int stride = pixman_image_get_stride(atlas);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // At scale 2, x = 37 is font column 18: cell 2, column 2 within it.
            const int cell = x / s / kGlyphWidth;
            if (GlyphPixel(cell + kFirstGlyph, x / s % kGlyphWidth, y / s))
                px[static_cast<size_t>(y) * stride + x] = 0xff;
        }
    }
    // Stored only once complete, so a failed allocation is tried again on the next call.
    font.atlas[s] = atlas;
    return atlas;
}

// The ink boxes stay, being independent of scale and of pixman; only the atlases are rebuilt on
// demand.
void DropFont()
{
    for (pixman_image_t*& a : font.atlas) {
        if (a) pixman_image_unref(a);
        a = nullptr;
    }
}

}  // namespace internal
}  // namespace platform
