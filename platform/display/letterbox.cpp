// Platform: letterbox rectangle and the canvas scaler.
#include "display/letterbox.h"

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

void BoxesToShow(const pixman_box32_t* boxes, int count, int gap, int most,
                 std::vector<pixman_box32_t>* out)
{
    std::vector<pixman_box32_t>& shown = *out;
    shown.assign(boxes, boxes + count);
    const auto near = [gap](const pixman_box32_t& a, const pixman_box32_t& b) {
        return a.x1 - gap < b.x2 && b.x1 - gap < a.x2 && a.y1 - gap < b.y2 && b.y1 - gap < a.y2;
    };
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < shown.size(); ++i) {
            for (size_t j = i + 1; j < shown.size(); ++j) {
                if (!near(shown[i], shown[j])) continue;
                pixman_box32_t& a = shown[i];
                const pixman_box32_t& b = shown[j];
                a = pixman_box32_t{std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2),
                                   std::max(a.y2, b.y2)};
                shown.erase(shown.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
                --j;
            }
        }
    }
    if (static_cast<int>(shown.size()) <= most) return;
    pixman_box32_t all = shown[0];
    for (const pixman_box32_t& b : shown) {
        all = pixman_box32_t{std::min(all.x1, b.x1), std::min(all.y1, b.y1), std::max(all.x2, b.x2),
                             std::max(all.y2, b.y2)};
    }
    shown.assign(1, all);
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

// Whole-number enlargement of the box `b` of a 32-bit image, to (x, y) and onwards in `dst`:
// each source row widened once, then copied for the other rows of its block. About four times
// faster than pixman's per-pixel nearest sampling.
void EnlargeWhole(pixman_image_t* src, pixman_image_t* dst, int x, int y, int scale,
                  const pixman_box32_t& b)
{
    const auto widen = scale == 2 ? WidenRow<2> : scale == 3 ? WidenRow<3> : WidenRow<0>;
    const int w = b.x2 - b.x1;
    const int srcStride = pixman_image_get_stride(src) / 4;
    const int dstStride = pixman_image_get_stride(dst) / 4;
    const uint32_t* from =
        pixman_image_get_data(src) + static_cast<size_t>(b.y1) * srcStride + b.x1;
    uint32_t* to = pixman_image_get_data(dst) + static_cast<size_t>(y + b.y1 * scale) * dstStride +
                   x + b.x1 * scale;
    for (int row = b.y1; row < b.y2; ++row, to += static_cast<size_t>(dstStride) * scale) {
        widen(from, to, w, scale);
        from += srcStride;
        for (int k = 1; k < scale; ++k)
            std::memcpy(to + static_cast<size_t>(k) * dstStride, to, sizeof(uint32_t) * w * scale);
    }
}

// Copies `src` into the box of `dst` at (x, y, w, h), scaled to fill it; of that box, only the
// part `part` (in `dst`'s pixels). Every pixel of the part comes out as in a copy of the whole.
void Stretch(pixman_image_t* src, pixman_image_t* dst, int x, int y, int w, int h,
             pixman_filter_t filter, const pixman_box32_t& part)
{
    const int sw = pixman_image_get_width(src), sh = pixman_image_get_height(src);
    const int px = part.x1 - x, py = part.y1 - y;  // where the part starts, in the box
    const int pw = part.x2 - part.x1, ph = part.y2 - part.y1;
    if (pw <= 0 || ph <= 0) return;
    if (w == sw && h == sh) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, px, py, 0, 0, part.x1, part.y1,
                                 pw, ph);
        return;
    }
    const bool inside = x >= 0 && y >= 0 && x + w <= pixman_image_get_width(dst) &&
                        y + h <= pixman_image_get_height(dst);
    const int scale = w / sw;
    if (filter == PIXMAN_FILTER_NEAREST && w % sw == 0 && scale == h / sh && h % sh == 0 &&
        inside && Is32Bit(src) && Is32Bit(dst) && px % scale == 0 && py % scale == 0 &&
        pw % scale == 0 && ph % scale == 0) {
        EnlargeWhole(src, dst, x, y, scale,
                     pixman_box32_t{px / scale, py / scale, (px + pw) / scale, (py + ph) / scale});
        return;
    }
    // Destination pixel centres, shifted to the box's corner, map onto the source: a pure scale,
    // so a pixel maps to the same place whichever part it is drawn in.
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(static_cast<double>(sw) / w),
                                pixman_double_to_fixed(static_cast<double>(sh) / h));
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, filter, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, px, py, 0, 0, part.x1, part.y1, pw,
                             ph);
    pixman_image_set_transform(src, nullptr);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
}

}  // namespace

pixman_box32_t OutputBox(const ScreenRect& r, int canvasWidth, int canvasHeight,
                         const pixman_box32_t& changed)
{
    if (r.nearest) {
        const int s = r.prescale;
        return pixman_box32_t{r.x + changed.x1 * s, r.y + changed.y1 * s, r.x + changed.x2 * s,
                              r.y + changed.y2 * s};
    }
    const double fx = static_cast<double>(r.width) / canvasWidth;
    const double fy = static_cast<double>(r.height) / canvasHeight;
    const auto lo = [](double v, int origin) { return origin + static_cast<int>(std::floor(v)); };
    const auto hi = [](double v, int origin) { return origin + static_cast<int>(std::ceil(v)); };
    return pixman_box32_t{std::max(r.x, lo((changed.x1 - 1) * fx, r.x)),
                          std::max(r.y, lo((changed.y1 - 1) * fy, r.y)),
                          std::min(r.x + r.width, hi((changed.x2 + 1) * fx, r.x)),
                          std::min(r.y + r.height, hi((changed.y2 + 1) * fy, r.y))};
}

void ScaleCanvas(pixman_image_t* canvas, pixman_image_t* out, const ScreenRect& r,
                 pixman_image_t* enlarged, const pixman_box32_t* changed, int count)
{
    const int cw = pixman_image_get_width(canvas), ch = pixman_image_get_height(canvas);
    const pixman_box32_t all{0, 0, cw, ch};
    if (!changed) {
        changed = &all;
        count = 1;
    }
    for (int i = 0; i < count; ++i) {
        const pixman_box32_t& c = changed[i];
        const pixman_box32_t o = c.x1 == 0 && c.y1 == 0 && c.x2 == cw && c.y2 == ch
                                     ? pixman_box32_t{r.x, r.y, r.x + r.width, r.y + r.height}
                                     : OutputBox(r, cw, ch, c);
        if (r.nearest || !enlarged) {
            Stretch(canvas, out, r.x, r.y, r.width, r.height,
                    r.nearest ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, o);
            continue;
        }
        // The enlarged canvas is kept up to date box by box, so that the smooth fit of a part
        // reads only current pixels around it.
        const int s = r.prescale;
        Stretch(canvas, enlarged, 0, 0, cw * s, ch * s, PIXMAN_FILTER_NEAREST,
                pixman_box32_t{c.x1 * s, c.y1 * s, c.x2 * s, c.y2 * s});
    }
    if (r.nearest || !enlarged) return;
    for (int i = 0; i < count; ++i) {
        const pixman_box32_t& c = changed[i];
        const pixman_box32_t o = c.x1 == 0 && c.y1 == 0 && c.x2 == cw && c.y2 == ch
                                     ? pixman_box32_t{r.x, r.y, r.x + r.width, r.y + r.height}
                                     : OutputBox(r, cw, ch, c);
        Stretch(enlarged, out, r.x, r.y, r.width, r.height, PIXMAN_FILTER_BILINEAR, o);
    }
}

}  // namespace platform
