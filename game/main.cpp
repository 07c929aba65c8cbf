// Lanepop: the program entry.
#include <cstdio>

#include "command_line.h"
#include "game.h"
#include "system.h"

namespace {
// Standard output and error through C's streams: the game has no other use for C++'s, which
// would more than double the size of a program linked statically.
Output To(std::FILE* stream)
{
    return [stream](const std::string& text) {
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
               std::fflush(stream) == 0;
    };
}
}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args = platform::ProgramArguments(argc, argv);
    return platform::EndProcess(RunCommandLine(args, To(stdout), To(stderr), RunProgram));
}
