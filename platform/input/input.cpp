// Platform: key hits and held keys, fed by the keyboard, by gamepads acting as keys, or by a
// test's script; and the window's own keys and close button.
#include "input/input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <deque>
#include <vector>

#include "display/window.h"
#include "input/keymap.h"
#include "internal.h"
#include "os/os.h"
#include "recording/recording.h"
#include "seam.h"
#include "system.h"

namespace platform {
namespace {

constexpr int kKeyCount = 256;

// A key is held while any control holds it: a key of the keyboard, a pad's button or one
// direction of its stick, each with a hold of its own, so that letting go of one (the D-pad)
// does not let go of the key while another (the stick of the same pad) still holds it. Each
// device pressing a key counts as a hit; a second control of the same device joining a hold
// does not.
constexpr int kKeyboard = -1;           // pads go by their SDL instance id, from 0
constexpr int kPageControls = -2;       // a page's touch controls
constexpr int kScriptedControl = 1000;  // scripted keys: this plus the key; scancodes lie below
constexpr int kStickControl = 100;      // pad controls: buttons below, stick directions from here
struct Hold
{
    int device, control, key;
};
std::vector<Hold> holds;
struct Stick
{
    int pad;
    int x = 0, y = 0;  // -1, 0 or 1: the left stick's direction on each axis
};
std::vector<Stick> sticks;
std::array<int, kKeyCount> hits{};
// The same hits again by where they came from (the keyboard with the page's controls, or pads), for
// the viewer, whose keys and pad buttons do different things.
std::array<int, kKeyCount> keyboardHits{}, padHits{};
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

bool Holding(int device, int key)
{
    return std::any_of(holds.begin(), holds.end(),
                       [&](const Hold& h) { return h.device == device && h.key == key; });
}

void Press(int device, int control, int key, bool repeat)
{
    if (key < 0 || key >= kKeyCount) return;
    for (const Hold& h : holds) {
        if (h.device == device && h.control == control) return;  // already down
    }
    // A repeat after the holds were dropped (the focus came back) holds again, silently.
    if (!repeat && !Holding(device, key)) {
        ++hits[key];
        if (device == kKeyboard || device == kPageControls) ++keyboardHits[key];
        if (device >= 0) ++padHits[key];
    }
    holds.push_back(Hold{device, control, key});
}

void Release(int device, int control)
{
    holds.erase(
        std::remove_if(holds.begin(), holds.end(),
                       [&](const Hold& h) { return h.device == device && h.control == control; }),
        holds.end());
}

// F11 and Alt+Enter switch between full screen and a window, M the sound off and on; the game
// never sees them.
bool SwitchesDisplay(int key)
{
    return key == kKeyF11 || (key == kKeyEnter && Holding(kKeyboard, kKeyAlt));
}
bool PlatformsOwn(int key)
{
    return key == kKeyM || SwitchesDisplay(key);
}

// Takes in one key or focus event of the keyboard, from the window or the script; `control`
// tells apart the keys that give the same key code (Return and the keypad's Enter).
void Apply(EventKind kind, int key, int control, bool repeat)
{
    if (kind == EventKind::kFocusLost || kind == EventKind::kFocusGained) {
        FlushKeys();
        focusLosses += kind == EventKind::kFocusLost;
        return;
    }
    if (key < 0 || key >= kKeyCount) return;
    if (kind == EventKind::kDown && (swallowed[key] || PlatformsOwn(key))) {
        if (!repeat && !swallowed[key])
            key == kKeyM ? internal::SwitchMute() : internal::SwitchDisplayMode();
        swallowed[key] = true;
        return;
    }
    if (kind == EventKind::kUp && swallowed[key]) {
        swallowed[key] = false;
        return;
    }
    if (kind == EventKind::kDown)
        Press(kKeyboard, control, key, repeat);
    else
        Release(kKeyboard, control);
}

// The left stick as the arrows: held once pushed past the dead zone, let go once back well
// inside it, so that a stick resting near the edge does not chatter.
constexpr int kStickPressed = 16000;  // of 32767
constexpr int kStickReleased = 12000;

Stick& StickOf(int pad)
{
    for (Stick& s : sticks) {
        if (s.pad == pad) return s;
    }
    sticks.push_back(Stick{pad});
    return sticks.back();
}

void StickEvent(int pad, Uint8 axis, int value)
{
    if (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY) return;
    const bool horizontal = axis == SDL_CONTROLLER_AXIS_LEFTX;
    int& direction = horizontal ? StickOf(pad).x : StickOf(pad).y;
    int now = 0;
    if (value >= kStickPressed)
        now = 1;
    else if (value <= -kStickPressed)
        now = -1;
    else if (direction != 0 && value * direction >= kStickReleased)
        now = direction;
    if (now == direction) return;
    const auto control = [&](int d) { return kStickControl + (horizontal ? 0 : 2) + (d > 0); };
    const int towardNegative = horizontal ? kKeyLeft : kKeyUp;
    const int towardPositive = horizontal ? kKeyRight : kKeyDown;
    if (direction != 0) Release(pad, control(direction));
    direction = now;
    if (direction != 0)
        Press(pad, control(direction), direction < 0 ? towardNegative : towardPositive, false);
}

void PadRemoved(SDL_JoystickID pad)
{
    if (SDL_GameController* c = SDL_GameControllerFromInstanceID(pad)) SDL_GameControllerClose(c);
    holds.erase(
        std::remove_if(holds.begin(), holds.end(), [&](const Hold& h) { return h.device == pad; }),
        holds.end());
    sticks.erase(
        std::remove_if(sticks.begin(), sticks.end(), [&](const Stick& s) { return s.pad == pad; }),
        sticks.end());
}

void PumpWindowEvents()
{
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_KEYDOWN:
                Apply(EventKind::kDown, internal::VirtualKey(e.key.keysym.sym),
                      e.key.keysym.scancode, e.key.repeat != 0);
                break;
            case SDL_KEYUP:
                Apply(EventKind::kUp, internal::VirtualKey(e.key.keysym.sym), e.key.keysym.scancode,
                      false);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                SDL_GameControllerOpen(e.cdevice.which);  // its events come from now on
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                PadRemoved(e.cdevice.which);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_Y) internal::SwitchMute();
                Press(e.cbutton.which, e.cbutton.button, internal::PadKey(e.cbutton.button), false);
                break;
            case SDL_CONTROLLERBUTTONUP:
                Release(e.cbutton.which, e.cbutton.button);
                break;
            case SDL_CONTROLLERAXISMOTION:
                StickEvent(e.caxis.which, e.caxis.axis, e.caxis.value);
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    Apply(EventKind::kFocusLost, 0, 0, false);
                }
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    Apply(EventKind::kFocusGained, 0, 0, false);
                // Frames whose picture stands still are not shown: a window that lost what it
                // showed, or shows it anew, is painted again.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED ||
                    e.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
                    internal::RepaintWholeWindow();
                }
                break;
            case SDL_RENDER_TARGETS_RESET:  // the GPU's textures lost what they held
            case SDL_RENDER_DEVICE_RESET:
                internal::RepaintWholeWindow();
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
    const int32_t now = internal::LiveMillisecs(0);
    while (!script.empty() && ClockDiff(now, script.front().at) >= 0) {
        const ScriptedEvent e = script.front();
        script.pop_front();
        Apply(e.kind, e.key, kScriptedControl + e.key, false);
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
void ForgetInput()
{
    script.clear();
    focusLosses = 0;
    sticks.clear();
}
}  // namespace internal

