// Platform: letterbox rectangle and the canvas scaler.
#include "present.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

ScreenRect LetterboxRect(int outputWidth, int outputHeight, int canvasWidth, int canvasHeight)
{
    const int whole = std::min(outputWidth / canvasWidth, outputHeight / canvasHeight);
    const double fit = std::min(static_cast<double>(outputWidth) / canvasWidth,
                                static_cast<double>(outputHeight) / canvasHeight);
    ScreenRect r{};
    if (whole >= 2 || (whole == 1 && fit == 1.0)) {
        r.width = canvasWidth * whole;
        r.height = canvasHeight * whole;
        r.prescale = whole;
        r.nearest = true;
    } else {
        r.width = std::max(1, static_cast<int>(canvasWidth * fit + 0.5));
        r.height = std::max(1, static_cast<int>(canvasHeight * fit + 0.5));
        r.prescale = std::max(1, static_cast<int>(std::ceil(fit)));
        r.nearest = false;
    }
    r.x = (outputWidth - r.width) / 2;
    r.y = (outputHeight - r.height) / 2;
    return r;
}

WindowSize WindowedSize(int usableWidth, int usableHeight, int canvasWidth, int canvasHeight)
{
    const int whole = std::max(1, std::min(usableWidth / canvasWidth, usableHeight / canvasHeight));
    return WindowSize{canvasWidth * whole, canvasHeight * whole};
}

namespace {

bool Is32Bit(pixman_image_t* image)
{
    const pixman_format_code_t f = pixman_image_get_format(image);
    return f == PIXMAN_x8r8g8b8 || f == PIXMAN_a8r8g8b8;
}

// Widens one row `scale` times; a fixed scale lets the compiler vectorise the common ones.
template <int kScale>
void WidenRow(const uint32_t* s, uint32_t* d, int w, int scale)
{
    const int n = kScale ? kScale : scale;
    for (int col = 0; col < w; ++col) {
        for (int k = 0; k < n; ++k) *d++ = s[col];
    }
}

// Whole-number enlargement of a 32-bit image: each source row widened once, then copied for
// the other rows of its block. About four times faster than pixman's per-pixel nearest
// sampling, which is what a whole-number scale of the canvas needs every frame.
void EnlargeWhole(pixman_image_t* src, pixman_image_t* dst, int x, int y, int scale)
{
    const auto widen = scale == 2 ? WidenRow<2> : scale == 3 ? WidenRow<3> : WidenRow<0>;
    const int w = pixman_image_get_width(src), h = pixman_image_get_height(src);
    const int srcStride = pixman_image_get_stride(src) / 4;
    const int dstStride = pixman_image_get_stride(dst) / 4;
    const uint32_t* from = pixman_image_get_data(src);
    uint32_t* to = pixman_image_get_data(dst) + static_cast<size_t>(y) * dstStride + x;
    for (int row = 0; row < h; ++row, to += static_cast<size_t>(dstStride) * scale) {
        widen(from + static_cast<size_t>(row) * srcStride, to, w, scale);
        for (int k = 1; k < scale; ++k)
            std::memcpy(to + static_cast<size_t>(k) * dstStride, to, sizeof(uint32_t) * w * scale);
    }
}

// Copies `src` into the box of `dst` at (x, y, w, h), scaled to fill it.
void Stretch(pixman_image_t* src, pixman_image_t* dst, int x, int y, int w, int h,
             pixman_filter_t filter)
{
    const int sw = pixman_image_get_width(src), sh = pixman_image_get_height(src);
    if (w == sw && h == sh) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, x, y, w, h);
        return;
    }
    const bool inside = x >= 0 && y >= 0 && x + w <= pixman_image_get_width(dst) &&
                        y + h <= pixman_image_get_height(dst);
    if (filter == PIXMAN_FILTER_NEAREST && w % sw == 0 && w / sw == h / sh && h % sh == 0 &&
        inside && Is32Bit(src) && Is32Bit(dst)) {
        EnlargeWhole(src, dst, x, y, w / sw);
        return;
    }
    // Destination pixel centres, shifted to the box's corner, map onto the source.
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(static_cast<double>(sw) / w),
                                pixman_double_to_fixed(static_cast<double>(sh) / h));
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, filter, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, x, y, w, h);
    pixman_image_set_transform(src, nullptr);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
}

}  // namespace

void ScaleCanvas(pixman_image_t* canvas, pixman_image_t* out, const ScreenRect& r,
                 pixman_image_t* enlarged)
{
    if (r.nearest || !enlarged) {
        Stretch(canvas, out, r.x, r.y, r.width, r.height,
                r.nearest ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR);
        return;
    }
    Stretch(canvas, enlarged, 0, 0, pixman_image_get_width(enlarged),
            pixman_image_get_height(enlarged), PIXMAN_FILTER_NEAREST);
    Stretch(enlarged, out, r.x, r.y, r.width, r.height, PIXMAN_FILTER_BILINEAR);
}

}  // namespace platform
