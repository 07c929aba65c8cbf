// Platform: no stills (--still) in the page, which writes no pictures: its program would carry a
// PNG writer and a deflater for nothing.
#include "internal.h"
#include "recording/playback.h"
#include "recording/recording.h"

namespace platform {

bool StillFrom(const std::string& path, const std::string& gameVersion, int32_t, const std::string&,
               std::string* error, int* status)
{
    // A recording that --replay refuses is refused as on the desktop, first.
    *status = 1;
    if (!ReplayFrom(path, gameVersion, error)) return false;
    internal::ResetReplay();
    *error = "--still writes no picture in a page";
    *status = 2;
    return false;
}

void internal::StillReached()
{
    EndProgram(1);
}

}  // namespace platform
