// Platform, in a page: what the page's script calls in the program, between its frames: ending
// it, its touch controls, and saving the session recorded so far.
#include <SDL.h>
#include <emscripten.h>

#include <string>

#include "internal.h"
#include "os/os.h"
#include "recording/playback.h"
#include "recording/recording.h"
#include "web/page.h"

// The page asks the program to end (to start another in its place): a close request of its
// window, which ends the game at once as the close button of a window does.
extern "C" EMSCRIPTEN_KEEPALIVE void lanepop_close()
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

// A touch control of the page pressed (`down` 1) or let go (0): `control` numbers it, `key` is
// the key it holds (a Windows virtual-key code).
extern "C" EMSCRIPTEN_KEEPALIVE void lanepop_control(int control, int key, int down)
{
    platform::internal::PageControl(control, key, down != 0);
}

// "Save this session": the session so far, ended where it stands, into the file kSavedSession
// of the page's memory (which the page removes once it has it), for the page to download. 1 when
// written; 0 with one line on standard error.
extern "C" EMSCRIPTEN_KEEPALIVE int lanepop_save_session()
{
    std::string error;
    if (platform::SaveSessionSoFar(platform::page::kSavedSession, &error)) return 1;
    platform::os::WriteError("lanepop: cannot save the session: " + error + "\n");
    return 0;
}

// The seek bar of a recording watched, let go at `moment` (milliseconds).
extern "C" EMSCRIPTEN_KEEPALIVE void lanepop_seek(int moment)
{
    platform::internal::SeekFromPage(moment);
}

// A new run of a recording watched, before its program starts: where the watch goes on, as the
// run before it asked (the numbers of its onGoOn, in their order).
extern "C" EMSCRIPTEN_KEEPALIVE void lanepop_go_on(int aim, int moment, int frame, int standing,
                                                   int speed, int drawFrom)
{
    platform::internal::GoOnWith(aim, moment, frame, standing != 0, speed, drawFrom);
}

// All sound off (`muted` 1) or back on: the page's mute buttons, with the fade of M (`fade` 1),
// and a new run before its program starts, as the player left the run before.
extern "C" EMSCRIPTEN_KEEPALIVE void lanepop_mute(int muted, int fade)
{
    platform::internal::SetMute(muted != 0, fade != 0);
}
