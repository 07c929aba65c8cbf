// Platform: showing the canvas in a page: the page's script puts the changed boxes of the
// picture into its own canvas, which the browser shows at its next animation frame.
#include "display/show.h"
#include "os/os.h"

namespace platform::internal {
namespace {

std::vector<os::Box> pageBoxes;  // room kept from frame to frame

}  // namespace

void PutInPage(pixman_image_t* shown, const Changed* changed)
{
    const int width = pixman_image_get_width(shown), height = pixman_image_get_height(shown);
    std::vector<os::Box>& boxes = pageBoxes;
    boxes.clear();
    if (!changed) boxes.push_back(os::Box{0, 0, width, height});
    for (size_t i = 0; changed && i < changed->size(); ++i) {
        const pixman_box32_t& c = (*changed)[i];
        boxes.push_back(os::Box{c.x1, c.y1, c.x2, c.y2});
    }
    os::PutInPage(pixman_image_get_data(shown), width, height, boxes.data(),
                  static_cast<int>(boxes.size()));
}

}  // namespace platform::internal
