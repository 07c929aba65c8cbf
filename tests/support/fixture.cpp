// Tests: shared fixtures.
#include "fixture.h"

#include <cstdlib>
#include <ostream>

#include "canvas/canvas.h"
#include "catalogue.h"
#include "display/video.h"
#include "game.h"
#include "recording/recording.h"
#include "system.h"

using namespace platform;

std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

Rgb ToRgb(uint32_t argb)
{
    return Rgb{static_cast<int>((argb >> 16) & 0xff), static_cast<int>((argb >> 8) & 0xff),
               static_cast<int>(argb & 0xff)};
}

Rgb CanvasAt(int x, int y)
{
    return ToRgb(seam::Pixel(x, y));
}

Rgb PresentedAt(int x, int y)
{
    const uint32_t* frame = seam::LastPresented();
    if (!frame) return Rgb{-1, -1, -1};
    return ToRgb(frame[static_cast<size_t>(y) * kCanvasWidth + x]);
}

bool Near(const Rgb& a, const Rgb& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

void HeadlessTest::SetUp()
{
    seam::Reset();
    seam::UseHeadless();
    seam::UseManualClock(1000);
    Init();
    ASSERT_TRUE(OpenDisplay(kCanvasWidth, kCanvasHeight));
    SetBlend(kBlendAlpha);
    SetColour(255, 255, 255);
    SetAlpha(1);
    SetScale(1, 1);
}

void HeadlessTest::TearDown()
{
    EveryFrame(nullptr);
    seam::Reset();
}

void GameTest::SetUp()
{
    HeadlessTest::SetUp();
    RegisterEmbeddedAssets();
    LoadAssets();
    ResetGlobals();
    SeedRnd(1);
}

void InPlayTest::SetUp()
{
    GameTest::SetUp();
    StartGame();
}

int ScuttlersOnBoard()
{
    int n = 0;
    for (auto& column : grid)
        for (int cell : column) n += cell != 0;
    return n;
}

int StartsOf(const Sound* sound)
{
    int n = 0;
    for (const seam::SoundStart& s : seam::SoundStarts()) n += s.sound == sound;
    return n;
}

void GameTest::Fill(int r, int g, int b)
{
    SetColour(r, g, b);
    SetAlpha(1);
    SetScale(1, 1);
    FillRect(0, 0, kCanvasWidth, kCanvasHeight);
    SetColour(255, 255, 255);
}

namespace {
std::function<void()> frameCallback;
void CallFrame()
{
    if (frameCallback) frameCallback();
}
}  // namespace

void EveryFrame(const std::function<void()>& onFrame)
{
    frameCallback = onFrame;
    seam::SetFrameHook(onFrame ? CallFrame : nullptr);
}

int RunProgramWith(const std::function<void()>& before, const std::function<void()>& onFrame)
{
    seam::Reset();
    seam::UseHeadless();
    seam::UseManualClock(1000);
    if (before) before();
    frameCallback = onFrame;
    seam::SetFrameHook(CallFrame);
    const int status = RunSession(RunProgram);
    frameCallback = nullptr;
    return status;
}
