// Platform: the test seam. Tests take time, keys and output from here instead of the real world;
// everything else runs the same code as the game.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

class Sound;

namespace seam {

// From now on the clock stands still at `start` until set or advanced; Delay advances it at
// once instead of sleeping.
void UseManualClock(int32_t start);
void SetClock(int32_t now);
void AdvanceClock(int32_t ms);
// The manual clock as it stands, read without asking as the game does (a recording keeps the
// game's questions only).
int32_t Clock();

// Scripted input: each event becomes visible to the key queries once the clock reaches `at`,
// and is then taken in exactly as a window event would be.
void ScriptKey(int32_t at, int key, bool down);
void ScriptPress(int32_t at, int key);  // down then up at the same moment
void ScriptFocusLost(int32_t at);       // or minimised
void ScriptFocusGained(int32_t at);
// Called once per frame of the real program cycle (after presenting), so that a test can
// steer a whole run: move the clock, queue keys, look at the state.
void SetFrameHook(void (*hook)());

// OpenDisplay makes a 640 x 480 software canvas instead of a window, and sound goes to a
// recorder instead of a device.
void UseHeadless();
// Headless, Init still opens SDL's game controllers, so that pads (virtual ones in tests) come
// in as they do in the game. Call before Init.
void UseGamepads();
// The canvas as drawn so far, and as it was at the last Present (row after row, null before
// the first). Pixels are 0x..RRGGBB; the top byte means nothing.
uint32_t Pixel(int x, int y);
const uint32_t* LastPresented();
// What the screen shows: the last presented frame, with the viewer's sign over it while it shows.
const uint32_t* OnScreen();
int PresentCount();
// Of the frames presented, those whose picture had changed (or whose window needed it) and so
// were shown, and how many pixels of the canvas the last of them changed.
int ShownCount();
int LastShownArea();
// Frames whose drawing changed the canvas, and so were drawn, in part or whole.
int RedrawCount();
// While on, each frame drawn only where it changed is compared with the same frame drawn
// whole; DamageMismatches counts the pixels that differed, until Reset.
void CheckDamage(bool on);
int DamageMismatches();
// Writes the last presented frame as a PNG (for screenshots); false on failure.
bool SavePresentedPng(const char* path);

struct SoundStart
{
    const Sound* sound;
    int channel;
    float rate;
};
const std::vector<SoundStart>& SoundStarts();
void ClearSoundLog();
// Keeps started sounds in the mixer so that MixSound can render them (off by default, so that a
// long headless run does not pile up channels that nobody plays).
void CaptureAudio(bool on, int outputRate = 48000);
void MixSound(float* stereo, int frames);
// Whether the player switched all sound off (M, a pad's north button).
bool SoundMuted();

// Every random integer drawn from now on, with the bounds it was asked for, in order.
struct RandomDraw
{
    int a, b, value;
    bool operator==(const RandomDraw& o) const { return a == o.a && b == o.b && value == o.value; }
};
void RecordRandomDraws(bool on);
const std::vector<RandomDraw>& RandomDraws();

// While a recording plays: the frame last presented, numbered from 0 since the recording's
// start (or -1 before the first), and its moment, the milliseconds of the recording's clock
// since it began.
struct ReplayPosition
{
    int frame;
    int32_t moment;
};
ReplayPosition WhereInReplay();

// Called instead of ending the process when the platform ends the program (the end of a
// playback, Escape while watching one, the window's close button), with the exit status. It
// must not return: a test throws.
void SetEndHook(void (*hook)(int status));

// The date TodayUtc gives from now on (YYYYMMDD; 0: the system's again).
void SetToday(int32_t day);

// Back to the real world: manual clock, script, headless mode and logs are all dropped.
void Reset();

}  // namespace seam
}  // namespace platform
