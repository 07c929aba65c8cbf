// Platform: one frame of a recording written as a picture (--still), by playing the recording
// to it with no window and no sound; the page, which never writes one, builds without it.
#include <string>
#include <vector>

#include "internal.h"
#include "os/os.h"
#include "recording/playback.h"
#include "recording/recording.h"

namespace platform {
namespace {

// What StillFrom leaves for StillReached: the file, open from before the playback runs, and its
// name, needed again to remove it or to report an error.
struct Still
{
    os::File file = os::kNoFile;
    std::string out;
} still;

}  // namespace

bool StillFrom(const std::string& path, const std::string& gameVersion, int32_t moment,
               const std::string& out, std::string* error, int* status)
{
    *status = 1;
    // A refused recording returns here with status 1, before `out` is created, so no empty file is
    // left behind.
    if (!ReplayFrom(path, gameVersion, error)) return false;
    bool exists = false;
    int why = 0;
    // Created before any frame plays: a name already taken ends the attempt at once, with status
    // 2.
    still.file = os::CreateNewFile(out, &exists, &why);
    if (still.file == os::kNoFile) {
        *error = exists ? out + " exists already; a still never overwrites a file"
                        : "cannot write " + out + ": " + os::ErrorText(why);
        *status = 2;
        return false;
    }
    still.out = out;
    internal::SetPlaybackMode(internal::PlaybackMode::kStill);
    internal::WatchFrom(moment);
    internal::Seam().headless = true;
    return true;
}

namespace internal {

void StillReached()
{
    std::vector<uint8_t> png;
    // The held frame is drawn first, then the canvas taken; a null canvas skips both encoding and
    // writing.
    pixman_image_t* canvas = CanvasOpen() ? (DrawHeldFrame(), DrawnCanvas()) : nullptr;
    const bool encoded = canvas && EncodePng(canvas, &png);
    int why = 0;
    bool ok = encoded && os::WriteAll(still.file, png.data(), png.size(), &why);
    int closing = 0;
    // Closing can fail after a write that succeeded; if the write failed, `why` keeps its error.
    if (!os::Close(still.file, &closing) && ok) {
        ok = false;
        why = closing;
    }
    still.file = os::kNoFile;
    if (ok) EndProgram(0);
    // Only a failure gets here, since EndProgram does not return; the file removed is the one
    // StillFrom created.
    os::Remove(still.out);
    os::WriteError("lanepop: " +
                   (!canvas    ? RecordingPath() + " has no frame to write"
                    : !encoded ? std::string("cannot make the picture")
                               : "cannot write " + still.out + ": " + os::ErrorText(why)) +
                   "\n");
    EndProgram(1);
}

}  // namespace internal
}  // namespace platform
