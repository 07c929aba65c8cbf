// Platform: the 640 x 480 canvas and 2D drawing into it, with drawing state that persists
// until changed. What is drawn is shown by the display (display/video.h) at Present.
#pragma once

#include <memory>
#include <string>

namespace platform {

class Image;

constexpr int kCanvasWidth = 640;
constexpr int kCanvasHeight = 480;

enum BlendMode { kBlendAlpha = 3, kBlendAdd = 4 };

// Drawing state: persists until changed and applies to every later rectangle, image and text.
void SetColour(int red, int green, int blue);  // each clamped to 0..255
void SetAlpha(float alpha);                    // clamped to 0..1
void SetScale(float x, float y);
void SetBlend(int mode);  // kBlendAlpha or kBlendAdd

// Fills the rectangle from (x, y), its size scaled about that corner; a negative width or
// height extends left or up.
void FillRect(float x, float y, float width, float height);

// Draws a frame of an image with its handle on (x, y), scaled or mirrored about the handle,
// each pixel multiplied by the colour / 255 and its alpha by the current alpha. A missing
// image or frame draws nothing.
void DrawImage(const Image* image, float x, float y, int frame);

// Text in the built-in 8 x 16 font, top-left corner at (x, y); the scale enlarges glyphs and
// spacing from that corner. Codes outside 32..127 are skipped.
void DrawText(const std::string& text, float x, float y);
// Width in pixels at scale 1: 8 for each drawable character, whatever the current scale.
int TextWidth(const std::string& text);

// The canvas as drawn so far, as an opaque image of one frame with its handle at its centre:
// a still of the screen that can be drawn again later. Null without a display.
std::unique_ptr<Image> CopyCanvas();

// Clears the canvas to black, as the first drawing of a frame.
void ClearScreen();

}  // namespace platform
