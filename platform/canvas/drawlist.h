// Platform: a frame's drawing kept as the list of pixman operations that make it, so that two
// frames can be compared: where their lists differ is all that needs drawing and showing anew.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace platform::internal {

// A pixman region that frees what it holds: empty when made, moved without a copy.
class Region
{
  public:
    Region() { pixman_region32_init(&r_); }
    // The pixels that `count` boxes cover.
    Region(const pixman_box32_t* boxes, int count)
    {
        pixman_region32_init_rects(&r_, boxes, count);
    }
    Region(Region&& other) noexcept : r_(other.r_) { pixman_region32_init(&other.r_); }
    Region& operator=(Region&& other) noexcept
    {
        std::swap(r_, other.r_);
        return *this;
    }
    ~Region() { pixman_region32_fini(&r_); }
    pixman_region32_t* get() { return &r_; }
    const pixman_region32_t* get() const { return &r_; }

  private:
    pixman_region32_t r_;
};

// One operation on the canvas: a clear to black, an opaque fill, or a composite of a source
// through an optional mask, one of which may be placed by a scale and a shift. Each holds a
// reference on the images it draws from while a list holds it, so that none of them goes away,
// nor another takes its address, while it may still be compared or drawn.
struct DrawOp
{
    enum Kind : uint8_t { kClear, kFill, kComposite };
    Kind kind = kClear;
    uint8_t op = 0;      // the pixman_op_t of a composite
    uint8_t filter = 0;  // the pixman_filter_t of the placed image, when transformed
    bool transformed = false;
    bool maskPlaced = false;  // the transform places the mask, not the source
    pixman_box32_t box{};     // every pixel it may change, within the canvas
    uint32_t colour = 0;      // kFill: the pixel
    pixman_image_t* src = nullptr;
    pixman_image_t* mask = nullptr;
    int32_t srcX = 0, srcY = 0, maskX = 0, maskY = 0, dstX = 0, dstY = 0, width = 0, height = 0;
    pixman_fixed_t scaleX = 0, shiftX = 0, scaleY = 0, shiftY = 0;  // when transformed

    bool operator==(const DrawOp& o) const;
    bool operator!=(const DrawOp& o) const { return !(*this == o); }
};

class DrawList
{
  public:
    DrawList() = default;
    DrawList(const DrawList& other) { *this = other; }
    DrawList& operator=(const DrawList& other);
    // Moved, the operations keep their references: a frame's list changes hands every frame.
    DrawList(DrawList&& other) noexcept : ops_(std::move(other.ops_)) { other.ops_.clear(); }
    DrawList& operator=(DrawList&& other) noexcept
    {
        std::swap(ops_, other.ops_);
        return *this;
    }
    ~DrawList() { Clear(); }

    void Add(const DrawOp& op);
    void Clear();
    const std::vector<DrawOp>& Ops() const { return ops_; }

  private:
    std::vector<DrawOp> ops_;
};

// Adds to `changed` boxes covering every pixel whose colour may differ between the pictures that
// `before` and `after` draw: those of the operations of either list that have no equal in the
// other, matched in order. A pixel outside them meets the same operations in the same order in
// both.
void AddDifference(const DrawList& before, const DrawList& after,
                   std::vector<pixman_box32_t>* changed);

// Carries out the operations of `list` on `target`, only inside `region` (everywhere when it is
// null). Inside, the pixels come out exactly as if the whole list were drawn.
void DrawInto(const DrawList& list, pixman_image_t* target, const pixman_region32_t* region);

}  // namespace platform::internal
