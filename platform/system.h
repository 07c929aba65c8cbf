// Platform: start-up and shut-down of the platform, the millisecond clock, sleeping, random
// numbers.
#pragma once

#include <cstdint>

namespace platform {

// Starts the platform's facilities (events, clock, sound). Called once by start-up before
// anything else of the platform. Sound that cannot start leaves the game silent, never failing.
void Init();

// Closes the display and sound and forgets all input. Called when the program ends, and by tests.
void Shutdown();

// The system's uptime in milliseconds, as a 32-bit count that wraps: negative after about 24.8
// days, back to 0 after 49.7. Take differences with ClockDiff, which stays right across the
// wrap, and animation frames with AnimFrame, which takes the count as unsigned.
int32_t Millisecs();
inline int32_t ClockDiff(int32_t later, int32_t earlier)
{
    return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}
inline int32_t ClockAdd(int32_t clock, int32_t ms)
{
    return static_cast<int32_t>(static_cast<uint32_t>(clock) + static_cast<uint32_t>(ms));
}
// (clock / period) mod count for animation frames, taking the clock as an unsigned count so
// that a clock past the signed range still gives a frame from 0 to count - 1.
inline int AnimFrame(int32_t clock, int period, int count)
{
    return static_cast<int>((static_cast<uint32_t>(clock) / static_cast<uint32_t>(period)) %
                            static_cast<uint32_t>(count));
}

// Blocks the calling thread for ms milliseconds (1 ms resolution). Zero or negative returns at
// once.
void Delay(int ms);

// The one random generator of the game.
void SeedRnd(int32_t seed);
// A uniform integer between a and b, both included, whichever of them is larger.
int Rand(int a, int b);

}  // namespace platform
