// Lanepop: the program entry. The command line is not read.
#include "game.h"

int main()
{
    return RunProgram();
}
