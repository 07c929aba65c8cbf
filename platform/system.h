// Platform: start-up and shut-down of the platform, the millisecond clock, sleeping, random
// numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "clock.h"

namespace platform {

// The command line's arguments in UTF-8, once the standard streams are connected (on Windows,
// to the console the game was started from, if any). Called first by main.
std::vector<std::string> ProgramArguments(int argc, char** argv);
// What the program has to say when something goes wrong, on standard error: on Windows, started
// from the desktop, shown in a message box if the program ends in failure.
void WriteError(const std::string& text);
// What the program answers (--help, --version) on standard output: false when it could not all be
// written (a full disk, a closed pipe). A console shows both as the characters they hold.
bool WriteOutput(const std::string& text);
// Ends the platform's part of the process (Shutdown) and gives the status to exit with: a
// recording that could not be written turns success into failure. Called last by main; the
// platform calls it too where it ends the program itself.
int EndProcess(int status);

// Starts the platform's facilities (events, clock, sound). Called once by start-up before
// anything else of the platform. Sound that cannot start leaves the game silent, never failing.
void Init();

// Closes the display and sound and forgets all input. Called when the program ends, and by tests.
void Shutdown();

// The system's uptime in milliseconds, as a 32-bit count that wraps (clock.h).
int32_t Millisecs();

// Blocks the calling thread for ms milliseconds (1 ms resolution). Zero or negative returns at
// once.
void Delay(int ms);

// The one random generator of the game.
void SeedRnd(int32_t seed);
// A uniform integer between a and b, both included, whichever of them is larger.
int Rand(int a, int b);

// A generator apart from the one above, for draws that its seed alone decides: the same
// integers on every system, and draws from one never move the other.
class Generator
{
  public:
    explicit Generator(int32_t seed = 0);
    // As Rand above.
    int Rand(int a, int b);

  private:
    uint64_t state_ = 0;
};

// Today's date (UTC) by the system's clock, or the tests' (seam.h), as YYYYMMDD.
int32_t TodayUtc();

}  // namespace platform
