// Platform: the keyboard, asked by Windows virtual-key code.
#pragma once

namespace platform {

enum KeyCode {
    kKeyEscape = 27,
    kKeySpace = 32,
    kKeyLeft = 37,
    kKeyUp = 38,
    kKeyRight = 39,
    kKeyDown = 40,
};

// Number of presses of the key since the last KeyHit for it; the count then returns to 0.
// Auto-repeat does not count. Pending window events are taken in first, so presses made
// while the program slept are counted here.
int KeyHit(int key);

// True while the key is held. Takes in pending events first, like KeyHit.
bool KeyDown(int key);

// Forgets every pending hit and releases every held key. The display does this when it opens,
// and focus changes do it too.
void FlushKeys();

}  // namespace platform
