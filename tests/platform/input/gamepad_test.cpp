// Tests: gamepads through SDL's own device path: a virtual pad that SDL announces, that the game
// opens as a game controller and whose buttons and stick arrive from the device.
#include <SDL.h>

#include <atomic>
#include <thread>
#include <vector>

#include "fixture.h"
#include "game.h"
#include "input/input.h"
#include "seam.h"
#include "session.h"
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

// While a recording is watched, a pad's buttons are the viewer's own: the right shoulder goes 5
// seconds on, the D-pad's up speeds up, and its right (a step, while paused) does nothing in
// play, where the keyboard's Right would go 5 seconds on.
TEST_F(GamepadTest, APadWatchesARecordingItsOwnWay)
{
    const std::vector<PaceFrame>& pace = AtPace();
    const struct
    {
        SDL_GameControllerButton button;
        int32_t ahead;  // how far the recording goes, at least, in the 100 ms after the press
        double speed;   // the recording's time against the live clock afterwards
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 5000, 1},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 2},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, 1},
    };
    for (const auto& c : cases) {
        int n = 0, shown = 0;
        int32_t pressed = 0, from = 0, ahead = -1;
        int32_t firstLive = 0, firstMoment = 0, lastLive = 0, lastMoment = 0;
        bool wrong = false;
        Pad pad{};
        RunWith(
            [] {
                seam::UseGamepads();
                return Replay(Recorded());
            },
            [&](int) {
                const seam::ReplayPosition where = seam::WhereInReplay();
                ++n;
                if (n == 1) pad = Plug();  // once the game has started its pads
                if (n == 300) {
                    pad.Button(c.button, true);
                    pressed = seam::Clock(), from = where.moment;
                }
                if (n == 301) pad.Button(c.button, false);
                if (n > 300 && ahead < 0 && seam::Clock() - pressed >= 100)
                    ahead = where.moment - from;
                if (n == 600) firstLive = seam::Clock(), firstMoment = where.moment;
                if (n > 600) lastLive = seam::Clock(), lastMoment = where.moment;
                if (seam::ShownCount() != shown) wrong |= FrameHash() != pace[where.frame].hash;
                shown = seam::ShownCount();
                if (lastMoment - firstMoment > 5000) seam::ScriptPress(seam::Clock(), kKeyEscape);
            });
        EXPECT_GE(ahead, c.ahead) << c.button;
        EXPECT_LT(ahead, c.ahead + 1000) << c.button;
        EXPECT_NEAR(double(lastMoment - firstMoment) / (lastLive - firstLive), c.speed,
                    c.speed * 0.05)
            << c.button;
        EXPECT_FALSE(wrong) << c.button;
    }
}
