// Platform: the signs over the picture on the screen (the viewer's: the moment, the length and the
// speed of a recording watched; and the one that all sound is off), drawn onto a copy of the
// picture shown, never into the canvas.
#pragma once

#include <pixman.h>

#include <string>
#include <vector>

namespace platform::internal {

// The signs are shown and hidden with ShowSign, HideSign and ShowMuteSign (internal.h). While
// one shows, the frame cycle (screen.cpp) shows this picture, and keeps the signs over the boxes
// it shows.
pixman_image_t* OnScreen();
void KeepSignOver(std::vector<pixman_box32_t>* boxes);
// The display closes: the signs go with it (the mute's comes back with the next display).
void DropSign();

}  // namespace platform::internal
