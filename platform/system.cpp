// Platform: start-up, clock, sleeping and the random generator.
#include "system.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "display/video.h"
#include "display/window.h"
#include "input/input.h"
#include "internal.h"
#include "os/os.h"
#include "recording/recording.h"
#include "seam.h"

namespace platform {
namespace {

bool started = false;
// The subsystems Init started, ended by Shutdown. SDL_Quit alone would end a subsystem twice
// whose count another start raised (a test's own start of the pads beside ours), and SDL's
// Windows pads do not survive ending twice: they unregister their device notification twice,
// which frees it twice.
Uint32 startedSubsystems = 0;
bool recordDraws = false;
// The platform is ending the program itself (EndProgram), rather than the program ending.
bool endingProgram = false;
std::vector<seam::RandomDraw> draws;

// PCG32: small, fast and the same on every machine, so seeded runs replay exactly.
struct Pcg32
{
    uint64_t state = 0x853c49e6748fea9bULL;
    uint64_t inc = 0xda3e39cb94b95bdbULL;
    uint32_t Next()
    {
        const uint64_t old = state;
        state = old * 6364136223846793005ULL + inc;
        const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        const uint32_t rot = static_cast<uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
    }
};
Pcg32 rng;

// A generator at the start of the sequence that `seed` picks.
Pcg32 Seeded(int32_t seed)
{
    Pcg32 g;
    g.state = 0;
    g.Next();
    g.state += static_cast<uint32_t>(seed);
    g.Next();
    return g;
}

}  // namespace

namespace internal {
SeamState& Seam()
{
    static SeamState state;
    return state;
}
}  // namespace internal

void Init()
{
    if (started) return;
    os::Start();
    // Ctrl+C in a terminal should end the game like any program, not become a close request.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0)
        startedSubsystems |= SDL_INIT_EVENTS | SDL_INIT_TIMER;
    // Pads plugged in now or later announce themselves as events (SDL's own mapping database
    // tells their buttons apart).
    if ((!internal::Seam().headless || internal::Seam().gamepads) &&
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        startedSubsystems |= SDL_INIT_GAMECONTROLLER;
    started = true;
    internal::OpenAudio();
    os::TakeTurns();
}

void Shutdown()
{
    if (!endingProgram) internal::ReplayEnding();
    internal::FinishRecording();
    CloseDisplay();
    internal::CloseAudio();
    FlushKeys();
    if (started) {
        // Each once, then whatever else is left, as a fresh process has nothing.
        SDL_QuitSubSystem(startedSubsystems);
        startedSubsystems = 0;
        SDL_Quit();
        os::Stop();
    }
    started = false;
}

int32_t Millisecs()
{
    return internal::Answer(internal::Question::kClock, 0, internal::LiveMillisecs);
}

int32_t internal::LiveMillisecs(int)
{
    const auto& seam = internal::Seam();
    if (seam.manualClock) return seam.manualNow;
    // The system's uptime, so that the seed taken from it differs from run to run.
    const auto ms = static_cast<uint64_t>(os::MonotonicMs());
    return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

void Delay(int ms)
{
    internal::StartPendingSounds();
    if (internal::Replaying())
        internal::DelayInReplay(ms);
    else
        internal::LiveDelay(ms);
}

void internal::LiveDelay(int ms)
{
    if (ms <= 0) return;
    auto& seam = internal::Seam();
    if (seam.manualClock) {
        seam.manualNow = ClockAdd(seam.manualNow, ms);
        return;
    }
    internal::SleepAnswerClose(ms);
}

void internal::EndProgram(int status)
{
    endingProgram = true;
    if (const auto hook = internal::Seam().endHook) hook(status);
    std::exit(EndProcess(status));
}

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    return os::Arguments(argc, argv);
}

void WriteError(const std::string& text)
{
    os::WriteError(text);
}

bool WriteOutput(const std::string& text)
{
    return os::WriteOutput(text);
}

int EndProcess(int status)
{
    Shutdown();
    if (status == 0 && internal::RecordingFailed()) status = kRecordingFailed;
    os::Ending(status);
    return status;
}

void SeedRnd(int32_t seed)
{
    rng = Seeded(seed);
}

namespace {
int Uniform(Pcg32& g, int a, int b)
{
    const int lo = std::min(a, b), hi = std::max(a, b);
    const uint32_t span = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1u;
    if (span == 0) return static_cast<int>(g.Next());  // the whole 32-bit range
    // Reject the few values that would make the low end more likely than the high end.
    const uint32_t threshold = (0u - span) % span;
    uint32_t r = g.Next();
    while (r < threshold) r = g.Next();
    return static_cast<int>(static_cast<uint32_t>(lo) + r % span);
}
}  // namespace

int Rand(int a, int b)
{
    const int value = Uniform(rng, a, b);
    if (recordDraws) draws.push_back({a, b, value});
    return value;
}

Generator::Generator(int32_t seed) : state_(Seeded(seed).state) {}

int Generator::Rand(int a, int b)
{
    Pcg32 g;
    g.state = state_;
    const int value = Uniform(g, a, b);
    state_ = g.state;
    return value;
}

int32_t TodayUtc()
{
    if (internal::Seam().today) return internal::Seam().today;
    const std::time_t now = std::time(nullptr);
    const std::tm* utc = std::gmtime(&now);  // one thread: its static result is ours alone
    if (!utc) return recording::kFirstDay;
    return (utc->tm_year + 1900) * 10000 + (utc->tm_mon + 1) * 100 + utc->tm_mday;
}

namespace seam {

void UseManualClock(int32_t start)
{
    internal::Seam().manualClock = true;
    internal::Seam().manualNow = start;
}
void SetClock(int32_t now)
{
    internal::Seam().manualNow = now;
}
int32_t Clock()
{
    return internal::Seam().manualNow;
}
void AdvanceClock(int32_t ms)
{
    internal::Seam().manualNow = ClockAdd(internal::Seam().manualNow, ms);
}
void SetFrameHook(void (*hook)())
{
    internal::Seam().frameHook = hook;
}
void UseGamepads()
{
    internal::Seam().gamepads = true;
}
void SetEndHook(void (*hook)(int status))
{
    internal::Seam().endHook = hook;
}
void SetToday(int32_t day)
{
    internal::Seam().today = day;
}

void RecordRandomDraws(bool on)
{
    recordDraws = on;
    draws.clear();
}
const std::vector<RandomDraw>& RandomDraws()
{
    return draws;
}

void Reset()
{
    RecordRandomDraws(false);
    endingProgram = true;  // a replay stopped here has no end to reach
    Shutdown();
    endingProgram = false;
    internal::ForgetInput();
    internal::ResetReplay();
    internal::ResetScreenState();
    internal::ResetDrawingState();
    ClearSoundLog();
    CaptureAudio(false);
    internal::Seam() = internal::SeamState{};
    PlayForDay(0);
}

}  // namespace seam
}  // namespace platform
