// Tests: gamepads through SDL's own device path: a virtual pad that SDL announces, that the game
// opens as a game controller and whose buttons and stick arrive from the device.
#include <SDL.h>

#include <atomic>
#include <thread>
#include <vector>

#include "fixture.h"
#include "game.h"
#include "input/input.h"
#include "system.h"

using namespace platform;

namespace {

// A pad of every standard button and axis, typed as a game controller, as a real one is.
int AttachPad()
{
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.name = "Test pad";
    return SDL_JoystickAttachVirtualEx(&desc);
}

// The test's own hold on the pad, to move its controls.
struct Pad
{
    int index;
    SDL_Joystick* joystick;
    void Button(SDL_GameControllerButton b, bool down)
    {
        SDL_JoystickSetVirtualButton(joystick, b, down ? SDL_PRESSED : SDL_RELEASED);
    }
    void Stick(SDL_GameControllerAxis axis, Sint16 value)
    {
        SDL_JoystickSetVirtualAxis(joystick, axis, value);
    }
    void Detach()
    {
        SDL_JoystickClose(joystick);
        SDL_JoystickDetachVirtual(index);
    }
};

Pad Plug()
{
    const int index = AttachPad();
    EXPECT_GE(index, 0) << SDL_GetError();
    EXPECT_TRUE(SDL_IsGameController(index)) << "SDL has no mapping for a virtual pad";
    return Pad{index, SDL_JoystickOpen(index)};
}

// A frame of the game goes by: the keys are asked for, and a pad announced meanwhile is opened.
void AFrame()
{
    KeyDown(kKeySpace);
}

class GamepadTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        seam::Reset();
        seam::UseHeadless();
        seam::UseGamepads();
        seam::UseManualClock(1000);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    }
    void TearDown() override
    {
        seam::Reset();
        SDL_Quit();
    }
};

}  // namespace

TEST_F(GamepadTest, APadPluggedInWhileTheGameRunsIsItsKeysUntilUnplugged)
{
    Init();
    Pad pad = Plug();
    AFrame();
    struct Step
    {
        std::function<void()> act;
        int key;
        bool down;
        int hits;  // KeyHit's answer, asked after KeyDown
        const char* what;
    };
    const Step steps[] = {
        {[&] { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true); }, kKeyLeft, true, 1, "D-pad"},
        {[&] { pad.Stick(SDL_CONTROLLER_AXIS_LEFTX, -30000); }, kKeyLeft, true, 0,
         "the stick joins the D-pad"},
        {[&] { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false); }, kKeyLeft, true, 0,
         "the stick still holds"},
        {[&] { pad.Stick(SDL_CONTROLLER_AXIS_LEFTX, 0); }, kKeyLeft, false, 0, "both let go"},
        {[&] { pad.Stick(SDL_CONTROLLER_AXIS_LEFTY, 32767); }, kKeyDown, true, 1, "stick down"},
        {[&] { pad.Stick(SDL_CONTROLLER_AXIS_LEFTY, 0); }, kKeyDown, false, 0, "stick back"},
        {[&] { pad.Button(SDL_CONTROLLER_BUTTON_START, true); }, kKeyEscape, true, 1, "Start"},
        {[&] { pad.Button(SDL_CONTROLLER_BUTTON_START, false); }, kKeyEscape, false, 0, ""},
        {[&] { pad.Button(SDL_CONTROLLER_BUTTON_BACK, true); }, kKeyP, true, 1, "Back"},
        {[&] { pad.Button(SDL_CONTROLLER_BUTTON_BACK, false); }, kKeyP, false, 0, ""},
        {[&] { pad.Button(SDL_CONTROLLER_BUTTON_A, true); }, kKeySpace, true, 1, "A"},
        {[&] { pad.Detach(); }, kKeySpace, false, 0, "unplugged mid-press: let go"},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(KeyDown(s.key), s.down) << s.what;
        EXPECT_EQ(KeyHit(s.key), s.hits) << s.what;
    }
    // Plugged in again, it works again.
    pad = Plug();
    AFrame();
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_TRUE(KeyDown(kKeySpace));
    EXPECT_EQ(KeyHit(kKeySpace), 1);
    pad.Detach();
}

TEST_F(GamepadTest, APadPluggedInBeforeStartUpPlaysTheWholeGame)
{
    Pad pad = Plug();
    int frames = 0, games = 0;
    bool moved = false;
    const int status =
        RunProgramWith([] { seam::UseGamepads(); },
                       [&] {
                           seam::AdvanceClock(16);
                           ++frames;
                           if (frames == 2)
                               pad.Button(SDL_CONTROLLER_BUTTON_A, true);  // start a game
                           if (frames == 3) pad.Button(SDL_CONTROLLER_BUTTON_A, false);
                           if (gameState == kPlaying && frames == 10) {
                               ++games;
                               pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
                           }
                           if (frames == 40) {
                               moved = pimY < 7;
                               pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
                               pad.Button(SDL_CONTROLLER_BUTTON_START, true);  // abandon the game
                           }
                           if (frames == 41) pad.Button(SDL_CONTROLLER_BUTTON_START, false);
                           if (frames == 50)
                               seam::ScriptPress(Millisecs(), kKeyEscape);  // quit on the title
                       });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(games, 1);
    EXPECT_TRUE(moved) << "the D-pad walked Pim up";
    pad.Detach();
}

// The pads' drivers may run threads of their own. The game's input is started and ended many
// times here, as it is by a test suite or once at each exit: nothing may be left running code
// that ending took away (on Windows a crash at exit, "Lanepop has stopped working"). The first
// round also ends pads that the test started beside the game's own, which must each be ended
// once: ended twice, Windows' pads free their device notification twice.
TEST_F(GamepadTest, StartingAndEndingThePadsLeavesNothingRunning)
{
    std::atomic<bool> done{false};
    std::vector<std::thread> busy;
    for (int i = 0; i < 3; ++i)
        busy.emplace_back([&] {
            while (!done) {
            }
        });
    for (int i = 0; i < 60; ++i) {
        Init();
        Pad pad = Plug();
        AFrame();
        pad.Button(SDL_CONTROLLER_BUTTON_A, true);
        EXPECT_TRUE(KeyDown(kKeySpace));
        pad.Detach();
        Shutdown();
    }
    done = true;
    for (auto& t : busy) t.join();
}
