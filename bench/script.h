// Benchmarks: the player of the recordings made here: Space on the title, a press now and then
// in a game (the tests' scripted player, from its seed), and after `frames` frames Escape, in
// the game and on the title; frames at 60 a second on the manual clock.
#pragma once

#include "game.h"
#include "input/keys.h"
#include "player.h"
#include "seam.h"

struct Script
{
    ScriptedPlayer player{1};
    int frame = 0, frames = 0;
};
inline Script script;

// The frame hook that plays it.
inline void PlayScript()
{
    const int32_t now = platform::seam::Clock();
    platform::seam::AdvanceClock(script.frame % 3 == 0 ? 16 : 17);
    const bool done = ++script.frame >= script.frames;
    if (gameState == kTitle && script.frame % 10 == 0)
        platform::seam::ScriptPress(now, done ? platform::kKeyEscape : platform::kKeySpace);
    if (gameState != kTitle && done) platform::seam::ScriptPress(now, platform::kKeyEscape);
    if (gameState != kTitle && !done) script.player.PressNow(now);
}
