// Platform: a recording scored (--verify) by playing it through as fast as it goes, with no
// window, no sound and no waiting.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "internal.h"
#include "os/os.h"
#include "recording/playback.h"
#include "recording/recording.h"

namespace platform {
namespace {

struct Game
{
    int score = 0;
    const char* end = "unfinished";
    int32_t startMs = 0, endMs = 0;
};

struct Scoring
{
    bool on = false;
    std::string version;
    int32_t day = 0;      // the day the session was played for, 0 for an ordinary one
    std::string session;  // the recording's header, in hex
    size_t answersEnd = 0;
    std::vector<Game> games;
    const int* score = nullptr;  // the game going on keeps its score here
    bool firstFrameDue = false;
    int32_t lastFrame = 0;
} scoring;

// A string as JSON has it, quotes included.
std::string Quoted(const std::string& s)
{
    std::string q = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            q += '\\';
            q += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            q += escaped;
        } else {
            q += c;
        }
    }
    return q + "\"";
}

// The header of the recording played, the same for every save of its session, in hex.
std::string SessionHex()
{
    const recording::Recording& r = internal::PlayedRecording();
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < r.firstRecord && i < r.bytes.size(); ++i) {
        hex += kDigits[r.bytes[i] >> 4];
        hex += kDigits[r.bytes[i] & 15];
    }
    return hex;
}

// The program runs headless, so that nothing but the answer leaves it.
void RunHeadless()
{
    internal::Seam().headless = true;
}

}  // namespace

bool VerifyFrom(const std::string& path, const std::string& gameVersion, std::string* error)
{
    if (!ReplayFrom(path, gameVersion, error)) return false;
    // Taken now: scoring lets go of the recording as read.
    const std::string session = SessionHex();
    const size_t answersEnd = internal::PlayedRecording().answersEnd;
    internal::SetPlaybackMode(internal::PlaybackMode::kVerify);
    RunHeadless();
    // A score is all it makes: the game's drawing calls all run, and keep nothing.
    internal::DiscardDrawing();
    scoring = Scoring{};
    scoring.on = true;
    scoring.version = gameVersion;
    scoring.day = SessionDay();
    scoring.session = session;
    scoring.answersEnd = answersEnd;
    return true;
}

void GameStarted(const int* score)
{
    if (!scoring.on) return;
    scoring.games.push_back(Game{});
    scoring.score = score;
    scoring.firstFrameDue = true;
}

void GameEnded(GameEnd how)
{
    if (!scoring.on || !scoring.score || scoring.games.empty()) return;
    Game& game = scoring.games.back();
    game.score = *scoring.score;
    game.end = how == GameEnd::kLost ? "lost" : "abandoned";
    game.endMs = scoring.lastFrame;
    scoring.score = nullptr;
}

namespace internal {

void VerifyFrame(int32_t moment)
{
    scoring.lastFrame = moment;
    if (!scoring.firstFrameDue || scoring.games.empty()) return;
    scoring.games.back().startMs = moment;
    scoring.firstFrameDue = false;
}

void VerifyEnded()
{
    if (scoring.score && !scoring.games.empty()) {  // the recording ended during a game
        scoring.games.back().score = *scoring.score;
        scoring.games.back().endMs = scoring.lastFrame;
    }
    int best = 0;
    std::string games;
    for (const Game& g : scoring.games) {
        if (!games.empty()) games += ", ";
        games += "{\"score\": " + std::to_string(g.score) + ", \"end\": \"" + g.end +
                 "\", \"start_ms\": " + std::to_string(g.startMs) +
                 ", \"end_ms\": " + std::to_string(g.endMs) + "}";
        best = std::max(best, g.score);
    }
    // null for an ordinary session.
    const std::string daily = scoring.day ? "\"" + recording::DayText(scoring.day) + "\"" : "null";
    const std::string json =
        "{\"version\": " + Quoted(scoring.version) + ", \"daily\": " + daily + ", \"session\": \"" +
        scoring.session + "\", \"answers_end\": " + std::to_string(scoring.answersEnd) +
        ", \"length_ms\": " + std::to_string(Playback().length) + ", \"games\": [" + games +
        "], \"best\": " + std::to_string(best) + "}\n";
    if (!os::WriteOutput(json)) {
        os::WriteError("lanepop: cannot write to standard output\n");
        EndProgram(1);
    }
    EndProgram(0);
}

}  // namespace internal
}  // namespace platform
