// Tests: the command line: options, exit statuses and where the text goes.
#include <sstream>

#include "command_line.h"
#include "fixture.h"
#include "video.h"

// Runs RunCommandLine with string streams for its two outputs and a callback in place of the game,
// then checks the returned status, the text on each stream and the full-screen setting. The
// callback in the table returns 7, a value no other row expects, so a 7 shows that the game ran
// and its status was passed on. The full-screen setting is shared and outlasts a call, so the
// table test sets it before each row and again at the end.
TEST(CommandLine, OptionsDecideTheModeTheStatusAndTheOutput)
{
    const struct
    {
        std::vector<std::string> args;
        int status;
        bool played, fullScreen;
        const char* out;  // what standard output starts with ("" for nothing)
        const char* err;
    } cases[] = {
        {{}, 7, true, true, "", ""},
        {{"--window"}, 7, true, false, "", ""},
        {{"--help"}, 0, false, true, "Usage: lanepop", ""},
        {{"-h"}, 0, false, true, "Usage: lanepop", ""},
        {{"--window", "--help"}, 0, false, true, "Usage: lanepop", ""},
        {{"--version"}, 0, false, true, "Lanepop 1.0.0\n", ""},
        {{"--fast"}, 2, false, true, "", "lanepop: unknown option '--fast'\nUsage: lanepop"},
        {{"--window", "extra"}, 2, false, true, "", "lanepop: unknown option 'extra'"},
        {{"--record"}, 2, false, true, "", "lanepop: '--record' takes one FILE\nUsage"},
        {{"--record", "a", "--replay", "b"}, 2, false, true, "", "lanepop: --record and --replay"},
        {{"--record", "/"}, 2, false, true, "", "lanepop: / exists already"},
        {{"--replay", "/nonexistent/x"}, 1, false, true, "", "lanepop: cannot read /nonexistent/x"},
    };
    for (const auto& c : cases) {
        // Without this, the "--window" row would leave full screen off and the "--help" row after
        // it, which expects it on, would fail.
        platform::SetFullScreen(true);
        std::ostringstream out, err;
        bool played = false;
        const int status = RunCommandLine(c.args, out, err, [&] {
            played = true;
            return 7;
        });
        const std::string line = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(status, c.status) << line;
        EXPECT_EQ(played, c.played) << line;
        // "--window" followed by "--help" or "extra" still expects full screen: the option counts
        // only when the game is played.
        EXPECT_EQ(platform::FullScreen(), c.fullScreen) << line;
        EXPECT_EQ(out.str().rfind(c.out, 0), 0u) << line << ": " << out.str();
        // The prefix test above passes for any text when c.out is "", so this line is what catches
        // output where none belongs.
        EXPECT_EQ(out.str().empty(), std::string(c.out).empty()) << line;
        EXPECT_EQ(err.str().rfind(c.err, 0), 0u) << line << ": " << err.str();
        EXPECT_EQ(err.str().empty(), std::string(c.err).empty()) << line;
    }
    platform::SetFullScreen(true);
}

TEST(CommandLine, TheHelpListsEveryOptionAndControl)
{
    std::ostringstream out, err;
    RunCommandLine({"--help"}, out, err, [] { return 0; });
    for (const char* word :
         {"--window", "--record", "--replay", "--help", "--version", "arrow keys", "Space",
          "Escape", "F11", "Alt+Enter", "D-pad", "left stick", "Start", "pause", "Back",
          "LANEPOP_VIDEO", "Exit status"})
        EXPECT_NE(out.str().find(word), std::string::npos) << word;
}

TEST(CommandLine, HelpOrVersionThatCannotBeWrittenIsAFailure)
{
    for (const char* option : {"--help", "--version"}) {
        std::ostringstream out, err;
        out.setstate(std::ios::badbit);  // as standard output is on a full disk
        EXPECT_EQ(RunCommandLine({option}, out, err, [] { return 0; }), 1) << option;
        EXPECT_EQ(err.str(), "lanepop: cannot write to standard output\n") << option;
    }
}
