// Platform: arithmetic on the 32-bit millisecond clock, which wraps; used by the game, the
// recorder and the system alike.
#pragma once

#include <cstdint>

namespace platform {

// The clock is a 32-bit count that wraps: negative after about 24.8 days, back to 0 after 49.7.
// Take differences with ClockDiff, which stays right across the wrap, and animation frames with
// AnimFrame, which takes the count as unsigned.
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

}  // namespace platform
