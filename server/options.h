// Scoreboard: what the command line sets, every limit among it, with its defaults.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace scores {

struct Options
{
    std::string command = "serve";  // serve, or remove
    std::vector<int64_t> remove;    // the runs `remove` takes off the board
    std::string listen = "127.0.0.1:8080";
    std::string data;      // SQLite's folder
    std::string database;  // postgresql://…, instead of SQLite
    std::string lanepop;   // the game that verifies; found beside this program when not given
    std::string page;      // the game's page for /play, a folder; none when empty
    // After a change of the rules, the older games and their pages, by the rules' version, for
    // the runs they verified.
    std::map<std::string, std::string> olderGames, olderPages;

    int verifiers = 0;  // verifications at once; 0: one a core
    int queue = -1;     // verifications waiting beyond those; -1: four for each verifier
    int verifySeconds = 20;
    int verifyCpuSeconds = 10;
    int verifyMemoryMiB = 512;

    int maxBodyKiB = 1024;
    int maxHeaderKiB = 16;
    int connections = 512;
    int connectionsPerAddress = 32;
    int requestSeconds = 30;  // a request's whole time, its body's upload included
    int idleSeconds = 10;
    int submissionsPerMinute = 10;  // from one address, in bursts of as many
    int threads = 0;                // HTTP threads; 0: one a core
};

// Reads the command line. Gives false with the reason in `error`, or with `error` empty when
// help or the version was asked for and printed into `out`.
bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* out,
                  std::string* error);

}  // namespace scores
