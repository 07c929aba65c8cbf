// Lanepop: the command line: a window instead of the full screen, recording and replaying,
// help and version.
#include "command_line.h"

#include <string>

#include "display/video.h"
#include "recording/recording.h"

namespace {

const char* const kUsage =
    "Usage: lanepop [--window] [--record FILE | --replay FILE | FILE]\n"
    "Throw Pim's coloured shells along the lanes to pop the Scuttlers of the same colour\n"
    "before any of them is pushed into the green zone in the middle.\n"
    "\n"
    "Options:\n"
    "  --window         play in a window instead of full screen\n"
    "  --record FILE    play, and record the whole session to FILE, a new file\n"
    "  --replay FILE    watch a recorded session again: Escape ends it, P pauses it\n"
    "  FILE             the same as --replay FILE, as a desktop opens a recording\n"
    "                   (a FILE whose name starts with - needs --replay)\n"
    "  --help, -h       show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "Controls:                    keyboard            gamepad\n"
    "  walk Pim, turn him         arrow keys          D-pad or left stick\n"
    "  throw; start a game        Space               A (the south button)\n"
    "  abandon the game; quit     Escape              Start\n"
    "  pause, resume              P                   Back (Select)\n"
    "  full screen or a window    F11 or Alt+Enter\n"
    "\n"
    "Environment:\n"
    "  LANEPOP_VIDEO=software     scale the picture on the processor, never loading OpenGL\n"
    "  LANEPOP_VIDEO=gpu          hand the picture to the graphics card as a texture\n"
    "                             (unset: the game chooses by the display)\n"
    "\n"
    "Exit status: 0 after quitting from the title screen, closing the window or the end of\n"
    "a replay; 1 when no display can be opened, a recording cannot be played or this text\n"
    "cannot be written; 2 for an unknown option or a recording's FILE that exists already or\n"
    "cannot be made; 3 when the game was played but its recording could not be written to\n"
    "the end (a full disk).\n";

// Prints a text that is all the program has to say; one that cannot be written (a full disk,
// a closed pipe) is a failure, not a success.
int Say(const Output& out, const Output& err, const std::string& text)
{
    if (out(text)) return 0;
    err("lanepop: cannot write to standard output\n");
    return 1;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, const Output& out, const Output& err,
                   const std::function<int()>& play)
{
    bool window = false;
    std::string record, replay;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") return Say(out, err, kUsage);
        if (arg == "--version") return Say(out, err, "Lanepop " LANEPOP_VERSION "\n");
        if (arg == "--window") {
            window = true;
            continue;
        }
        std::string* file = arg == "--record" ? &record : arg == "--replay" ? &replay : nullptr;
        if (file && i + 1 < args.size() && file->empty()) {
            *file = args[++i];
            continue;
        }
        // A file given alone is watched: a desktop opens a recording so, and Windows starts the
        // program so with a file dropped onto it.
        const bool option = arg.rfind('-', 0) == 0;
        if (!file && !option && replay.empty()) {
            replay = arg;
            continue;
        }
        err("lanepop: " +
            (file     ? "'" + arg + "' takes one FILE"
             : option ? "unknown option '" + arg + "'"
                      : "one recording at a time: '" + arg + "' is one more") +
            "\n" + kUsage);
        return 2;
    }
    if (!record.empty() && !replay.empty()) {
        err(std::string("lanepop: --record and --replay go one at a time\n") + kUsage);
        return 2;
    }
    // Before any window opens: a file that cannot be made or played is all there is to say.
    std::string error;
    if (!record.empty() && !platform::RecordTo(record, LANEPOP_VERSION, &error)) {
        err("lanepop: " + error + "\n");
        return 2;
    }
    if (!replay.empty() && !platform::ReplayFrom(replay, LANEPOP_VERSION, &error)) {
        err("lanepop: " + error + "\n");
        return 1;
    }
    platform::SetFullScreen(!window);
    return play();
}
