// Lanepop: the program entry.
#include <iostream>

#include "command_line.h"
#include "game.h"
#include "system.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> args = platform::ProgramArguments(argc, argv);
    return platform::EndProcess(RunCommandLine(args, std::cout, std::cerr, RunProgram));
}
