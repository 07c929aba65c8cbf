// Tests and benchmarks: a scripted player, whose keys come from a generator of its own so that
// the game's random numbers are untouched: the same seed plays the same timeline every time.
#pragma once

#include <cstdint>

struct ScriptedPlayer
{
    explicit ScriptedPlayer(uint32_t seed) : state(seed) {}
    // A number from 0 to n - 1.
    int Next(int n);
    // One frame's move at `now`: an arrow pressed or let go, or Space pressed, or nothing.
    void Act(int32_t now);
    // One frame's move for long runs: one time in eight, a press of an arrow or Space.
    void PressNow(int32_t now);

    uint32_t state;
};
