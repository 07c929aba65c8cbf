// Platform: what the recorder (recording.cpp) asks of the player (playback.cpp).
#pragma once

#include <cstdint>

#include "recording/format.h"

namespace platform::internal {

// The recorded answer to the game's question, given at the pace it was given; a recording that
// ends, or that the question does not fit, ends the program.
int32_t PlayAnswer(recording::Question question, int key);
// Back to a fresh process: nothing played back.
void ResetPlayback();

}  // namespace platform::internal
