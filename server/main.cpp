// lanepop-scores: the scoreboard's server, and `remove`.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "board.h"
#include "names.h"
#include "options.h"

namespace {

// Where the game is: given, or beside this program (as installed, and in a build folder, one
// up), or where Debian puts it.
std::string FindLanepop(const std::string& given)
{
    if (!given.empty()) return given;
    char self[PATH_MAX] = "";
    // readlink adds no terminating zero, so the string is built from the count it returns. On
    // failure that count is -1, the folder stays empty and both candidates below are skipped.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = n > 0 ? std::string(self, static_cast<size_t>(n)) : "";
    // Keeps the last slash: /opt/x/lanepop-scores gives /opt/x/. With no slash, npos + 1 wraps to
    // 0 and the folder is empty.
    folder = folder.substr(0, folder.rfind('/') + 1);
    for (const std::string& candidate : {folder + "lanepop", folder + "../lanepop"})
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    return "/usr/games/lanepop";
}

// Hands back the status so that a caller can print and return in one statement.
int Fail(const std::string& message, int status = 2)
{
    std::fprintf(stderr, "lanepop-scores: %s\n", message.c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    scores::Options options;
    std::string out, error;
    // False with an empty error means there is only text to print, which counts as success.
    if (!scores::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &out,
                              &error)) {
        if (!error.empty()) return Fail(error);
        std::fputs(out.c_str(), stdout);
        return 0;
    }
    // Has to precede any TakeName, whose iswalnum, iswpunct and iswspace follow this locale.
    if (!scores::UseNameClasses()) return Fail("this system has no C.UTF-8 locale");
    // Writing to a peer that has closed then fails with EPIPE instead of ending the process.
    signal(SIGPIPE, SIG_IGN);
    std::unique_ptr<scores::Store> store;
    try {
        store = options.database.empty() ? scores::OpenSqlite(options.data)
                                         : scores::OpenPostgres(options.database);
        if (options.command == "remove") {
            // Run by root on the service's board, it leaves every file of the board the
            // service's own, as SQLite's journals made meanwhile would not be.
            struct stat folder
            {
            };
            // True only for root working in a folder that another user owns; `folder` then holds
            // the ids to give the files.
            const bool owned = !options.data.empty() && geteuid() == 0 &&
                               stat(options.data.c_str(), &folder) == 0 && folder.st_uid != 0;
            struct Owner
            {
                bool on;
                const std::string& dir;
                struct stat st;
                // Runs on every way out of the block, an exception included. A file that isn't
                // there just makes its fchownat fail, which is ignored.
                ~Owner()
                {
                    if (!on) return;
                    for (const char* f :
                         {"scores.sqlite", "scores.sqlite-wal", "scores.sqlite-shm"})
                        fchownat(AT_FDCWD, (dir + "/" + f).c_str(), st.st_uid, st.st_gid,
                                 AT_SYMLINK_NOFOLLOW);
                }
            } owner{owned, options.data, folder};
            int status = 0;
            // A missing id doesn't stop the rest: for 4 and 9 with no run 9, run 4 goes, 9 is
            // reported and the exit status is 1.
            for (const int64_t id : options.remove) {
                if (store->Remove(id)) {
                    std::printf("removed run %lld\n", static_cast<long long>(id));
                } else {
                    Fail("there is no run " + std::to_string(id), 0);
                    status = 1;
                }
            }
            // Closes the store before `owner` is destroyed, so the change of owner comes after the
            // store's last writes.
            store.reset();
            return status;
        }
    } catch (const scores::StoreError& e) {
        return Fail(e.what(), 1);
    }

    scores::VerifierLimits limits;
    limits.lanepop = FindLanepop(options.lanepop);
    limits.atOnce = options.verifiers;
    limits.waiting = options.queue;
    limits.wallSeconds = options.verifySeconds;
    limits.cpuSeconds = options.verifyCpuSeconds;
    limits.memoryMiB = options.verifyMemoryMiB;
    if (access(limits.lanepop.c_str(), X_OK) != 0)
        return Fail("cannot run the game, " + limits.lanepop + " (see --lanepop)");
    scores::Verifier verifier(limits);
    scores::GamePage page;
    if (!options.page.empty() && !scores::ReadGamePage(options.page, &page, &error))
        return Fail(error);
    std::map<std::string, scores::GamePage> olderPages;
    // Each page is read straight into its map entry; a failed read ends the program, so a partly
    // filled entry is never served.
    for (const auto& [version, folder] : options.olderPages)
        if (!scores::ReadGamePage(folder, &olderPages[version], &error)) return Fail(error);
    for (const auto& [version, game] : options.olderGames)
        if (access(game.c_str(), X_OK) != 0)
            return Fail("cannot run the game of rules " + version + ", " + game);
    // The board keeps references to the store and the verifier, so both are declared before it and
    // outlive it.
    scores::Board board(*store, verifier, std::move(page), options.submissionsPerMinute,
                        options.olderGames, std::move(olderPages));

    // SIGTERM and SIGINT end it cleanly, waited for here.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    // Blocked before Start, because new threads inherit the mask; in a thread without it, either
    // signal would end the process at once.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    scores::HttpServer server(options, board.Serve());
    std::string where;
    if (!server.Start(&where, &error)) return Fail(error, 1);
    std::printf("lanepop-scores: answering on %s\n", where.c_str());
    // Into a pipe or file stdout is fully buffered, and the line would otherwise wait there while
    // the server runs.
    std::fflush(stdout);
    int signal = 0;
    // The signal is taken here as an ordinary return, not in a handler, so Stop may lock, wait and
    // join threads.
    sigwait(&stop, &signal);
    server.Stop();
    return 0;
}
