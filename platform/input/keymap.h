// Platform: the keys of the keyboard and the buttons of pads as the key codes the game and the
// viewer ask for (keys.h); -1 for those nobody asks for.
#pragma once

#include <SDL.h>

namespace platform::internal {

int VirtualKey(SDL_Keycode code);
// The D-pad as the arrows, the south button as Space, Start as Escape, Back (Select) as P; the
// shoulder buttons as keys of their own.
int PadKey(Uint8 button);

}  // namespace platform::internal
