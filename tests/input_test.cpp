// Tests: key hits and held keys, from scripted and from window events.
#include <SDL.h>

#include "fixture.h"
#include "input.h"
#include "system.h"
#include "video.h"

using namespace platform;

namespace {
// Feeds key presses in by two routes, events pushed to SDL's queue and scripted keys stamped with
// a clock time, and checks what KeyHit and KeyDown make of them. Input is taken in when a query is
// made, so pushes and clock changes come before the query that should see them. KeyHit returns the
// presses counted so far and clears them, while KeyDown tells whether a key is held and leaves the
// count alone.
void PushKey(SDL_Keycode key, bool down, bool repeat)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}
// The focus change joins the same queue as the keys, so its place there decides which presses it
// drops.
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
    // A key due exactly at the present time counts as arrived.
    seam::SetClock(1500);
    EXPECT_TRUE(KeyDown(kKeyLeft));
    // The sleep carries the clock from 1500 to 1700, past the release at 1600. The press is still
    // counted afterwards, since a release does not erase a hit.
    Delay(200);  // presses made while sleeping are seen at the next query
    EXPECT_FALSE(KeyDown(kKeyLeft));
    EXPECT_EQ(KeyHit(kKeyLeft), 1);
}

TEST_F(InputTest, WindowEventsCountOncePerHoldAndIgnoreAutoRepeat)
{
    PushKey(SDLK_ESCAPE, true, false);
    PushKey(SDLK_ESCAPE, true, true);
    PushKey(SDLK_ESCAPE, true, true);
    // This query takes in the first three events, so the next down arrives while the key is
    // already held.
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
        // Right is never released; the focus change alone must make it read as up.
        PushKey(SDLK_RIGHT, true, false);
        PushFocus(change);
        EXPECT_EQ(KeyHit(kKeySpace), 0);
        EXPECT_FALSE(KeyDown(kKeyRight));
    }
    seam::ScriptPress(1000, kKeySpace);
    seam::ScriptFocusChange(1000);
    EXPECT_EQ(KeyHit(kKeySpace), 0);

    PushKey(SDLK_SPACE, true, false);
    // Without this query the press would still sit in SDL's queue, and the test would not show
    // that OpenDisplay clears hits already counted.
    KeyDown(kKeySpace);  // taken in, waiting
    ASSERT_TRUE(OpenDisplay(kCanvasWidth, kCanvasHeight));
    EXPECT_EQ(KeyHit(kKeySpace), 0);
}

TEST_F(InputTest, CloseRequestsAreIgnored)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // Queued behind the quit event, so seeing it proves that input goes on being read.
    PushKey(SDLK_DOWN, true, false);
    EXPECT_TRUE(KeyDown(kKeyDown));
}
