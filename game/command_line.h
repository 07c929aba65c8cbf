// Lanepop: the command line a player may give.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Where a text goes: standard output or standard error in the game, a string in tests. Gives
// false when the text could not be written.
using Output = std::function<bool(const std::string& text)>;

// Reads the arguments (without the program's name): --help and --version print to `out` and
// give 0 (1, with a line on `err`, when `out` fails); an unknown option prints the usage to
// `err` and gives 2; --record FILE and --replay FILE start recording or playing back, or give 2
// (a file to record to that exists or cannot be made) or 1 (a file that cannot be played) with
// a line on `err`; otherwise the display mode is
// set (--window for a window, full screen without) and `play` runs, whose status is given.
int RunCommandLine(const std::vector<std::string>& args, const Output& out, const Output& err,
                   const std::function<int()>& play);
