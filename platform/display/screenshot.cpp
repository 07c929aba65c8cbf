// Platform: the frame last presented, written as a PNG, for screenshots and the tests' pictures.
#include <png.h>

#include <vector>

#include "internal.h"
#include "seam.h"

namespace platform::seam {

bool SavePresentedPng(const char* path)
{
    const uint32_t* frame = LastPresented();
    pixman_image_t* shown = internal::ShownPicture();
    if (!frame || !shown) return false;
    const int width = pixman_image_get_width(shown), height = pixman_image_get_height(shown);
    std::vector<uint32_t> opaque(frame, frame + static_cast<size_t>(width) * height);
    for (uint32_t& p : opaque) p |= 0xff000000u;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(width);
    img.height = static_cast<png_uint_32>(height);
    img.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in memory on little-endian machines
    return png_image_write_to_file(&img, path, 0, opaque.data(), 0, nullptr) != 0;
}

}  // namespace platform::seam
