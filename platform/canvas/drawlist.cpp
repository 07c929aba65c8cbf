// Platform: a frame's pixman operations, compared with the last frame's and drawn again where
// they differ.
#include "canvas/drawlist.h"

#include <algorithm>
#include <array>
#include <optional>

namespace platform::internal {
namespace {

// How far ahead the comparison looks for an operation that came in or went away (a line of
// text that blinks) before it takes two operations for one that changed.
constexpr size_t kLookAhead = 64;

void Hold(const DrawOp& op)
{
    if (op.src) pixman_image_ref(op.src);
    if (op.mask) pixman_image_ref(op.mask);
}

void Release(const DrawOp& op)
{
    if (op.src) pixman_image_unref(op.src);
    if (op.mask) pixman_image_unref(op.mask);
}

// Which tiles of the canvas a region touches, to pass over at once the operations that lie
// wholly outside it (most of them: a region of change is a few small boxes).
class Tiles
{
  public:
    explicit Tiles(const pixman_region32_t* region)
    {
        int n = 0;
        const pixman_box32_t* boxes = pixman_region32_rectangles(region, &n);
        for (int i = 0; i < n; ++i) Mark(boxes[i]);
    }
    bool Touch(const pixman_box32_t& b) const
    {
        for (int y = Row(b.y1); y <= Row(b.y2 - 1); ++y) {
            for (int x = Column(b.x1); x <= Column(b.x2 - 1); ++x) {
                if (set_[static_cast<size_t>(y) * kAcross + x]) return true;
            }
        }
        return false;
    }

  private:
    static constexpr int kShift = 4, kAcross = 64, kDown = 64;  // 16-pixel tiles, 1024 x 1024
    static int Column(int x) { return std::clamp(x >> kShift, 0, kAcross - 1); }
    static int Row(int y) { return std::clamp(y >> kShift, 0, kDown - 1); }
    void Mark(const pixman_box32_t& b)
    {
        for (int y = Row(b.y1); y <= Row(b.y2 - 1); ++y) {
            for (int x = Column(b.x1); x <= Column(b.x2 - 1); ++x)
                set_[static_cast<size_t>(y) * kAcross + x] = true;
        }
    }
    std::array<bool, kAcross * kDown> set_{};
};

// A fill of `box` inside `region` (everywhere when null); pixman_fill knows no clip.
void Fill(pixman_image_t* target, const pixman_box32_t& box, uint32_t pixel,
          const pixman_region32_t* region)
{
    uint32_t* bits = pixman_image_get_data(target);
    const int stride = pixman_image_get_stride(target) / 4;
    const auto fill = [&](const pixman_box32_t& b) {
        pixman_fill(bits, stride, 32, b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1, pixel);
    };
    if (!region) return fill(box);
    Region part(&box, 1);
    pixman_region32_intersect(part.get(), part.get(), region);
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(part.get(), &n);
    for (int i = 0; i < n; ++i) fill(boxes[i]);
}

void Composite(pixman_image_t* target, const DrawOp& op)
{
    pixman_image_t* placed = op.maskPlaced ? op.mask : op.src;
    if (op.transformed) {
        pixman_transform_t t;
        pixman_transform_init_identity(&t);
        t.matrix[0][0] = op.scaleX;
        t.matrix[0][2] = op.shiftX;
        t.matrix[1][1] = op.scaleY;
        t.matrix[1][2] = op.shiftY;
        pixman_image_set_transform(placed, &t);
        pixman_image_set_filter(placed, static_cast<pixman_filter_t>(op.filter), nullptr, 0);
    }
    pixman_image_composite32(static_cast<pixman_op_t>(op.op), op.src, op.mask, target, op.srcX,
                             op.srcY, op.maskX, op.maskY, op.dstX, op.dstY, op.width, op.height);
    if (op.transformed) pixman_image_set_transform(placed, nullptr);
}

}  // namespace

bool DrawOp::operator==(const DrawOp& o) const
{
    const bool same = kind == o.kind && box.x1 == o.box.x1 && box.y1 == o.box.y1 &&
                      box.x2 == o.box.x2 && box.y2 == o.box.y2;
    if (!same || kind == kClear) return same;
    if (kind == kFill) return colour == o.colour;
    return op == o.op && src == o.src && mask == o.mask && srcX == o.srcX && srcY == o.srcY &&
           maskX == o.maskX && maskY == o.maskY && dstX == o.dstX && dstY == o.dstY &&
           width == o.width && height == o.height && transformed == o.transformed &&
           (!transformed ||
            (maskPlaced == o.maskPlaced && filter == o.filter && scaleX == o.scaleX &&
             shiftX == o.shiftX && scaleY == o.scaleY && shiftY == o.shiftY));
}

DrawList& DrawList::operator=(const DrawList& other)
{
    if (this == &other) return *this;
    for (const DrawOp& op : other.ops_) Hold(op);
    Clear();
    ops_ = other.ops_;
    return *this;
}

void DrawList::Add(const DrawOp& op)
{
    Hold(op);
    ops_.push_back(op);
}

void DrawList::Clear()
{
    for (const DrawOp& op : ops_) Release(op);
    ops_.clear();
}

void AddDifference(const DrawList& before, const DrawList& after,
                   std::vector<pixman_box32_t>* changed)
{
    const std::vector<DrawOp>& b = before.Ops();
    const std::vector<DrawOp>& a = after.Ops();
    size_t i = 0, j = 0;
    while (i < b.size() && j < a.size()) {
        if (b[i] == a[j]) {
            ++i, ++j;
            continue;
        }
        // The nearest place where the two lists meet again: operations that came in before
        // b[i], or operations of `before` that are gone before a[j].
        size_t came = 0, went = 0;
        for (size_t k = 1; k <= kLookAhead && !came && !went; ++k) {
            if (j + k < a.size() && a[j + k] == b[i]) came = k;
            if (!came && i + k < b.size() && b[i + k] == a[j]) went = k;
        }
        if (came) {
            for (; came > 0; --came) changed->push_back(a[j++].box);
        } else if (went) {
            for (; went > 0; --went) changed->push_back(b[i++].box);
        } else {
            changed->push_back(b[i++].box);
            changed->push_back(a[j++].box);
        }
    }
    for (; i < b.size(); ++i) changed->push_back(b[i].box);
    for (; j < a.size(); ++j) changed->push_back(a[j].box);
}

void DrawInto(const DrawList& list, pixman_image_t* target, const pixman_region32_t* region)
{
    // Clipped, an operation changes only the pixels inside; each pixel it does draw comes out
    // as it would unclipped, since pixman maps every destination pixel onto the picture by the
    // same arithmetic wherever a run of pixels starts.
    if (region) pixman_image_set_clip_region32(target, const_cast<pixman_region32_t*>(region));
    std::optional<Tiles> tiles;
    if (region) tiles.emplace(region);
    for (const DrawOp& op : list.Ops()) {
        if (region && (!tiles->Touch(op.box) ||
                       pixman_region32_contains_rectangle(region, &op.box) == PIXMAN_REGION_OUT))
            continue;
        switch (op.kind) {
            case DrawOp::kClear:
                Fill(target, op.box, 0, region);
                break;
            case DrawOp::kFill:
                Fill(target, op.box, op.colour, region);
                break;
            case DrawOp::kComposite:
                Composite(target, op);
                break;
        }
    }
    if (region) pixman_image_set_clip_region32(target, nullptr);
}

}  // namespace platform::internal
