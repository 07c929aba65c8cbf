// Lanepop: the command line: a window instead of the full screen, help and version.
#include "command_line.h"

#include <ostream>

#include "video.h"

namespace {

const char* const kUsage =
    "Usage: lanepop [--window]\n"
    "Throw Pim's coloured shells along the lanes to pop the Scuttlers of the same colour\n"
    "before any of them is pushed into the green zone in the middle.\n"
    "\n"
    "Options:\n"
    "  --window     play in a window instead of full screen\n"
    "  --help, -h   show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Controls:                    keyboard            gamepad\n"
    "  walk Pim, turn him         arrow keys          D-pad or left stick\n"
    "  throw; start a game        Space               A (the south button)\n"
    "  abandon the game; quit     Escape              Start\n"
    "  pause, resume              P                   Back (Select)\n"
    "  full screen or a window    F11 or Alt+Enter\n";

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const std::function<int()>& play)
{
    bool window = false;
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            out << kUsage;
            return 0;
        }
        if (arg == "--version") {
            out << "Lanepop " << LANEPOP_VERSION << "\n";
            return 0;
        }
        if (arg == "--window") {
            window = true;
            continue;
        }
        err << "lanepop: unknown option '" << arg << "'\n" << kUsage;
        return 2;
    }
    platform::SetFullScreen(!window);
    return play();
}
