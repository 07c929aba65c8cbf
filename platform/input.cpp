// Platform: key hits and held keys, fed by the keyboard, by gamepads acting as keys, or by a
// test's script; and the window's own keys and close button.
#include "input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <deque>
#include <vector>

#include "internal.h"
#include "seam.h"
#include "system.h"
#include "window.h"

namespace platform {
namespace {

constexpr int kKeyCount = 256;

// Each keyboard and each gamepad holds keys of its own; a key is down while any of them holds
// it, and each of them pressing it counts as a hit.
constexpr int kKeyboard = -1;  // pads go by their SDL instance id, from 0
struct Source
{
    int id;
    std::array<bool, kKeyCount> held{};
    int stickX = 0, stickY = 0;  // -1, 0 or 1: the left stick's direction on each axis
};
std::vector<Source> sources{Source{kKeyboard}};
std::array<int, kKeyCount> hits{};
int focusLosses = 0;
// The keys that switched the display: their release is not the game's either.
std::array<bool, kKeyCount> swallowed{};

enum class EventKind { kDown, kUp, kFocusLost, kFocusGained };
struct ScriptedEvent
{
    int32_t at;
    EventKind kind;
    int key;
};
std::deque<ScriptedEvent> script;

Source& SourceOf(int id)
{
    for (Source& s : sources) {
        if (s.id == id) return s;
    }
    sources.push_back(Source{id});
    return sources.back();
}

void Press(int id, int key, bool repeat)
{
    if (key < 0 || key >= kKeyCount) return;
    Source& s = SourceOf(id);
    if (!repeat && !s.held[key]) ++hits[key];
    s.held[key] = true;
}

void Release(int id, int key)
{
    if (key >= 0 && key < kKeyCount) SourceOf(id).held[key] = false;
}

// F11 and Alt+Enter switch between full screen and a window; the game never sees them.
bool SwitchesDisplay(int key)
{
    return key == kKeyF11 || (key == kKeyEnter && SourceOf(kKeyboard).held[kKeyAlt]);
}

// Takes in one key or focus event of the keyboard, from the window or the script.
void Apply(EventKind kind, int key, bool repeat)
{
    if (kind == EventKind::kFocusLost || kind == EventKind::kFocusGained) {
        FlushKeys();
        focusLosses += kind == EventKind::kFocusLost;
        return;
    }
    if (key < 0 || key >= kKeyCount) return;
    if (kind == EventKind::kDown && (swallowed[key] || SwitchesDisplay(key))) {
        if (!repeat && !swallowed[key]) internal::SwitchDisplayMode();
        swallowed[key] = true;
        return;
    }
    if (kind == EventKind::kUp && swallowed[key]) {
        swallowed[key] = false;
        return;
    }
    if (kind == EventKind::kDown)
        Press(kKeyboard, key, repeat);
    else
        Release(kKeyboard, key);
}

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
        default:
            break;
    }
    if (code >= SDLK_a && code <= SDLK_z) return 'A' + (code - SDLK_a);
    if (code >= SDLK_0 && code <= SDLK_9) return '0' + (code - SDLK_0);
    return -1;
}

// The buttons of a pad that act as keys: the D-pad as the arrows, the south button as Space,
// Start as Escape, Back (Select) as P.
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
        default:
            return -1;
    }
}

// The left stick as the arrows: held once pushed past the dead zone, let go once back well
// inside it, so that a stick resting near the edge does not chatter.
constexpr int kStickPressed = 16000;  // of 32767
constexpr int kStickReleased = 12000;

void StickEvent(int pad, Uint8 axis, int value)
{
    if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return;
    Source& s = SourceOf(pad);
    const bool horizontal = axis == SDL_CONTROLLER_AXIS_LEFTX;
    int& direction = horizontal ? s.stickX : s.stickY;
    int now = 0;
    if (value >= kStickPressed)
        now = 1;
    else if (value <= -kStickPressed)
        now = -1;
    else if (direction != 0 && value * direction >= kStickReleased)
        now = direction;
    if (now == direction) return;
    const int towardNegative = horizontal ? kKeyLeft : kKeyUp;
    const int towardPositive = horizontal ? kKeyRight : kKeyDown;
    if (direction != 0) Release(pad, direction < 0 ? towardNegative : towardPositive);
    direction = now;
    if (direction != 0) Press(pad, direction < 0 ? towardNegative : towardPositive, false);
}

