// Tests: key hits and held keys, from scripted and from window events.
#include <SDL.h>

#include <functional>

#include "canvas/canvas.h"
#include "display/video.h"
#include "fixture.h"
#include "input/input.h"
#include "system.h"

using namespace platform;

namespace {
// The physical key of a key code, as a keyboard event carries it.
SDL_Scancode ScancodeOf(SDL_Keycode key)
{
    if (key & SDLK_SCANCODE_MASK) return static_cast<SDL_Scancode>(key & ~SDLK_SCANCODE_MASK);
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<SDL_Scancode>(SDL_SCANCODE_A + key - SDLK_a);
    switch (key) {
        case SDLK_ESCAPE:
            return SDL_SCANCODE_ESCAPE;
        case SDLK_SPACE:
            return SDL_SCANCODE_SPACE;
        case SDLK_RETURN:
            return SDL_SCANCODE_RETURN;
        default:
            return SDL_SCANCODE_UNKNOWN;
    }
}
void PushKey(SDL_Keycode key, bool down, bool repeat)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = ScancodeOf(key);
    e.key.repeat = repeat ? 1 : 0;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}
void PushButton(SDL_JoystickID pad, Uint8 button, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = button;
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}
void PushStick(SDL_JoystickID pad, Uint8 axis, Sint16 value)
{
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = axis;
    e.caxis.value = value;
    SDL_PushEvent(&e);
}
void PushPadRemoved(SDL_JoystickID pad)
{
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = pad;
    SDL_PushEvent(&e);
}
void PushFocus(Uint8 event)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
}
}  // namespace

using InputTest = HeadlessTest;

TEST_F(InputTest, KeyHitCountsPressesAndClearsThem)
{
    seam::ScriptPress(1000, kKeySpace);
    seam::ScriptPress(1000, kKeySpace);
    EXPECT_EQ(KeyHit(kKeySpace), 2);
    EXPECT_EQ(KeyHit(kKeySpace), 0);
    EXPECT_EQ(KeyHit(kKeyEscape), 0);
}

TEST_F(InputTest, ScriptedKeysArriveWhenTheClockReachesThem)
{
    seam::ScriptKey(1500, kKeyLeft, true);
    seam::ScriptKey(1600, kKeyLeft, false);
    EXPECT_FALSE(KeyDown(kKeyLeft));
    seam::SetClock(1500);
    EXPECT_TRUE(KeyDown(kKeyLeft));
    Delay(200);  // presses made while sleeping are seen at the next query
    EXPECT_FALSE(KeyDown(kKeyLeft));
    EXPECT_EQ(KeyHit(kKeyLeft), 1);
}

TEST_F(InputTest, WindowEventsCountOncePerHoldAndIgnoreAutoRepeat)
{
    PushKey(SDLK_ESCAPE, true, false);
    PushKey(SDLK_ESCAPE, true, true);
    PushKey(SDLK_ESCAPE, true, true);
    EXPECT_TRUE(KeyDown(kKeyEscape));
    PushKey(SDLK_ESCAPE, true, false);  // a second down without an up is the same hold
    PushKey(SDLK_ESCAPE, false, false);
    PushKey(SDLK_UP, true, false);
    EXPECT_EQ(KeyHit(kKeyEscape), 1);
    EXPECT_FALSE(KeyDown(kKeyEscape));
    EXPECT_TRUE(KeyDown(kKeyUp));
}

TEST_F(InputTest, FocusChangesAndOpeningTheDisplayDropEverything)
{
    for (Uint8 change : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}) {
        PushKey(SDLK_SPACE, true, false);
        PushKey(SDLK_SPACE, false, false);
        PushKey(SDLK_RIGHT, true, false);
        PushFocus(change);
        EXPECT_EQ(KeyHit(kKeySpace), 0);
        EXPECT_FALSE(KeyDown(kKeyRight));
    }
    seam::ScriptPress(1000, kKeySpace);
    seam::ScriptFocusLost(1000);
    EXPECT_EQ(KeyHit(kKeySpace), 0);

    PushKey(SDLK_SPACE, true, false);
    KeyDown(kKeySpace);  // taken in, waiting
    ASSERT_TRUE(OpenDisplay(kCanvasWidth, kCanvasHeight));
    EXPECT_EQ(KeyHit(kKeySpace), 0);
}

