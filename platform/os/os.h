// Platform: what differs between the systems the game runs on, one file each: os_linux.cpp,
// os_windows.cpp and os_web.cpp (with the page's own script, web/shell.html), and files by
// POSIX calls shared by Linux and the browser in os_posix.cpp. The rest of the platform is the
// same code on all three and asks here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct SDL_Window;

namespace platform::os {

// Once at start-up, before anything else of the platform: a system timer of 1 ms where the
// system has coarser ones, and freed memory kept for reuse. Stop undoes what needs undoing.
void Start();
void Stop();

// The program's command line in UTF-8, and its standard streams connected: on Windows, a game
// started from a console writes its lines there, and one started from the desktop keeps what it
// says on standard error for a message box. Called once by main.
std::vector<std::string> Arguments(int argc, char** argv);
// Writes on standard error; on Windows, started from the desktop, keeps it instead.
void WriteError(const std::string& text);
// Writes on standard output; false when not all of it was written.
bool WriteOutput(const std::string& text);
// The program ends with `status`: on Windows, started from the desktop, a failure shows what
// the game had to say in a message box. Called once, right before the process ends.
void Ending(int status);

// The system's monotonic clock in milliseconds since it started, to a fraction of one.
double MonotonicMs();
// Sleeps until MonotonicMs() reaches `ms`: ends at that time to a fraction of a millisecond,
// not at the next tick of a coarser timer; at once when it has passed. Called after a frame is
// shown (or not shown, its picture unchanged). In a page, the frame is the page's to show: the
// game always hands control back to the browser, and after a frame put into the page goes on at
// its next animation frame, at the display's own pace; after one that put nothing, at `ms`.
void SleepUntil(double ms);
// In a page, once the program has kept the browser waiting a while, the browser has a turn
// before the program goes on, as soon as it has handled what waits; elsewhere nothing. Start-up,
// which does much before its first frame, offers these turns between its steps, so that a slow
// phone's page never waits on one long task.
void TakeTurns();

// Files, by UTF-8 path. Failures give the system's error number, which ErrorText words.
#ifdef _WIN32
constexpr char kSeparator = '\\';  // between a folder and what is in it
#else
constexpr char kSeparator = '/';
#endif
using File = intptr_t;
constexpr File kNoFile = -1;
// Creates `path` for writing, only if nothing is there yet: `*exists` tells that case apart.
File CreateNewFile(const std::string& path, bool* exists, int* error);
// Writes all of `bytes`, or fails (a full disk); safe in a termination handler.
bool WriteAll(File file, const uint8_t* bytes, size_t count, int* error);
// Closes the file; false when the system reports that what was written did not reach it.
bool Close(File file, int* error);
std::FILE* OpenToRead(const std::string& path);
// Makes the folder `path` and those above it that are missing (a folder already there is no
// failure).
bool MakeFolders(const std::string& path, int* error);
// The folder of the player's own data for the game: $XDG_DATA_HOME/lanepop (by default
// ~/.local/share/lanepop) on Linux, %LOCALAPPDATA%\Lanepop on Windows; empty where there is
// none (in a page, or with no home to put it in). It may not exist yet.
std::string DataFolder();
void Remove(const std::string& path);
std::string ErrorText(int error);

// Being told to end: Ctrl+C, a polite kill, the console closed, the display lost. `finish`
// writes out what must not be lost, with calls that are safe in a signal handler only; then
// the process ends as it was told to. Null forgets it. Between HoldEnd and ReleaseEnd,
// `finish` waits: what it writes is being changed.
void OnEnd(void (*finish)());
void HoldEnd();
void ReleaseEnd();

// In a page the game's window is the page's canvas, the canvas's own size: the page scales it
// to fill itself and switches full screen (F11, Alt+Enter) by itself. Elsewhere the window is
// the game's to size and switch.
bool PageShowsWindow();
// In a page: puts the boxes `boxes` (`count` of them) of the picture `rgba` (width x height
// pixels, each its red, green, blue and opaque alpha bytes in that order, as a page's canvas
// takes them) into the page's canvas, which the browser shows at its next frame. Elsewhere
// nothing: the window is SDL's.
struct Box
{
    int32_t x1, y1, x2, y2;
};
void PutInPage(const uint32_t* rgba, int width, int height, const Box* boxes, int count);
// In a page: tells the page's controls that the game stands in its pause, or no longer does.
// Elsewhere nothing.
void ShowPause(bool paused);
// In a page: tells the page that the player muted all sound, or brought it back, so that the
// page's next run starts the same way. Elsewhere nothing.
void ShowMuted(bool muted);

// In a page: tells the page's controls where the watcher of a recording is: the moment of the
// frame shown and the length, in milliseconds, the speed, and whether the watcher stands on the
// frame. Elsewhere nothing: the viewer's sign over the picture says it.
void ShowWatching(int32_t moment, int32_t length, double speed, bool standing);

// Whether a replay can start the program's cycle over within the process (a seek back): where
// the program unwinds its own stack (exceptions), yes; the page starts a new run instead.
bool StartsOverInProcess();
// In a page: the page is to start a new run of the program once this one ends, and to hand it
// `count` numbers, `state`, which say where the watch goes on (lanepop_go_on, web/page.cpp).
// Elsewhere nothing.
void GoOnInNewRun(const int32_t* state, int count);

// What the display tells us before we choose how to show the canvas.
struct DisplayFacts
{
    bool gpu = true;            // rendering on it would not be a software rasteriser
    bool windowManager = true;  // something answers full-screen requests and draws borders
};
// Asks the display of `window`, and has a lost connection to it end the game in our words.
DisplayFacts AskDisplay(SDL_Window* window);
// The only video driver SDL should try when the player named none (null: SDL's own order), so
// that a library we do not need does not speak first.
const char* OnlyVideoDriver();
// Why SDL's video would not start, naming the display that was tried, after "cannot open ".
std::string NoDisplay();
// The display the game opened on, as the player knows it (":0"), or empty.
std::string DisplayName();

// Keeps the sound libraries SDL loads from writing on standard error: no sound device is one
// line of ours.
void QuietSoundLibraries();

}  // namespace platform::os
