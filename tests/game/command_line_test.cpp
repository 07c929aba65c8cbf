// Tests: the command line: options, exit statuses and where the text goes.
#include <cstdio>

#include "command_line.h"
#include "display/video.h"
#include "fixture.h"
#include "recording/format.h"

namespace {
// Runs RunCommandLine with outputs that append to strings and a callback in place of the game, and
// checks the status, both texts, whether the game ran and the full-screen setting. To makes such
// an output: it keeps a reference, so the string must outlive it, and it returns true to report a
// successful write. The last test passes an output that returns false instead, to reach the
// failure path. The files that the table's rows name are made before the table is built.
Output To(std::string& text)
{
    return [&text](const std::string& more) {
        text += more;
        return true;
    };
}
}  // namespace

TEST(CommandLine, OptionsDecideTheModeTheStatusAndTheOutput)
{
    const std::string existing = TestFile("existing.lanepop");
    // Opening for writing creates the file, empty; that it exists is enough for --record to refuse
    // it.
    std::fclose(std::fopen(existing.c_str(), "w"));
    // A recording of nothing: the header alone.
    const std::string recording = TestFile("nothing.lanepop");
    const std::vector<uint8_t> header = platform::recording::Header("1.0.0", 1000);
    std::FILE* f = std::fopen(recording.c_str(), "wb");
    std::fwrite(header.data(), 1, header.size(), f);
    // Closing writes out the buffered bytes, so it must come before the rows that read this file.
    std::fclose(f);
    const struct
    {
        std::vector<std::string> args;
        // 7 is the callback's own value, 2 a command line that was refused, 1 a recording that
        // cannot be read.
        int status;
        bool played, fullScreen;
        const char* out;  // what standard output starts with ("" for nothing)
        // A string, not a pointer like out: one row joins its text from a path at run time, and a
        // pointer into that temporary would dangle.
        std::string err;
    } cases[] = {
        {{}, 7, true, true, "", ""},
        {{"--window"}, 7, true, false, "", ""},
        {{"--help"}, 0, false, true, "Usage: lanepop", ""},
        {{"-h"}, 0, false, true, "Usage: lanepop", ""},
        {{"--window", "--help"}, 0, false, true, "Usage: lanepop", ""},
        {{"--version"}, 0, false, true, "Lanepop 1.0.0\n", ""},
        {{"--fast"}, 2, false, true, "", "lanepop: unknown option '--fast'\nUsage: lanepop"},
        {{"--window", "-x"}, 2, false, true, "", "lanepop: unknown option '-x'"},
        // A file alone is watched, as with --replay.
        {{"/nonexistent/x"}, 1, false, true, "", "lanepop: cannot read /nonexistent/x"},
        {{recording}, 7, true, true, "", ""},
        {{"--window", recording}, 7, true, false, "", ""},
        {{"a", "b"}, 2, false, true, "", "lanepop: one recording at a time: 'b' is one more"},
        {{"--replay", "a", "b"}, 2, false, true, "", "lanepop: one recording at a time: 'b'"},
        {{"--record", "a", "b"}, 2, false, true, "", "lanepop: --record and --replay go one"},
        {{"--record"}, 2, false, true, "", "lanepop: '--record' takes one FILE\nUsage"},
        {{"--record", "a", "--replay", "b"}, 2, false, true, "", "lanepop: --record and --replay"},
        {{"--record", existing}, 2, false, true, "", "lanepop: " + existing + " exists already"},
        {{"--replay", "/nonexistent/x"}, 1, false, true, "", "lanepop: cannot read /nonexistent/x"},
        {{"--daily", recording}, 2, false, true, "", "lanepop: --daily plays today's game; a"},
    };
    for (const auto& c : cases) {
        platform::SetFullScreen(true);
        std::string out, err;
        bool played = false;
        const int status = RunCommandLine(c.args, To(out), To(err), [&] {
            played = true;
            return 7;
        });
        const std::string line = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(status, c.status) << line;
        EXPECT_EQ(played, c.played) << line;
        // {"--window", "-x"} expects full screen still on: a refused line changes nothing, even by
        // the valid option before the error.
        EXPECT_EQ(platform::FullScreen(), c.fullScreen) << line;
        EXPECT_EQ(out.rfind(c.out, 0), 0u) << line << ": " << out;
        EXPECT_EQ(out.empty(), std::string(c.out).empty()) << line;
        // Only the start is compared, so rows can leave out the rest of a message or the usage
        // text after it.
        EXPECT_EQ(err.rfind(c.err, 0), 0u) << line << ": " << err;
        EXPECT_EQ(err.empty(), c.err.empty()) << line;
    }
    // Some rows start watching a recording; the reset keeps that from carrying over into the tests
    // that follow.
    platform::seam::Reset();
    platform::SetFullScreen(true);
}

TEST(CommandLine, TheHelpListsEveryOptionAndControl)
{
    std::string out, err;
    RunCommandLine({"--help"}, To(out), To(err), [] { return 0; });
    for (const char* word :
         {"--window", "--record", "--replay", "--help", "--version", "arrow keys", "Space",
          "Escape", "F11", "Alt+Enter", "D-pad", "left stick", "Start", "pause", "Back",
          "LANEPOP_VIDEO", "Exit status"})
        EXPECT_NE(out.find(word), std::string::npos) << word;
}

TEST(CommandLine, HelpOrVersionThatCannotBeWrittenIsAFailure)
{
    for (const char* option : {"--help", "--version"}) {
        std::string err;
        const Output full = [](const std::string&) { return false; };  // as on a full disk
        // The callback would return 0, so a 1 can only come from the failed write.
        EXPECT_EQ(RunCommandLine({option}, full, To(err), [] { return 0; }), 1) << option;
        EXPECT_EQ(err, "lanepop: cannot write to standard output\n") << option;
    }
}
