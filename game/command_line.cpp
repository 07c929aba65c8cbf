// Lanepop: the command line: a window instead of the full screen, today's game, recording,
// watching, scoring a recording and a still of it, help and version.
#include "command_line.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "display/video.h"
#include "recording/recording.h"
#include "system.h"

namespace {

// Turns the arguments into a prepared session and runs it through platform::RunSession, whose
// result becomes the exit status. RunCommandLine hands a leading --verify or --still to RunAlone;
// otherwise one loop gathers the options into local variables, the combinations and numbers are
// checked, and only then is the platform told what to record, replay or show. Because of that
// order, a bad combination or malformed number returns 2 before a recording is created or opened.
// The text below is printed by --help and follows most messages about wrong usage.
const char* const kUsage =
    "Usage: lanepop [--window] [--daily] [--record FILE]\n"
    "       lanepop [--window] [--replay FILE | FILE] [--speed X] [--from S]\n"
    "       lanepop --verify FILE\n"
    "       lanepop --still FILE MOMENT OUT.png\n"
    "Throw Pim's coloured shells along the lanes to pop the Scuttlers of the same colour\n"
    "before any of them is pushed into the green zone in the middle.\n"
    "\n"
    "Options:\n"
    "  --window         play in a window instead of full screen\n"
    "  --daily          play today's game: every player meets the same Scuttlers that\n"
    "                   day (UTC); the session is recorded, into the player's data\n"
    "                   folder unless --record names a file\n"
    "  --record FILE    play, and record the whole session to FILE, a new file\n"
    "  --replay FILE    watch a recorded session again (keys below)\n"
    "  FILE             the same as --replay FILE, as a desktop opens a recording\n"
    "                   (a FILE whose name starts with - needs --replay)\n"
    "  --speed X        watch at X times the pace played: 0.25, 0.5, 1, 2, 4, 8 or 16\n"
    "  --from S         start watching S seconds in (past the end: the last frame, paused)\n"
    "  --verify FILE    play the recording through at once, with no window, and print how\n"
    "                   each of its games went as one line of JSON (FILE - reads standard\n"
    "                   input)\n"
    "  --still FILE MOMENT OUT.png\n"
    "                   write the frame shown MOMENT seconds into the recording (or at its\n"
    "                   end: MOMENT end) as a 640 x 480 picture, OUT.png a new file\n"
    "  --help, -h       show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "Controls:                    keyboard            gamepad\n"
    "  walk Pim, turn him         arrow keys          D-pad or left stick\n"
    "  throw; start a game        Space               A (the south button)\n"
    "  abandon the game; quit     Escape              Start\n"
    "  pause, resume              P                   Back (Select)\n"
    "  full screen or a window    F11 or Alt+Enter\n"
    "  all sound off, back on     M                   Y (the north button)\n"
    "\n"
    "Watching a recording:        keyboard            gamepad\n"
    "  pause, resume              Space or P          A or Back\n"
    "  5 seconds on, back         Right, Left         right, left shoulder\n"
    "  faster, slower             Up, Down            D-pad up, down\n"
    "  next, previous frame       . and , (paused)    D-pad right, left (paused)\n"
    "  first frame, last frame    Home, End\n"
    "  stop watching              Escape              Start\n"
    "  (away from the pace played the sound is silent)\n"
    "\n"
    "Environment:\n"
    "  LANEPOP_VIDEO=software     scale the picture on the processor, never loading OpenGL\n"
    "  LANEPOP_VIDEO=gpu          hand the picture to the graphics card as a texture\n"
    "                             (unset: the game chooses by the display)\n"
    "\n"
    "Exit status: 0 after quitting from the title screen, closing the window or the end of\n"
    "a replay, or a recording verified or its still written; 1 when no display can be\n"
    "opened, a recording cannot be played or this text cannot be written; 2 for an unknown\n"
    "option or a bad value, or a FILE to record to or an OUT.png that exists already or\n"
    "cannot be made; 3 when the game was played but its recording could not be written to\n"
    "the end (a full disk).\n";

// Prints a text that is all the program has to say; one that cannot be written (a full disk,
// a closed pipe) is a failure, not a success.
int Say(const Output& out, const Output& err, const std::string& text)
{
    // Only the result of `out` decides the status; that of `err` is ignored, since there is
    // nowhere left to report it.
    if (out(text)) return 0;
    err("lanepop: cannot write to standard output\n");
    return 1;
}

}  // namespace

