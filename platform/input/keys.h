// Platform: the keys the game and the platform ask for, by Windows virtual-key code.
#pragma once

namespace platform {

enum KeyCode {
    kKeyEscape = 27,
    kKeySpace = 32,
    kKeyLeft = 37,
    kKeyUp = 38,
    kKeyRight = 39,
    kKeyDown = 40,
    kKeyEnter = 13,
    kKeyAlt = 18,
    kKeyF11 = 122,
    kKeyP = 'P',
};

}  // namespace platform
