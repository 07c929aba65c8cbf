// Benchmarks: recordings played back without waiting: read and checked, scored (--verify), a
// seek far into one, and a still of its last frame; over recordings of seeded play made here.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "canvas/canvas.h"
#include "catalogue.h"
#include "display/video.h"
#include "game.h"
#include "input/input.h"
#include "player.h"
#include "recording/recording.h"
#include "script.h"
#include "seam.h"
#include "system.h"

using namespace platform;

namespace {

// What the end hook throws instead of ending the process.
struct Ended
{
};
void ThrowEnded(int)
{
    throw Ended{};
}

// Plays a run of the program headless on the manual clock, `start` setting it up first, until
// the platform ends it.
void RunToTheEnd(const std::function<void()>& start)
{
    seam::Reset();
    seam::UseHeadless();
    seam::UseManualClock(1000);
    seam::SetEndHook(ThrowEnded);
    start();
    try {
        RunSession(RunProgram);
    } catch (const Ended&) {
    }
}

std::string PathOf(int minutes)
{
    return "/tmp/lanepop-bench-" + std::to_string(minutes) + "-minutes.lanepop";
}

// A recording of `minutes` of scripted play through the program's cycle at 60 frames a
// second, a new game after each lost one, made once (an hour in about a minute), at
// PathOf(minutes).
const std::vector<uint8_t>& Recording(int minutes)
{
    static std::map<int, std::vector<uint8_t>> made;
    std::vector<uint8_t>& bytes = made[minutes];
    if (!bytes.empty()) return bytes;
    const std::string path = PathOf(minutes);
    std::remove(path.c_str());
    script = Script{};
    script.frames = minutes * 3600;
    RunToTheEnd([&] {
        std::string error;
        RecordTo(path, "1.0.0", &error);
        seam::SetFrameHook(PlayScript);
    });
    seam::Reset();  // the recording is finished and closed
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return bytes;
}

// Reading and checking a recording of ten minutes of play, as --replay does before the window
// opens.
void BM_ReadTenMinuteRecording(benchmark::State& state)
{
    const std::vector<uint8_t>& tenMinutes = Recording(10);
    std::string error;
    // The rules' version the recording was made with: any other is refused at its header, which
    // is all that would be measured.
    for (auto _ : state) {
        if (!ReplayFromBytes(tenMinutes, "ten minutes", "1.0.0", &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.counters["bytes_a_minute"] = static_cast<double>(tenMinutes.size()) / 10;
    seam::Reset();
}
BENCHMARK(BM_ReadTenMinuteRecording)->Unit(benchmark::kMillisecond);

// --verify of an hour of play: every frame's game code and drawing calls, nothing rasterised.
// Its one line of JSON goes to standard output each time.
void BM_VerifyAnHour(benchmark::State& state)
{
    const std::string path = PathOf(60);
    Recording(60);
    for (auto _ : state) {
        RunToTheEnd([&] {
            std::string error;
            VerifyFrom(path, "1.0.0", &error);
        });
    }
    state.counters["times_real_time"] = benchmark::Counter(
        3600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VerifyAnHour)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The ten-minute recording watched from 5 seconds before its end, standing there, then the
// watcher's `keys` 30 ms apart, then Escape.
void WatchTheEndOfTenMinutes(benchmark::State& state, std::initializer_list<int> keys)
{
    const std::string path = PathOf(10);
    Recording(10);
    for (auto _ : state) {
        RunToTheEnd([&] {
            std::string error;
            ReplayFrom(path, "1.0.0", &error);
            WatchFromMoment(595000);
            int32_t at = seam::Clock() + 1;
            seam::ScriptPress(at, kKeyP);
            for (const int key : keys) seam::ScriptPress(at += 30, key);
            seam::ScriptPress(at + 30, kKeyEscape);
        });
    }
}

// The first seek there, from the start (no keyframes): every frame run, drawn into lists, only
// the last drawn.
void BM_SeekToTheEndOfTenMinutes(benchmark::State& state)
{
    WatchTheEndOfTenMinutes(state, {});
}
BENCHMARK(BM_SeekToTheEndOfTenMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same, then 5 seconds back: the program's cycle run again from the start, drawing only from
// the frame gone to (or the still it shows). Take the seek above from this for the seek back.
void BM_SeekThereAndBackInTenMinutes(benchmark::State& state)
{
    WatchTheEndOfTenMinutes(state, {kKeyLeft});
}
BENCHMARK(BM_SeekThereAndBackInTenMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

// --still ... end of a ten-minute recording, the picture written.
void BM_StillAtTheEndOfTenMinutes(benchmark::State& state)
{
    const std::string path = PathOf(10), out = "/tmp/lanepop-bench-still.png";
    Recording(10);
    for (auto _ : state) {
        std::remove(out.c_str());
        RunToTheEnd([&] {
            std::string error;
            int status = 0;
            StillFrom(path, "1.0.0", kLastMoment, out, &error, &status);
        });
    }
    std::remove(out.c_str());
}
BENCHMARK(BM_StillAtTheEndOfTenMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
