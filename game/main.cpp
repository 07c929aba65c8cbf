// Lanepop: the program entry.
#include <iostream>

#include "command_line.h"
#include "game.h"

int main(int argc, char** argv)
{
    return RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                          RunProgram);
}