void PadRemoved(SDL_JoystickID pad)
{
    if (SDL_GameController* c = SDL_GameControllerFromInstanceID(pad)) SDL_GameControllerClose(c);
    sources.erase(std::remove_if(sources.begin() + 1, sources.end(),
                                 [&](const Source& s) { return s.id == pad; }),
                  sources.end());
}

void PumpWindowEvents()
{
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_KEYDOWN:
                Apply(EventKind::kDown, VirtualKey(e.key.keysym.sym), e.key.repeat != 0);
                break;
            case SDL_KEYUP:
                Apply(EventKind::kUp, VirtualKey(e.key.keysym.sym), false);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                SDL_GameControllerOpen(e.cdevice.which);  // its events come from now on
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                PadRemoved(e.cdevice.which);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
                Press(e.cbutton.which, PadKey(e.cbutton.button), false);
                break;
            case SDL_CONTROLLERBUTTONUP:
                Release(e.cbutton.which, PadKey(e.cbutton.button));
                break;
            case SDL_CONTROLLERAXISMOTION:
                StickEvent(e.caxis.which, e.caxis.axis, e.caxis.value);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    Apply(EventKind::kFocusLost, 0, false);
                }
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    Apply(EventKind::kFocusGained, 0, false);
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    internal::RepaintWholeWindow();
                }
                break;
            case SDL_QUIT:
                internal::CloseRequested();
                break;
            default:
                break;
        }
    }
}

void PumpScript()
{
    const int32_t now = Millisecs();
    while (!script.empty() && ClockDiff(now, script.front().at) >= 0) {
        const ScriptedEvent e = script.front();
        script.pop_front();
        Apply(e.kind, e.key, false);
    }
}

void Queue(ScriptedEvent e)
{
    // Keep the script in time order; events at the same moment stay in the order given.
    auto pos = std::upper_bound(
        script.begin(), script.end(), e,
        [](const ScriptedEvent& a, const ScriptedEvent& b) { return ClockDiff(a.at, b.at) < 0; });
    script.insert(pos, e);
}

}  // namespace

namespace internal {
void PumpEvents()
{
    PumpWindowEvents();
    PumpScript();
}
void DropScript()
{
    script.clear();
    focusLosses = 0;
}
}  // namespace internal

int KeyHit(int key)
{
    internal::PumpEvents();
    if (key < 0 || key >= kKeyCount) return 0;
    const int n = hits[key];
    hits[key] = 0;
    return n;
}

bool KeyDown(int key)
{
    internal::PumpEvents();
    if (key < 0 || key >= kKeyCount) return false;
    return std::any_of(sources.begin(), sources.end(),
                       [&](const Source& s) { return s.held[key]; });
}

int FocusLost()
{
    internal::PumpEvents();
    const int n = focusLosses;
    focusLosses = 0;
    return n;
}

void FlushKeys()
{
    hits.fill(0);
    swallowed.fill(false);
    // A stick still pushed over keeps its direction, released: it counts again only once it
    // has come back and gone over.
    for (Source& s : sources) s.held.fill(false);
}

namespace seam {
void ScriptKey(int32_t at, int key, bool down)
{
    Queue({at, down ? EventKind::kDown : EventKind::kUp, key});
}
void ScriptPress(int32_t at, int key)
{
    ScriptKey(at, key, true);
    ScriptKey(at, key, false);
}
void ScriptFocusLost(int32_t at)
{
    Queue({at, EventKind::kFocusLost, 0});
}
void ScriptFocusGained(int32_t at)
{
    Queue({at, EventKind::kFocusGained, 0});
}
}  // namespace seam
}  // namespace platform
