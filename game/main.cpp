// Lanepop: the program entry.
#include "command_line.h"
#include "game.h"
#include "system.h"

namespace {
// Joins the command line to the process's output streams, to RunProgram as the game and to the
// exit status.
bool ToStandardOutput(const std::string& text)
{
    return platform::WriteOutput(text);
}
bool ToStandardError(const std::string& text)
{
    platform::WriteError(text);
    // Say and RunCommandLine ignore this result.
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args = platform::ProgramArguments(argc, argv);
    return platform::EndProcess(
        RunCommandLine(args, ToStandardOutput, ToStandardError, RunProgram));
}