TEST_F(InputTest, CloseRequestsAreIgnored)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    PushKey(SDLK_DOWN, true, false);
    EXPECT_TRUE(KeyDown(kKeyDown));
}

TEST_F(InputTest, PadButtonsAreKeysCountedOncePerHold)
{
    const struct
    {
        Uint8 button;
        int key;
    } buttons[] = {
        {SDL_CONTROLLER_BUTTON_A, kKeySpace},        {SDL_CONTROLLER_BUTTON_START, kKeyEscape},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, kKeyUp},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kKeyDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kKeyLeft}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kKeyRight},
        {SDL_CONTROLLER_BUTTON_BACK, kKeyP}};
    for (const auto& b : buttons) {
        PushButton(0, b.button, true);
        PushButton(0, b.button, true);  // a second down without an up is the same hold
        EXPECT_TRUE(KeyDown(b.key)) << b.key;
        PushButton(0, b.button, false);
        EXPECT_FALSE(KeyDown(b.key)) << b.key;
        EXPECT_EQ(KeyHit(b.key), 1) << b.key;
    }
    PushButton(0, SDL_CONTROLLER_BUTTON_B, true);  // not one of the game's
    for (int key : {kKeySpace, kKeyEscape, kKeyLeft}) EXPECT_EQ(KeyHit(key), 0);
    // The keyboard and a pad each press on their own; the key is down while either holds it.
    PushKey(SDLK_SPACE, true, false);
    PushButton(1, SDL_CONTROLLER_BUTTON_A, true);
    PushKey(SDLK_SPACE, false, false);
    EXPECT_TRUE(KeyDown(kKeySpace));
    EXPECT_EQ(KeyHit(kKeySpace), 2);
}

TEST_F(InputTest, TheLeftStickIsTheArrowsPastItsDeadZone)
{
    const Uint8 x = SDL_CONTROLLER_AXIS_LEFTX, y = SDL_CONTROLLER_AXIS_LEFTY;
    PushStick(0, x, 9000);  // a resting thumb: nothing
    PushStick(0, y, -9000);
    EXPECT_FALSE(KeyDown(kKeyRight));
    EXPECT_FALSE(KeyDown(kKeyUp));
    PushStick(0, x, 30000);  // pushed over: Right held, one hit however long
    PushStick(0, x, 32767);
    PushStick(0, x, 14000);  // eased back, still well out: still held
    EXPECT_TRUE(KeyDown(kKeyRight));
    EXPECT_EQ(KeyHit(kKeyRight), 1);
    PushStick(0, x, 2000);  // back in the middle: let go
    EXPECT_FALSE(KeyDown(kKeyRight));
    PushStick(0, x, -20000);  // over to the other side
    PushStick(0, y, 20000);
    EXPECT_TRUE(KeyDown(kKeyLeft));
    EXPECT_TRUE(KeyDown(kKeyDown));
    PushStick(0, y, -20000);  // straight through to up
    EXPECT_FALSE(KeyDown(kKeyDown));
    EXPECT_TRUE(KeyDown(kKeyUp));
    EXPECT_EQ(KeyHit(kKeyLeft), 1);
    EXPECT_EQ(KeyHit(kKeyDown), 1);
    EXPECT_EQ(KeyHit(kKeyUp), 1);
    PushStick(0, SDL_CONTROLLER_AXIS_RIGHTX, 30000);  // the right stick does nothing
    EXPECT_FALSE(KeyDown(kKeyRight));
}

