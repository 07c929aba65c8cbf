// Platform: the viewer's sign over the picture on the screen (the moment, the length and the
// speed of a recording watched), drawn onto a copy of the picture shown, never into the canvas.
#pragma once

#include <pixman.h>

#include <string>
#include <vector>

namespace platform::internal {

// The sign is shown and hidden with ShowSign and HideSign (internal.h). While it shows, the
// frame cycle (screen.cpp) shows this picture, and keeps the sign over the boxes it shows.
pixman_image_t* OnScreen();
void KeepSignOver(std::vector<pixman_box32_t>* boxes);
// The display closes.
void DropSign();

}  // namespace platform::internal
