// Benchmarks: the CPU cost of the game's frames, ticks, start-up and sound mixing, headless.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "canvas/canvas.h"
#include "catalogue.h"
#include "display/letterbox.h"
#include "display/video.h"
#include "game.h"
#include "input/input.h"
#include "seam.h"
#include "sound/mixer.h"
#include "sound/sound.h"
#include "system.h"

using namespace platform;

namespace {

void OpenHeadless()
{
    seam::Reset();
    seam::UseHeadless();
    seam::UseManualClock(1000);
    Init();
    OpenDisplay(kCanvasWidth, kCanvasHeight);
    SetBlend(kBlendAlpha);
    RegisterEmbeddedAssets();
    LoadAssets();
    ResetGlobals();
    SeedRnd(7);
}

// Full lanes, Pim mid-throw with a shell in flight and twenty effect objects alive.
void SetUpBusyPlay()
{
    StartGame();
    for (int r = kFirstLane; r <= kLastLane; ++r) {
        for (int c = 0; c < 7; ++c) grid[c][r] = 1 + (c + r) % 4;
        for (int c = 13; c < 20; ++c) grid[c][r] = 1 + (c * r) % 4;
    }
    shellFlying = 1;
    shellX = 3;
    shellY = 7;
    shellDir = -1;
    rowTimer = 2;
    nextLane = 6;
    nextSide = 1;
    effects.clear();
    for (int i = 0; i < 20; ++i) {
        if (i % 4 == 3) {
            auto pop = std::make_unique<TPopping>();
            pop->x = 100.0f + i * 10;
            pop->y = 240;
            pop->alpha = 0.7f;
            pop->score = 100 * (i + 1);
            effects.push_back(std::move(pop));
        } else {
            auto mark = std::make_unique<TShellPath>();
            mark->x = 100.0f + i * 10;
            mark->y = 240;
            mark->alpha = 0.5f;
            mark->graphic = 4 + i % 4;
            effects.push_back(std::move(mark));
        }
    }
}

// Times whole frames: the drawing given, presenting and clearing, 16 ms of clock apart.
template <typename Draw>
void TimeFrames(benchmark::State& state, Draw draw)
{
    for (auto _ : state) {
        seam::AdvanceClock(16);
        draw();
        Present();
        ClearScreen();
    }
    seam::Reset();
}

void BM_TitleFrame(benchmark::State& state)
{
    OpenHeadless();
    EnterTitle();
    TimeFrames(state, DrawTitleFrame);
}
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMicrosecond);

// The backdrop alone, which every frame of both screens draws first.
void BM_Board(benchmark::State& state)
{
    OpenHeadless();
    EnterTitle();
    TimeFrames(state, DrawBoard);
}
BENCHMARK(BM_Board)->Unit(benchmark::kMicrosecond);

// Seven lines of text: the instructions of the title screen.
void BM_TextLines(benchmark::State& state)
{
    OpenHeadless();
    const std::string line = "Stop the Scuttlers reaching the central zone by thowing shells with";
    TimeFrames(state, [&] {
        for (int i = 0; i < 7; ++i) DrawText(line, 50, 150.0f + 20 * i);
    });
}
BENCHMARK(BM_TextLines)->Unit(benchmark::kMicrosecond);

void BM_BusyPlayFrame(benchmark::State& state)
{
    OpenHeadless();
    SetUpBusyPlay();
    TimeFrames(state, DrawPlayFrame);
}
BENCHMARK(BM_BusyPlayFrame)->Unit(benchmark::kMicrosecond);

// The frame that answers P in play: the game drawn once more, kept as a still, dimmed, shown.
void BM_PauseFirstFrame(benchmark::State& state)
{
    OpenHeadless();
    SetUpBusyPlay();
    for (auto _ : state) {
        DrawPlayFrame();
        const auto still = CopyCanvas();
        ClearScreen();
        DrawImage(still.get(), 320, 240, 0);
        SetColour(0, 0, 0);
        SetAlpha(0.5f);
        FillRect(0, 0, 640, 480);
        SetColour(255, 255, 255);
        SetAlpha(1);
        Present();
        ClearScreen();
    }
    seam::Reset();
}
BENCHMARK(BM_PauseFirstFrame)->Unit(benchmark::kMicrosecond);

