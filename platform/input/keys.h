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
    kKeyM = 'M',  // all sound off and on: the platform's own, never the game's
    // The viewer's own keys, while a recording is watched.
    kKeyEnd = 35,
    kKeyHome = 36,
    kKeyComma = 188,
    kKeyPeriod = 190,
    // A pad's shoulder buttons, which only the viewer asks for.
    kKeyPadRightShoulder = 199,
    kKeyPadLeftShoulder = 200,
};

}  // namespace platform
