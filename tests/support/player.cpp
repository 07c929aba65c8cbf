// Tests and benchmarks: the scripted player (player.h).
#include "player.h"

#include "input/keys.h"
#include "seam.h"

using namespace platform;

int ScriptedPlayer::Next(int n)
{
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % static_cast<uint32_t>(n));
}

void ScriptedPlayer::Act(int32_t now)
{
    const int keys[] = {kKeyUp, kKeyDown, kKeyLeft, kKeyRight};
    const int choice = Next(12);
    if (choice < 4) seam::ScriptKey(now, keys[choice], true);
    if (choice >= 4 && choice < 8) seam::ScriptKey(now, keys[choice - 4], false);
    if (choice >= 8 && choice < 11) seam::ScriptPress(now, kKeySpace);
}

void ScriptedPlayer::PressNow(int32_t now)
{
    state = state * 1103515245u + 12345u;
    const int keys[] = {kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeySpace};
    if ((state >> 16) % 8 == 0) seam::ScriptPress(now, keys[(state >> 20) % 5]);
}
