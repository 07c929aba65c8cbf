// Tests: shared fixtures. Everything runs headless on the manual clock; nothing sleeps.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "seam.h"

// A path for a file named `name` in this run's own folder (tests/support/main.cpp), in UTF-8:
// nothing that another run writes lands there.
std::string TestFile(const std::string& name);

// A colour read back from the canvas.
struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c);
Rgb ToRgb(uint32_t argb);
Rgb CanvasAt(int x, int y);     // the canvas as drawn so far
Rgb PresentedAt(int x, int y);  // the canvas as last presented
// True when every channel is within `tolerance` of the expected one.
bool Near(const Rgb& a, const Rgb& b, int tolerance = 2);

// The platform opened headless: a 640 x 480 software canvas, the manual clock at 1000 ms and
// sound recorded instead of played.
class HeadlessTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;
};

// The game's pictures and sounds loaded and its globals at their program-start values.
class GameTest : public HeadlessTest
{
  protected:
    void SetUp() override;
    // Fills the canvas with one colour, so that a test sees exactly what it draws next.
    static void Fill(int r, int g, int b);
};

// A game just started from the title, as Space starts one.
class InPlayTest : public GameTest
{
  protected:
    void SetUp() override;
};

// How many Scuttlers stand on the board.
int ScuttlersOnBoard();
// How many times `sound` was started since the sound log was last cleared.
int StartsOf(const platform::Sound* sound);

// Calls `onFrame` after every frame presented from now on (until the test ends).
void EveryFrame(const std::function<void()>& onFrame);

// Runs the whole program headless against the manual clock (starting at 1000 ms): `before`
// runs once the seam is ready (to script keys), `onFrame` after every presented frame, title
// and play alike. Returns the program's exit status.
int RunProgramWith(const std::function<void()>& before, const std::function<void()>& onFrame);
