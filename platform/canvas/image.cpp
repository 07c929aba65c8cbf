// Platform: PNG decoding with libpng, cutting sheets into cells, masking, and the image loaders.
#include "canvas/image.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "catalogue.h"
#include "os/os.h"

namespace platform {
namespace {

bool autoMidHandle = false;

// Pictures larger than this are refused rather than decoded: ours are a few hundred pixels.
constexpr png_uint_32 kMaxSide = 4096;

struct MemoryReader
{
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (r->size - r->pos < count) png_error(png, "truncated");
    std::memcpy(out, r->data + r->pos, count);
    r->pos += count;
}

// Loading fails quietly: the caller gets no picture, and nothing is printed.
void OnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

Frame WholePicture(const Picture& p)
{
    return Frame{p.width, p.height, p.channels, p.pixels};
}

}  // namespace

std::optional<Picture> DecodePng(const uint8_t* bytes, size_t size)
{
    if (!bytes || size < 8 || png_sig_cmp(bytes, 0, 8) != 0) return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{bytes, size, 0};
    Picture picture;
    std::vector<png_bytep> rows;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);
    // To 8 bits a channel, RGB or RGBA. No gamma or colour-space handling is asked for, so the
    // stored values come through as they are.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    picture.width = static_cast<int>(png_get_image_width(png, info));
    picture.height = static_cast<int>(png_get_image_height(png, info));
    picture.channels = png_get_channels(png, info);
    if (picture.channels != 3 && picture.channels != 4) png_error(png, "unexpected channels");
    const size_t rowBytes = static_cast<size_t>(picture.width) * picture.channels;
    if (png_get_rowbytes(png, info) != rowBytes) png_error(png, "unexpected row size");
    picture.pixels.resize(rowBytes * picture.height);
    rows.resize(picture.height);
    for (int y = 0; y < picture.height; ++y) rows[y] = &picture.pixels[rowBytes * y];
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return picture;
}

std::vector<Frame> CutCells(const Picture& picture, int cellWidth, int cellHeight, int first,
                            int count)
{
    if (cellWidth <= 0 || cellHeight <= 0 || first < 0 || count <= 0) return {};
    const int across = picture.width / cellWidth;
    const int down = picture.height / cellHeight;
    if (static_cast<int64_t>(first) + count > static_cast<int64_t>(across) * down) return {};
    std::vector<Frame> frames;
    frames.reserve(count);
    const int ch = picture.channels;
    for (int k = 0; k < count; ++k) {
        const int n = first + k;
        const int left = cellWidth * (n % across), top = cellHeight * (n / across);
        Frame f{cellWidth, cellHeight, ch, {}};
        f.pixels.resize(static_cast<size_t>(cellWidth) * cellHeight * ch);
        for (int y = 0; y < cellHeight; ++y) {
            const uint8_t* src =
                &picture.pixels[(static_cast<size_t>(top + y) * picture.width + left) * ch];
            std::memcpy(&f.pixels[static_cast<size_t>(y) * cellWidth * ch], src,
                        static_cast<size_t>(cellWidth) * ch);
        }
        frames.push_back(std::move(f));
    }
    return frames;
}

void MaskFrame(Frame& frame)
{
    if (frame.channels != 3) return;
    const int w = frame.width, h = frame.height;
    const auto& in = frame.pixels;
    auto isMask = [&](int x, int y) {
        const uint8_t* p = &in[(static_cast<size_t>(y) * w + x) * 3];
        return p[0] == 0 && p[1] == 0 && p[2] == 0;
    };
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &in[(static_cast<size_t>(y) * w + x) * 3];
            uint8_t* q = &out[(static_cast<size_t>(y) * w + x) * 4];
            if (!isMask(x, y)) {
                q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = 255;
                continue;
            }
            // Transparent, but coloured like its figure neighbours so that smooth sampling
            // does not darken the figure's edges.
            int sum[3] = {0, 0, 0}, n = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    if (isMask(nx, ny)) continue;
                    const uint8_t* s = &in[(static_cast<size_t>(ny) * w + nx) * 3];
                    for (int c = 0; c < 3; ++c) sum[c] += s[c];
                    ++n;
                }
            }
            for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>(n ? sum[c] / n : 0);
            q[3] = 0;
        }
    }
    frame.pixels = std::move(out);
    frame.channels = 4;
}

void SetAutoMidHandle(bool on)
{
    autoMidHandle = on;
}

namespace {

std::unique_ptr<Image> MakeImage(std::vector<Frame> frames, int flags)
{
    if (frames.empty()) return nullptr;
    if (flags == kImageDefault) flags = kDefaultImageFlags;
    auto image = std::make_unique<Image>();
    if (flags & kImageMasked) {
        for (Frame& f : frames) MaskFrame(f);
    }
    image->filtered = (flags & kImageFiltered) != 0;
    if (autoMidHandle) {
        image->handleX = 0.5f * frames[0].width;
        image->handleY = 0.5f * frames[0].height;
    }
    image->frames = std::move(frames);
    return image;
}

std::optional<Picture> DecodeAsset(const std::string& name)
{
    os::TakeTurns();
    const AssetBytes file = FindAsset(name);
    if (!file.bytes || file.size <= 0) return std::nullopt;
    return DecodePng(file.bytes, static_cast<size_t>(file.size));
}

}  // namespace

std::unique_ptr<Image> LoadImage(const std::string& name, int flags)
{
    const auto picture = DecodeAsset(name);
    if (!picture) return nullptr;
    std::vector<Frame> frames;
    frames.push_back(WholePicture(*picture));
    return MakeImage(std::move(frames), flags);
}

std::unique_ptr<Image> LoadAnimImage(const std::string& name, int cellWidth, int cellHeight,
                                     int first, int count, int flags)
{
    const auto picture = DecodeAsset(name);
    if (!picture) return nullptr;
    return MakeImage(CutCells(*picture, cellWidth, cellHeight, first, count), flags);
}

}  // namespace platform
