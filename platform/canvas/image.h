// Platform: pictures decoded from the asset catalogue into frames that the display can draw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The frames as the canvas draws them, made on first draw (canvas.cpp).
struct DrawableFrames;
struct DrawableFramesDeleter
{
    void operator()(DrawableFrames* d) const;
};

enum ImageFlags { kImageMasked = 1, kImageFiltered = 2, kImageMipmapped = 4, kImageDefault = -1 };
constexpr int kDefaultImageFlags = kImageMasked | kImageFiltered;

// A decoded PNG: 8 bits a channel, RGB or RGBA as the file had it, stored values untouched.
struct Picture
{
    int width = 0;
    int height = 0;
    int channels = 3;
    std::vector<uint8_t> pixels;
};

// One drawable frame: RGB or RGBA, row after row.
struct Frame
{
    int width = 0;
    int height = 0;
    int channels = 3;
    std::vector<uint8_t> pixels;
};

// The pure steps of loading, used by the loaders below and tested and fuzzed on their own.
std::optional<Picture> DecodePng(const uint8_t* bytes, size_t size);
// Cells counted left to right, then top to bottom; empty when the sheet has too few cells.
std::vector<Frame> CutCells(const Picture& picture, int cellWidth, int cellHeight, int first,
                            int count);
// Pure black becomes transparent, carrying the average colour of its non-black neighbours in
// the frame; everything else becomes opaque. Frames that carry their own alpha are untouched.
void MaskFrame(Frame& frame);

class Image
{
  public:
    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // A still of the canvas (CopyCanvas) has the size of its frame here, and its pixels only in
    // `drawable`.
    std::vector<Frame> frames;
    float handleX = 0;
    float handleY = 0;
    bool filtered = false;

    mutable std::unique_ptr<DrawableFrames, DrawableFramesDeleter> drawable;
};

// Automatic mid-handles: images loaded afterwards get their handle at the frame's centre.
void SetAutoMidHandle(bool on);

// A whole picture as one frame, or null for an unknown name or bytes the decoder refuses.
std::unique_ptr<Image> LoadImage(const std::string& name, int flags);
// `count` cells of cellWidth x cellHeight from `first`, or null (also for too few cells).
std::unique_ptr<Image> LoadAnimImage(const std::string& name, int cellWidth, int cellHeight,
                                     int first, int count, int flags);

}  // namespace platform
