// Scoreboard: the command line.
#include "options.h"

#include <sched.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <thread>

namespace scores {
namespace {

// Turns the arguments into an Options in one pass from left to right, then checks what only the
// whole command line can tell. ParseOptions writes each value into the caller's struct as it meets
// it, so after a false return the struct may be half set. Number vets the limits and the run
// numbers, and the two tables in ParseOptions tie an option's name to the field it fills. Limits
// that depend on the machine keep their marker values, 0 or -1, until the end, where the cores are
// counted.
const char* const kHelp =
    "Usage: lanepop-scores [--listen ADDRESS:PORT] (--data DIR | --database URL) [OPTION...]\n"
    "       lanepop-scores remove N... (--data DIR | --database URL)\n"
    "The scoreboard of Lanepop: every run submitted is replayed by the game itself, and only\n"
    "the score it gives counts.\n"
    "\n"
    "Where:\n"
    "  --listen ADDRESS:PORT   where to answer (default 127.0.0.1:8080; [::1]:8080 for IPv6,\n"
    "                          port 0 for any free one)\n"
    "  --data DIR              keep the board in SQLite, in DIR (made if missing)\n"
    "  --database URL          keep it in PostgreSQL instead: postgresql://HOST:PORT/DB; a\n"
    "                          password goes only where libpq looks (~/.pgpass, PGPASSWORD)\n"
    "  --lanepop PROGRAM       the game that verifies (default: the lanepop beside this program,\n"
    "                          then /usr/games/lanepop)\n"
    "  --page DIR              the game's page served at /play (its index.html and code)\n"
    "  --older-game VERSION=PROGRAM, --older-page VERSION=DIR\n"
    "                          after a change of the rules, the older game and its page, for\n"
    "                          the runs of those rules: their pictures and their Watch\n"
    "\n"
    "Limits:\n"
    "  --verifiers N           verifications at once (default: one a core)\n"
    "  --queue N               verifications waiting beyond those, then 503 (default 4 each)\n"
    "  --verify-seconds S      one verification's wall time (default 20)\n"
    "  --verify-cpu-seconds S  its processor time (default 10)\n"
    "  --verify-memory-mib M   its memory (default 512; 0 for none, as a game built with\n"
    "                          sanitizers needs)\n"
    "  --max-body-kib K        a request's body, then 413 (default 1024)\n"
    "  --max-header-kib K      a request's line and headers (default 16)\n"
    "  --connections N         connections at once (default 512)\n"
    "  --connections-per-address N  from one address (default 32)\n"
    "  --request-seconds S     a request's whole time, slow clients dropped (default 30)\n"
    "  --idle-seconds S        a connection's silence, then closed (default 10)\n"
    "  --submissions-per-minute N  from one address, then 429 (default 10)\n"
    "  --threads N             threads answering requests (default: one a core)\n"
    "\n"
    "  remove N...             take runs off the board, on this machine only\n"
    "  --help, -h              show this help and exit\n"
    "  --version               show the version and exit\n";

// Takes `text` only if the whole of it is one decimal number within the bounds, both included;
// otherwise `value` keeps what it held.
bool Number(const std::string& text, long lowest, long highest, long* value)
{
    // strtol gives 0 for an empty text and leaves `end` on its closing zero, so without this an
    // empty argument would pass as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise refuse a
    // good number.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // `*end` is the first character not read: for "12x" it is the x, and the text is refused.
    if (errno || *end || v < lowest || v > highest) return false;
    *value = v;
    return true;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, Options* o, std::string* out,
                  std::string* error)
{
    struct Limit
    {
        const char* name;
        int* value;
        long lowest, highest;
    };
    // The pointers lead into the caller's Options, so a match writes straight into its field.
    // Every upper bound here fits an int, which the cast further down relies on. The defaults are
    // set in Options and repeated as text in kHelp, so a change has to reach both.
    const Limit limits[] = {
        {"--verifiers", &o->verifiers, 1, 1024},
        {"--queue", &o->queue, 0, 100000},
        {"--verify-seconds", &o->verifySeconds, 1, 3600},
        {"--verify-cpu-seconds", &o->verifyCpuSeconds, 1, 3600},
        {"--verify-memory-mib", &o->verifyMemoryMiB, 0, 65536},
        {"--max-body-kib", &o->maxBodyKiB, 1, 65536},
        {"--max-header-kib", &o->maxHeaderKiB, 4, 1024},
        {"--connections", &o->connections, 1, 100000},
        {"--connections-per-address", &o->connectionsPerAddress, 1, 100000},
        {"--request-seconds", &o->requestSeconds, 1, 3600},
        {"--idle-seconds", &o->idleSeconds, 1, 3600},
        {"--submissions-per-minute", &o->submissionsPerMinute, 1, 1000000},
        {"--threads", &o->threads, 1, 1024},
    };
    const struct
    {
        const char* name;
        std::string* value;
    } texts[] = {{"--listen", &o->listen},
                 {"--data", &o->data},
                 {"--database", &o->database},
                 {"--lanepop", &o->lanepop},
                 {"--page", &o->page}};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            *out = kHelp;
            // An empty error is how the caller tells this false from a mistake. It returns at
            // once, so the checks after the loop, such as the need for --data or --database, do
            // not apply.
            error->clear();
            return false;
        }
        if (arg == "--version") {
            *out = "lanepop-scores " LANEPOP_VERSION "\n";
            error->clear();
            return false;
        }
        // Only the first argument can be the command; a later "remove" goes through the option
        // tables and ends as unknown.
        if (i == 0 && arg == "remove") {
            o->command = arg;
            continue;
        }
        long n = 0;
        // "remove 12 15 --queue 5" gives the runs 12 and 15: the 5 is not taken for a run because
        // --queue steps over its own value below. A 0 is no run number and ends as an unknown
        // option.
        if (o->command == "remove" && Number(arg, 1, LONG_MAX, &n)) {
            o->remove.push_back(n);
            continue;
        }
        bool known = false;
        for (const Limit& l : limits) {
            if (arg != l.name) continue;
            known = true;
            // The size is tested first, so an option standing last is refused without reading past
            // the end.
            if (i + 1 >= args.size() || !Number(args[i + 1], l.lowest, l.highest, &n)) {
                *error = arg + " takes a whole number from " + std::to_string(l.lowest) + " to " +
                         std::to_string(l.highest);
                return false;
            }
            *l.value = static_cast<int>(n);
            // Steps over the value. `arg` still refers to the option's own element, so the
            // comparisons that follow are not made with the value.
            ++i;
        }
        for (const auto& t : texts) {
            if (arg != t.name) continue;
            known = true;
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                *error = arg + " needs a value";
                return false;
            }
            *t.value = args[++i];
        }
        for (const auto& [name, into] : {std::pair{"--older-game", &o->olderGames},
                                         std::pair{"--older-page", &o->olderPages}}) {
            if (arg != name) continue;
            known = true;
            // With nothing after the option the value is empty, which holds no '=' and so fails
            // the next test.
            const std::string value = i + 1 < args.size() ? args[++i] : "";
            const size_t equals = value.find('=');
            // Both sides of the first '=' must have something: "=x", "x" and "x=" are refused,
            // while "3=/opt/a=b" gives version 3 and the path /opt/a=b. A version given twice
            // keeps its last path.
            if (equals == 0 || equals == std::string::npos || equals + 1 == value.size()) {
                *error = arg + " takes VERSION=" + (into == &o->olderGames ? "PROGRAM" : "DIR");
                return false;
            }
            (*into)[value.substr(0, equals)] = value.substr(equals + 1);
        }
        if (!known) {
            *error = "unknown option " + arg + " (see --help)";
            return false;
        }
    }
    // Equal means both missing or both given; exactly one must be set, for `remove` as well as for
    // serving.
    if (o->data.empty() == o->database.empty()) {
        *error = "give one of --data DIR and --database URL (see --help)";
        return false;
    }
    // A password on the command line is anyone's to read (ps, the shell's history, a unit
    // file): libpq takes it from its password file or the environment instead.
    const size_t scheme = o->database.find("://");
    const size_t at = o->database.find('@');
    const size_t slash = o->database.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    const bool inAddress = scheme != std::string::npos && at != std::string::npos && at < slash &&
                           o->database.find(':', scheme + 3) < at;
    // A lowered copy finds "password=" in any case and anywhere in the value, while the address
    // itself stays as typed.
    std::string lower = o->database;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (inAddress || lower.find("password=") != std::string::npos) {
        *error = "--database takes no password: put it in ~/.pgpass or PGPASSWORD";
        return false;
    }
    if (o->command == "remove" && o->remove.empty()) {
        *error = "remove takes the numbers of the runs to remove";
        return false;
    }
    // The cores this process may run on (a service's or a container's), not the machine's: more
    // threads than cores only queue the answers behind each other.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // hardware_concurrency may give 0 when it cannot tell, hence the floor of 1.
    const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                          ? std::max(1, CPU_COUNT(&allowed))
                          : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // 0 can only mean "not given", since the table accepts nothing below 1 for these two.
    if (o->verifiers == 0) o->verifiers = cores;
    if (o->threads == 0) o->threads = cores;
    // Must follow the line that settles `verifiers`: with 8 cores and no options it gives 32. A
    // --queue of 0 is a real choice and stays.
    if (o->queue < 0) o->queue = 4 * o->verifiers;
    return true;
}

}  // namespace scores
