// Platform: state shared between the platform's own files; nothing outside platform/ includes it.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform::internal {

// Test seam switches (seam.h).
struct SeamState
{
    bool manualClock = false;
    int32_t manualNow = 0;
    bool headless = false;
    bool gamepads = false;  // headless, still take in pads through SDL
    void (*endHook)(int status) = nullptr;
    void (*frameHook)() = nullptr;
    int32_t today = 0;  // the date the tests set (YYYYMMDD), 0 for the system's
};
SeamState& Seam();

// The world's own answers, before any recording or playback (system.cpp, input/input.cpp): the
// clock (the manual one of the tests when set), key hits and holds, focus losses. The argument
// is the key, ignored where there is none.
int32_t LiveMillisecs(int);
int32_t LiveKeyHit(int key);
int32_t LiveKeyDown(int key);
int32_t LiveFocusLost(int);
// The presses of `key` by the keyboard (or a test's script), or by pads, since the last call,
// apart from the game's hits: the viewer's keys (input/input.cpp). Takes in no events: the
// viewer pumps them once for all its keys.
int LiveHitsOf(bool pad, int key);
// Sleeps on the live clock (the manual one advances at once), answering the close button.
void LiveDelay(int ms);
// Ends the program with `status`: Shutdown, then exit (system.cpp); a test's hook instead.
[[noreturn]] void EndProgram(int status);

// Takes in pending window or scripted events (input/input.cpp).
void PumpEvents();
// Back to the input of a fresh process: no script, no focus losses, no stick pushed over.
void ForgetInput();
// The page's touch controls (web/page.cpp), a device of their own: `control` held down holds
// `key`, as a pad's button does, until it is let go.
void PageControl(int control, int key, bool down);

// Sound device (sound/sound.cpp).
void OpenAudio();
void CloseAudio();
// Hands the sounds started since the last call to the mixer, all at once. Called when a frame
// is presented and before every sleep.
void StartPendingSounds();
// All sound off, or back on (M, a pad's north button), fading unless told otherwise; it stays so
// until switched again, for as long as the program runs.
void SwitchMute();
void SetMute(bool muted, bool fade);

// The canvas (canvas/canvas.cpp): width x height pixels that every drawing goes into. Drawing is
// recorded and carried out when the picture is needed, only where it changed.
bool OpenCanvas(int width, int height);
void CloseCanvas();
bool CanvasOpen();
// Carries out what was drawn since the last time.
void FlushCanvas();
// The picture as drawn so far (flushed).
pixman_image_t* CanvasImage();
// From now on no drawing call draws: nothing will be seen or read (a recording scored, the frames
// before the one a replay goes to); until KeepDrawing, at the start of a frame.
void DiscardDrawing();
void KeepDrawing();
// How many copies of the canvas were made (CopyCanvas: a pause's still) since it was reset.
int CanvasCopies();
// The picture as its pixels stand, without drawing what is pending.
pixman_image_t* DrawnCanvas();
// Flushes, and adds to `into` every pixel that changed since the last call (all of them after
// the canvas opened).
void TakeChanges(pixman_region32_t* into);
// The same without drawing what is pending: the changes of the pixels as they stand.
void TakeDrawnChanges(pixman_region32_t* into);
// A frame that nobody sees (a replay passing over it): its drawing becomes what the canvas
// holds, without a pixel drawn. The pixels catch up when they are next needed.
void LeaveFrameUndrawn();
// The pixels of the last frame left undrawn, drawn whole, so that they can be shown or read;
// what is being drawn for the next frame stays pending.
void DrawHeldFrame();

// The window was uncovered or resized: the next frame repaints all of it (display/screen.cpp).
void RepaintWholeWindow();
// Shows the last frame once more if the window changed since it was shown, for a replay
// that stands still (display/screen.cpp).
void ShowAgainIfWindowChanged();

// The viewer's sign over the picture on the screen, with `text`, until hidden; never in the
// canvas nor in the picture shown (display/screen.cpp).
void ShowSign(const std::string& text);
void HideSign();
// The sign that all sound is off, over the picture on the screen while `shown`, from the next
// display on too if none is open; in a page, never: the page's bar says it (display/sign.cpp).
void ShowMuteSign(bool shown);
// Boxes of the picture on the screen shown again, at once (display/screen.cpp).
void ShowOnScreen(const std::vector<pixman_box32_t>& boxes);
// The last frame that a replay left undrawn, drawn and shown at once, whole (display/screen.cpp).
void ShowHeldFrame();
// A picture of the canvas's format as a PNG file's bytes, opaque; false on failure
// (display/screenshot.cpp).
bool EncodePng(pixman_image_t* picture, std::vector<uint8_t>* png);
// The picture as last shown, at the canvas's size; it outlasts the display (display/screen.cpp).
pixman_image_t* ShownPicture();

// A replay's say over the frames presented (recording/playback.cpp): whether each is shown, at
// the pace of the display or at its own, or passed over, drawn by nobody.
enum class FrameFate { kShow, kShowUnpaced, kPassOver };
bool Replaying();
// The day the recording playing was played for (recording/recording.h's SessionDay).
int32_t ReplayDay();
FrameFate ReplayFrame();
// After the frame: where a replay that went to it stands on it.
void ReplayFramePresented();
// The program is ending (Shutdown): a replay's end is reached there too.
void ReplayEnding();
// A replay runs the program's cycle again from its start: the display stays open.
bool StartingOver();
// No sound is started: a replay seeking, standing, or watched at another speed.
bool ReplaySilent();
// Stops every sound playing and forgets those about to start (sound/sound.cpp).
void StopSounds();

// Back to the state of a fresh process: drawing state, title, pointer (canvas/canvas.cpp,
// display/screen.cpp).
void ResetDrawingState();
void ResetScreenState();

}  // namespace platform::internal
