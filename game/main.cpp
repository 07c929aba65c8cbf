// Lanepop: the program entry.
#include <cstdio>

#include "command_line.h"
#include "game.h"
#include "system.h"

namespace {
// Standard output through C's stream: the game has no other use for C++'s, which would more
// than double the size of a program linked statically.
bool ToStandardOutput(const std::string& text)
{
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0;
}
bool ToStandardError(const std::string& text)
{
    platform::WriteError(text);
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args = platform::ProgramArguments(argc, argv);
    return platform::EndProcess(
        RunCommandLine(args, ToStandardOutput, ToStandardError, RunProgram));
}