TEST_F(InputTest, PadsUnpluggedOrOutOfFocusLetGo)
{
    PushButton(3, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    PushStick(3, SDL_CONTROLLER_AXIS_LEFTY, 30000);
    PushButton(4, SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(KeyDown(kKeyLeft));
    PushPadRemoved(3);
    EXPECT_FALSE(KeyDown(kKeyLeft));
    EXPECT_FALSE(KeyDown(kKeyDown));
    EXPECT_TRUE(KeyDown(kKeySpace)) << "the other pad still holds its button";
    EXPECT_EQ(KeyHit(kKeyLeft), 1) << "the press before the pad went stays counted";

    PushStick(4, SDL_CONTROLLER_AXIS_LEFTX, 30000);
    PushFocus(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_FALSE(KeyDown(kKeySpace));
    EXPECT_FALSE(KeyDown(kKeyRight));
    EXPECT_EQ(KeyHit(kKeySpace), 0);
    EXPECT_EQ(KeyHit(kKeyRight), 0);
    PushStick(4, SDL_CONTROLLER_AXIS_LEFTX, 31000);  // still over: not a new press
    EXPECT_FALSE(KeyDown(kKeyRight));
    PushStick(4, SDL_CONTROLLER_AXIS_LEFTX, 0);
    PushStick(4, SDL_CONTROLLER_AXIS_LEFTX, 31000);  // back and over again: a press
    EXPECT_EQ(KeyHit(kKeyRight), 1);
}

TEST_F(InputTest, AKeyIsHeldWhileAnyControlOfADeviceHoldsIt)
{
    // Two controls of one device that give the same key, pressed in turn and let go in turn:
    // the key stays down until both are up, and the device pressed it once.
    const auto padButton = [](Uint8 button) {
        return [button](bool down) { PushButton(0, button, down); };
    };
    const auto stickLeft = [](bool down) {
        PushStick(0, SDL_CONTROLLER_AXIS_LEFTX, down ? -30000 : 0);
    };
    const auto key = [](SDL_Keycode k) { return [k](bool down) { PushKey(k, down, false); }; };
    const struct
    {
        std::function<void(bool)> first, second;
        int key;
        const char* what;
    } cases[] = {
        {padButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT), stickLeft, kKeyLeft, "D-pad and stick"},
        {stickLeft, padButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT), kKeyLeft, "stick and D-pad"},
        {key(SDLK_RETURN), key(SDLK_KP_ENTER), kKeyEnter, "Return and the keypad's Enter"},
        {key(SDLK_LALT), key(SDLK_RALT), kKeyAlt, "left and right Alt"},
    };
    for (const auto& c : cases) {
        c.first(true);
        c.second(true);
        c.first(false);
        EXPECT_TRUE(KeyDown(c.key)) << c.what;
        c.second(false);
        EXPECT_FALSE(KeyDown(c.key)) << c.what;
        EXPECT_EQ(KeyHit(c.key), 1) << c.what;
    }
    // Alt+Enter still switches with the other Alt held.
    PushKey(SDLK_LALT, true, false);
    PushKey(SDLK_RALT, true, false);
    PushKey(SDLK_LALT, false, false);
    PushKey(SDLK_RETURN, true, false);
    EXPECT_EQ(KeyHit(kKeyEnter), 0);
    EXPECT_FALSE(FullScreen());
}

TEST_F(InputTest, F11AndAltEnterSwitchTheDisplayAndAreNotKeys)
{
    ASSERT_TRUE(FullScreen());
    PushKey(SDLK_F11, true, false);
    PushKey(SDLK_F11, true, true);  // held: one switch
    PushKey(SDLK_F11, false, false);
    EXPECT_EQ(KeyHit(kKeyF11), 0);  // taken in here
    EXPECT_FALSE(FullScreen());
    PushKey(SDLK_LALT, true, false);
    PushKey(SDLK_RETURN, true, false);
    PushKey(SDLK_RETURN, false, false);
    PushKey(SDLK_LALT, false, false);
    EXPECT_EQ(KeyHit(kKeyEnter), 0);
    EXPECT_TRUE(FullScreen());
    PushKey(SDLK_RETURN, true, false);  // Enter alone is an ordinary key
    EXPECT_EQ(KeyHit(kKeyEnter), 1);
    EXPECT_TRUE(FullScreen());
}

TEST_F(InputTest, MAndAPadsNorthButtonSwitchTheSoundAndAreNotKeys)
{
    ASSERT_FALSE(seam::SoundMuted());
    PushKey(SDLK_m, true, false);
    PushKey(SDLK_m, true, true);  // held: one switch
    PushKey(SDLK_m, false, false);
    EXPECT_EQ(KeyHit(kKeyM), 0);
    EXPECT_TRUE(seam::SoundMuted());
    PushButton(0, SDL_CONTROLLER_BUTTON_Y, true);
    PushButton(0, SDL_CONTROLLER_BUTTON_Y, false);
    EXPECT_EQ(KeyHit(kKeyM), 0);
    EXPECT_FALSE(seam::SoundMuted());
}
