// Platform: key hits and held keys, fed by window events or by a test's script.
#include "input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <deque>

#include "internal.h"
#include "seam.h"
#include "system.h"

namespace platform {
namespace {

constexpr int kKeyCount = 256;
std::array<int, kKeyCount> hits{};
std::array<bool, kKeyCount> held{};

enum class EventKind { kDown, kUp, kFocus };
struct ScriptedEvent
{
    int32_t at;
    EventKind kind;
    int key;
};
std::deque<ScriptedEvent> script;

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
            return 13;
        case SDLK_TAB:
            return 9;
        case SDLK_BACKSPACE:
            return 8;
        default:
            break;
    }
    if (code >= SDLK_a && code <= SDLK_z) return 'A' + (code - SDLK_a);
    if (code >= SDLK_0 && code <= SDLK_9) return '0' + (code - SDLK_0);
    return -1;
}

void Apply(EventKind kind, int key, bool repeat)
{
    if (kind == EventKind::kFocus) {
        FlushKeys();
        return;
    }
    if (key < 0 || key >= kKeyCount) return;
    if (kind == EventKind::kDown) {
        if (!repeat && !held[key]) ++hits[key];
        held[key] = true;
    } else {
        held[key] = false;
    }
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
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    Apply(EventKind::kFocus, 0, false);
                }
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    internal::RepaintWholeWindow();
                }
                break;
            default:
                break;  // close requests and everything else are ignored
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
    return key >= 0 && key < kKeyCount && held[key];
}

void FlushKeys()
{
    hits.fill(0);
    held.fill(false);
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
void ScriptFocusChange(int32_t at)
{
    Queue({at, EventKind::kFocus, 0});
}
}  // namespace seam
}  // namespace platform