void BM_Tick(benchmark::State& state)
{
    OpenHeadless();
    SetUpBusyPlay();
    for (auto _ : state) {
        UpdatePim();
        UpdateLanes();
        UpdateEffects();
        if (effects.size() > 200 || gameState == kLost || !shellFlying) {
            state.PauseTiming();
            SetUpBusyPlay();
            state.ResumeTiming();
        }
    }
    seam::Reset();
}
BENCHMARK(BM_Tick)->Unit(benchmark::kMicrosecond);

// From registering the assets to the first presented frame, as the program does it.
void BM_StartUpToFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        seam::Reset();
        seam::UseHeadless();
        seam::UseManualClock(1000);
        RegisterEmbeddedAssets();
        Init();
        SetAppTitle("Lanepop");
        OpenDisplay(kCanvasWidth, kCanvasHeight);
        HidePointer();
        SetBlend(kBlendAlpha);
        LoadAssets();
        EnterTitle();
        DrawTitleFrame();
        Present();
    }
    seam::Reset();
}
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMillisecond);

// Showing the canvas on a screen of the given size without a GPU: the whole-number or
// sharp-bilinear scaling into the window surface, every frame.
void BM_ScaleCanvas(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::vector<uint32_t> canvas(640 * 480, 0xff336699u), out(static_cast<size_t>(w) * h);
    pixman_image_t* from =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, 640, 480, canvas.data(), 640 * 4);
    pixman_image_t* to = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, out.data(), w * 4);
    const ScreenRect r = LetterboxRect(w, h, 640, 480);
    std::vector<uint32_t> scratch(static_cast<size_t>(640 * r.prescale) * 480 * r.prescale);
    pixman_image_t* enlarged =
        r.nearest ? nullptr
                  : pixman_image_create_bits(PIXMAN_x8r8g8b8, 640 * r.prescale, 480 * r.prescale,
                                             scratch.data(), 640 * r.prescale * 4);
    for (auto _ : state) ScaleCanvas(from, to, r, enlarged);
    for (pixman_image_t* i : {from, to, enlarged}) {
        if (i) pixman_image_unref(i);
    }
}
BENCHMARK(BM_ScaleCanvas)
    ->Args({640, 480})
    ->Args({1366, 768})
    ->Args({1920, 1080})
    ->Args({2560, 1440})
    ->Unit(benchmark::kMicrosecond);

// One second of output at 48 kHz with eight overlapping channels, one pitched to 10.5.
void BM_MixOneSecond(benchmark::State& state)
{
    std::vector<float> source(22050 * 2, 0.0f);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<float>((i % 100) / 100.0 - 0.5);
    const auto normal = std::make_shared<const std::vector<float>>(Resample(source, 22050, 48000));
    const auto high =
        std::make_shared<const std::vector<float>>(Resample(source, 22050 * 10.5, 48000));
    std::vector<float> out(2 * 512);
    for (auto _ : state) {
        Mixer mixer;
        for (int c = 0; c < 7; ++c) mixer.Start(c + 1, normal);
        mixer.Start(8, high);
        for (int done = 0; done < 48000; done += 512) mixer.Mix(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixOneSecond)->Unit(benchmark::kMicrosecond);

// The cost of pitching a sound the first time a rate is used (cached afterwards).
void BM_PitchStompTo10_5(benchmark::State& state)
{
    std::vector<float> stomp(6064, 0.25f);
    for (auto _ : state) benchmark::DoNotOptimize(Resample(stomp, 22050 * 10.5, 48000));
}
BENCHMARK(BM_PitchStompTo10_5)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