namespace {

// A number that is all of `text`, finite.
bool Number(const std::string& text, double* value)
{
    // strtod leaves `end` at the first character it cannot use, so for \"2x\" it points at the x.
    // `*value` is written even when the text is then refused.
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    // Empty text needs its own test: `end` would equal the start, which is also the end. The
    // finite test refuses \"inf\", \"nan\" and overflows such as 1e999.
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(*value);
}

// A moment in seconds, decimals allowed, as milliseconds; "end" for the recording's last.
bool Moment(const std::string& text, int32_t* ms)
{
    double seconds = 0;
    // Tested before Number, which would refuse the word.
    if (text == "end") {
        *ms = platform::kLastMoment;
        return true;
    }
    // On refusal `*ms` keeps what the caller put there. An accepted 2.5 becomes 2500.
    if (!Number(text, &seconds) || seconds < 0) return false;
    *ms = static_cast<int32_t>(std::min(std::llround(seconds * 1000), INT32_MAX - 1LL));
    return true;
}

// --verify FILE and --still FILE MOMENT OUT.png, each alone on the command line.
int RunAlone(const std::vector<std::string>& args, const Output& err,
             const std::function<int()>& play)
{
    // The caller has checked that args[0] is one of the two options, so anything but --verify
    // means --still here.
    const bool verify = args[0] == "--verify";
    // The counts include the option itself.
    const size_t wanted = verify ? 2 : 4;
    const std::string usage = verify ? "--verify FILE" : "--still FILE MOMENT OUT.png";
    int32_t moment = 0;
    // Must come before args[1] to args[3] are read. Extra arguments fail as well as missing ones:
    // --verify FILE --window has three, not two.
    if (args.size() != wanted) {
        err("lanepop: " + usage + " takes nothing else\n" + kUsage);
        return 2;
    }
    // The test of `verify` comes first because args[2] does not exist for --verify.
    if (!verify && !Moment(args[2], &moment)) {
        err("lanepop: '" + args[2] + "' is no moment: seconds, or end\n" + kUsage);
        return 2;
    }
    std::string error;
    // VerifyFrom is not given the status, so its failure gives 1; StillFrom receives the address
    // and can choose another.
    int status = 1;
    const bool ready = verify ? platform::VerifyFrom(args[1], LANEPOP_RULES_VERSION, &error)
                              : platform::StillFrom(args[1], LANEPOP_RULES_VERSION, moment, args[3],
                                                    &error, &status);
    if (!ready) {
        err("lanepop: " + error + "\n");
        return status;
    }
    return platform::RunSession(play);
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, const Output& out, const Output& err,
                   const std::function<int()>& play)
{
    bool window = false, daily = false;
    std::string record, replay, speed, from;
    // Looked for in first place only; anywhere else these two reach the error at the end of the
    // loop.
    if (!args.empty() && (args[0] == "--verify" || args[0] == "--still"))
        return RunAlone(args, err, play);
    // The index is needed because an option with a value also uses up the argument after it.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help and version end the run as soon as they are reached, but a bad argument ahead of
        // them has already returned 2.
        if (arg == "--help" || arg == "-h") return Say(out, err, kUsage);
        if (arg == "--version") return Say(out, err, "Lanepop " LANEPOP_VERSION "\n");
        if (arg == "--window") {
            window = true;
            continue;
        }
        if (arg == "--daily") {
            daily = true;
            continue;
        }
        // Points at the string the option fills, so the four options share the code below; null
        // means the argument is none of them.
        std::string* value = arg == "--record"   ? &record
                             : arg == "--replay" ? &replay
                             : arg == "--speed"  ? &speed
                             : arg == "--from"   ? &from
                                                 : nullptr;
        // The next argument is taken whatever it looks like, so --replay can open a name starting
        // with a dash. With --from 90 --window, i moves to 90 here and the loop then goes on to
        // --window. A missing value, or an option repeated after its string was filled, falls
        // through to the error.
        if (value && i + 1 < args.size() && value->empty()) {
            *value = args[++i];
            continue;
        }
        // A file given alone is watched: a desktop opens a recording so, and Windows starts the
        // program so with a file dropped onto it.
        const bool option = arg.rfind('-', 0) == 0;
        // A bare FILE fills the same string as --replay, so a second recording is refused
        // whichever way the first was given.
        if (!value && !option && replay.empty()) {
            replay = arg;
            continue;
        }
        const bool alone = arg == "--verify" || arg == "--still";
        // A non-null `value` here means its option was repeated or had nothing after it, so that
        // case is told apart before the others.
        err("lanepop: " +
            (value ? "'" + arg + "' takes one " +
                         (value == &record || value == &replay ? "FILE" : "value")
             : alone  ? arg + " goes alone"
             : option ? "unknown option '" + arg + "'"
                      : "one recording at a time: '" + arg + "' is one more") +
            "\n" + kUsage);
        return 2;
    }
    if (!record.empty() && !replay.empty()) {
        err(std::string("lanepop: --record and --replay go one at a time\n") + kUsage);
        return 2;
    }
    if (daily && !replay.empty()) {
        err(std::string("lanepop: --daily plays today's game; a recording watched is played "
                        "for its own day\n") +
            kUsage);
        return 2;
    }
    double speedValue = 1;
    int32_t fromMs = 0;
    // The results are only kept here, so that a missing recording is reported ahead of a bad
    // number. Number checks the form alone: 3 passes and is refused later by WatchAtSpeed.
    const bool speedOk = speed.empty() || Number(speed, &speedValue);
    // Moment accepts \"end\" for --still, so --from has to exclude it itself.
    const bool fromOk = from.empty() || (from != "end" && Moment(from, &fromMs));
    if ((!speed.empty() || !from.empty()) && replay.empty()) {
        err(std::string("lanepop: --speed and --from go with a recording to watch\n") + kUsage);
        return 2;
    }
    if (!speedOk || !fromOk) {
        // When both values are bad, only the speed is named.
        err("lanepop: '" + (!speedOk ? speed : from) + "' is no " +
            (!speedOk ? "speed" : "number of seconds") + "\n" + kUsage);
        return 2;
    }
    // Before any window opens: a file that cannot be made or played is all there is to say.
    // Today's game is recorded without asking; where it cannot be, it is played all the same.
    std::string error;
    // Set before either kind of recording starts, so the day applies with --record as well as
    // without it.
    if (daily) platform::PlayForDay(platform::TodayUtc());
    // A file the player named is a condition of playing: failure ends the run, unlike the day's
    // own recording below.
    if (!record.empty() && !platform::RecordTo(record, LANEPOP_RULES_VERSION, &error)) {
        err("lanepop: " + error + "\n");
        return 2;
    }
    // Tried only when --record named no file, so a session is not recorded twice. Failure does not
    // return; the session is switched to unrecorded play instead.
    if (daily && record.empty() && !platform::RecordTheDay(LANEPOP_RULES_VERSION, &error)) {
        err("lanepop: " + error + "; the game plays on unrecorded\n");
        platform::PlayUnrecorded();
    }
    // Gives 1, not 2: the arguments were well formed but the recording cannot be played.
    if (!replay.empty() && !platform::ReplayFrom(replay, LANEPOP_RULES_VERSION, &error)) {
        err("lanepop: " + error + "\n");
        return 1;
    }
    // The recording is already open here, so a well-formed speed outside the list is reported only
    // after the file proved playable.
    if (!speed.empty() && !platform::WatchAtSpeed(speedValue)) {
        err("lanepop: '" + speed + "' is no speed: 0.25, 0.5, 1, 2, 4, 8 or 16\n" + kUsage);
        return 2;
    }
    if (!from.empty()) platform::WatchFromMoment(fromMs);
    // Applies to playing and watching alike; --verify and --still returned earlier and never set
    // it.
    platform::SetFullScreen(!window);
    return platform::RunSession(play);
}