int32_t internal::LiveKeyHit(int key)
{
    internal::PumpEvents();
    const int n = hits[key];
    hits[key] = 0;
    return n;
}

int internal::LiveHitsOf(bool pad, int key)
{
    std::array<int, kKeyCount>& from = pad ? padHits : keyboardHits;
    const int n = from[key];
    from[key] = 0;
    return n;
}

int32_t internal::LiveKeyDown(int key)
{
    internal::PumpEvents();
    return std::any_of(holds.begin(), holds.end(), [&](const Hold& h) { return h.key == key; });
}

int32_t internal::LiveFocusLost(int)
{
    internal::PumpEvents();
    const int n = focusLosses;
    focusLosses = 0;
    return n;
}

int KeyHit(int key)
{
    if (key < 0 || key >= kKeyCount) return 0;
    return internal::Answer(internal::Question::kKeyHit, key, internal::LiveKeyHit);
}

bool KeyDown(int key)
{
    if (key < 0 || key >= kKeyCount) return false;
    return internal::Answer(internal::Question::kKeyDown, key, internal::LiveKeyDown) != 0;
}

int FocusLost()
{
    return internal::Answer(internal::Question::kFocusLost, 0, internal::LiveFocusLost);
}

void FlushKeys()
{
    hits.fill(0);
    keyboardHits.fill(0);
    padHits.fill(0);
    swallowed.fill(false);
    // A stick still pushed over keeps its direction, released: it counts again only once it
    // has come back and gone over.
    holds.clear();
}

void ShowingPause(bool paused)
{
    os::ShowPause(paused);
}

void internal::PageControl(int control, int key, bool down)
{
    if (down)
        Press(kPageControls, control, key, false);
    else
        Release(kPageControls, control);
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
