// Platform: the built-in 8 x 16 bitmap font that DrawText uses.
#pragma once

namespace platform {

constexpr int kFirstGlyph = 32;
constexpr int kGlyphCount = 96;
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;

// True where the glyph of `code` has ink at (x, y) of its 8 x 16 cell.
bool GlyphPixel(int code, int x, int y);

}  // namespace platform
