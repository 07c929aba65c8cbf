// Renders the README's screenshots from scripted runs of the real program, headless.
//   screenshot title FILE.png     the title screen, prompt lit
//   screenshot play FILE.png      a moment of a scripted game: a shell in flight, a pop marker
#include <cstdio>
#include <string>

#include "game.h"
#include "input/input.h"
#include "seam.h"
#include "system.h"

using namespace platform;

namespace {

std::string target;
std::string mode;
int frames = 0;
bool saved = false;

// A simple player: walks up and down the zone and throws whenever the shell is back.
void PlayFrame()
{
    const int32_t now = Millisecs();
    if (frames % 50 == 0) seam::ScriptPress(now, kKeySpace);
    if (frames % 180 == 30) seam::ScriptKey(now, kKeyUp, true);
    if (frames % 180 == 40) seam::ScriptKey(now, kKeyUp, false);
    if (frames % 180 == 120) seam::ScriptKey(now, kKeyDown, true);
    if (frames % 180 == 128) seam::ScriptKey(now, kKeyDown, false);
    if (frames % 400 == 200) seam::ScriptPress(now, kKeyRight);
    if (frames % 400 == 0) seam::ScriptPress(now, kKeyLeft);
}

bool PopShowing()
{
    for (const auto& e : effects) {
        if (const auto* pop = dynamic_cast<const TPopping*>(e.get()))
            return pop->alpha > 0.8f && score >= 300;
    }
    return false;
}

void OnFrame()
{
    ++frames;
    seam::AdvanceClock(frames % 3 == 0 ? 16 : 17);  // a 60 Hz display
    if (saved) return;
    const bool title = mode == "title";
    if (title && frames == 1) seam::SetClock(1700);  // the prompt is lit from 501 to 999
    if (!title) {
        if (frames == 2) seam::ScriptPress(Millisecs(), kKeySpace);
        if (gameState == kPlaying) PlayFrame();
    }
    const bool ready = title ? frames == 2 : (gameState == kPlaying && shellFlying && PopShowing());
    if (ready || frames > 20000) {
        saved = seam::SavePresentedPng(target.c_str());
        seam::ScriptPress(Millisecs(), kKeyEscape);
        seam::ScriptPress(ClockAdd(Millisecs(), 6000), kKeyEscape);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::string(argv[1]) != "title" && std::string(argv[1]) != "play")) {
        std::fprintf(stderr, "usage: screenshot title|play FILE.png\n");
        return 2;
    }
    mode = argv[1];
    target = argv[2];
    seam::UseHeadless();
    seam::UseManualClock(1000);
    seam::SetFrameHook(OnFrame);
    RunProgram();
    if (!saved) std::fprintf(stderr, "screenshot: no frame saved\n");
    return saved ? 0 : 1;
}
