// Platform: pictures written as PNG: the frame last presented, for screenshots and the tests'
// pictures, and any picture of the canvas's format, for stills of recordings.
#include <png.h>

#include <vector>

#include "internal.h"
#include "seam.h"

namespace platform {
namespace {

// 0xAARRGGBB pixels, each made opaque, as libpng takes them.
png_image Describe(int width, int height)
{
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(width);
    img.height = static_cast<png_uint_32>(height);
    img.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in memory on little-endian machines
    return img;
}

std::vector<uint32_t> Opaque(const uint32_t* pixels, int width, int height, int stride)
{
    std::vector<uint32_t> opaque;
    opaque.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x) opaque.push_back(row[x] | 0xff000000u);
    }
    return opaque;
}

}  // namespace

bool internal::EncodePng(pixman_image_t* picture, std::vector<uint8_t>* png)
{
    const int width = pixman_image_get_width(picture), height = pixman_image_get_height(picture);
    const std::vector<uint32_t> opaque =
        Opaque(pixman_image_get_data(picture), width, height, pixman_image_get_stride(picture) / 4);
    png_image img = Describe(width, height);
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, opaque.data(), 0, nullptr))
        return false;
    png->resize(size);
    return png_image_write_to_memory(&img, png->data(), &size, 0, opaque.data(), 0, nullptr) != 0;
}

bool seam::SavePresentedPng(const char* path)
{
    const uint32_t* frame = LastPresented();
    pixman_image_t* shown = internal::ShownPicture();
    if (!frame || !shown) return false;
    const int width = pixman_image_get_width(shown), height = pixman_image_get_height(shown);
    const std::vector<uint32_t> opaque = Opaque(frame, width, height, width);
    png_image img = Describe(width, height);
    return png_image_write_to_file(&img, path, 0, opaque.data(), 0, nullptr) != 0;
}

}  // namespace platform
