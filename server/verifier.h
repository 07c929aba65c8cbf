// Scoreboard: recordings verified by the game itself, `lanepop --verify` and `--still` in
// child processes bounded in processor time, memory and wall time, a few at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace scores {

struct VerifierLimits
{
    std::string lanepop;  // the game's program
    int atOnce = 1, waiting = 4;
    int wallSeconds = 20, cpuSeconds = 10, memoryMiB = 512;  // memory 0: not bounded
};

// What the game made of a recording.
struct Verdict
{
    enum Kind {
        kDone,     // `out` has what it printed
        kRefused,  // not a recording, damaged, or of other rules: `message` is its line
        kLimits,   // it went over a limit, or died
        kBroken,   // the game could not be run: `message` says why
    } kind = kBroken;
    std::string out, message;
};

class Verifier
{
  public:
    explicit Verifier(VerifierLimits limits) : limits_(std::move(limits)) {}

    // A place in the queue, or false when it is full.
    bool Enter();
    // Gives up the place taken by Enter, once its runs are done.
    void Leave();
    // Each needs a place (Enter), and waits for its turn.
    Verdict Verify(const std::string& recording);
    // `out` is the PNG of its last frame, made by `game` (the verifier's own when empty).
    Verdict Still(const std::string& recording, const std::string& game = "");

  private:
    Verdict Run(const std::string& recording, bool still, const std::string& game);

    VerifierLimits limits_;
    std::mutex mutex_;
    std::condition_variable turn_;
    int entered_ = 0, running_ = 0;
};

}  // namespace scores
