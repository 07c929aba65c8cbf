// Platform: state shared between the platform's own files; nothing outside platform/ includes it.
#pragma once

#include <cstdint>

namespace platform::internal {

// Test seam switches (seam.h).
struct SeamState
{
    bool manualClock = false;
    int32_t manualNow = 0;
    bool headless = false;
    void (*frameHook)() = nullptr;
};
SeamState& Seam();

// Takes in pending window or scripted events (input.cpp).
void PumpEvents();
void DropScript();

// Sound device (sound.cpp).
void OpenAudio();
void CloseAudio();

// Drops the video's test-side buffers (video.cpp).
void ResetVideoSeam();

}  // namespace platform::internal
