// Platform: the keyboard, asked by Windows virtual-key code. Gamepads answer as keys too: the
// D-pad and the left stick as the arrows, the south button (A) as Space, Start as Escape, Back
// (Select) as P. F11 and Alt+Enter switch between full screen and a window and are never seen
// as keys.
#pragma once

#include "input/keys.h"

namespace platform {

// Number of presses of the key since the last KeyHit for it; the count then returns to 0.
// Auto-repeat does not count, nor does a key held by the keyboard or a pad count again while it
// is held. Pending window events are taken in first, so presses made while the program slept are
// counted here.
int KeyHit(int key);

// True while the key is held. Takes in pending events first, like KeyHit.
bool KeyDown(int key);

// How many times the window lost the focus or was minimised since the last call; the count
// then returns to 0. Takes in pending events first, like KeyHit.
int FocusLost();

// Forgets every pending hit and releases every held key. The display does this when it opens,
// and focus changes do it too.
void FlushKeys();

// The game stands in its pause (true) or plays on (false). Called by the pause as it begins
// and ends, so that a page's touch controls can offer what only the pause offers (Abandon);
// nothing happens elsewhere.
void ShowingPause(bool paused);

}  // namespace platform
