// Platform: which key code each key of the keyboard and each button of a pad gives (keymap.h).
#include "input/keymap.h"

#include "input/keys.h"

namespace platform::internal {

int VirtualKey(SDL_Keycode code)
{
    switch (code) {
        case SDLK_ESCAPE:
            return kKeyEscape;
        case SDLK_SPACE:
            return kKeySpace;
        case SDLK_LEFT:
            return kKeyLeft;
        case SDLK_UP:
            return kKeyUp;
        case SDLK_RIGHT:
            return kKeyRight;
        case SDLK_DOWN:
            return kKeyDown;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return kKeyEnter;
        case SDLK_TAB:
            return 9;
        case SDLK_BACKSPACE:
            return 8;
        case SDLK_LALT:
        case SDLK_RALT:
            return kKeyAlt;
        case SDLK_F11:
            return kKeyF11;
        case SDLK_HOME:
            return kKeyHome;
        case SDLK_END:
            return kKeyEnd;
        case SDLK_COMMA:
            return kKeyComma;
        case SDLK_PERIOD:
            return kKeyPeriod;
        default:
            break;
    }
    if (code >= SDLK_a && code <= SDLK_z) return 'A' + (code - SDLK_a);
    if (code >= SDLK_0 && code <= SDLK_9) return '0' + (code - SDLK_0);
    return -1;
}

// The buttons of a pad that act as keys: the D-pad as the arrows, the south button as Space,
// Start as Escape, Back (Select) as P; the shoulder buttons as keys of their own.
int PadKey(Uint8 button)
{
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return kKeyUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return kKeyDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return kKeyLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return kKeyRight;
        case SDL_CONTROLLER_BUTTON_A:
            return kKeySpace;
        case SDL_CONTROLLER_BUTTON_START:
            return kKeyEscape;
        case SDL_CONTROLLER_BUTTON_BACK:
            return kKeyP;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return kKeyPadLeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return kKeyPadRightShoulder;
        default:
            return -1;
    }
}

}  // namespace platform::internal
