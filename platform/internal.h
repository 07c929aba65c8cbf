// Platform: state shared between the platform's own files; nothing outside platform/ includes it.
#pragma once

#include <pixman.h>

#include <cstdint>

namespace platform::internal {

// Test seam switches (seam.h).
struct SeamState
{
    bool manualClock = false;
    int32_t manualNow = 0;
    bool headless = false;
    bool gamepads = false;  // headless, still take in pads through SDL
    void (*frameHook)() = nullptr;
};
SeamState& Seam();

// Takes in pending window or scripted events (input.cpp).
void PumpEvents();
// Back to the input of a fresh process: no script, no focus losses, no stick pushed over.
void ForgetInput();

// Sound device (sound.cpp).
void OpenAudio();
void CloseAudio();
// Hands the sounds started since the last call to the mixer, all at once. Called when a frame
// is presented and before every sleep.
void StartPendingSounds();

// The canvas (canvas.cpp): width x height pixels that every drawing goes into. Headless, each
// presented frame is kept readable for tests: the canvas then swaps with a second buffer.
bool OpenCanvas(int width, int height);
void CloseCanvas();
bool CanvasOpen();
pixman_image_t* BackBuffer();
void FramePresented(bool keepReadable);

// The window was uncovered or resized: the next frame repaints all of it (screen.cpp).
void RepaintWholeWindow();

// Back to the state of a fresh process: drawing state, title, pointer (canvas.cpp, screen.cpp).
void ResetDrawingState();
void ResetScreenState();

}  // namespace platform::internal
