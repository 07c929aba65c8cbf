// Platform: recording a session as it is played, and where every question of the game is
// answered: by the world, recorded or not, or by the recording played back (playback.cpp).
#include "recording/recording.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "internal.h"
#include "os/os.h"
#include "recording/playback.h"

namespace platform {
namespace {

using recording::Encoder;
using recording::Question;

// Recording. Records wait in a fixed buffer and go to the file at least once a second; a
// termination handler may write out the complete ones at any moment, so only `committed` bytes
// count.
struct Recorder
{
    os::File file = os::kNoFile;
    std::string path;
    std::unique_ptr<Encoder> encoder;
    std::array<uint8_t, 1 << 16> pending{};
    std::atomic<size_t> committed{0};
    double lastFlush = 0;
    bool failed = false;
} recorder;

int32_t dayPlayed = 0;  // PlayForDay's

// The first write that fails ends the recording with one line; the game goes on.
void StopRecording(const std::string& why)
{
    os::HoldEnd();
    int ignored = 0;
    if (recorder.file != os::kNoFile) os::Close(recorder.file, &ignored);
    recorder.file = os::kNoFile;
    os::OnEnd(nullptr);
    os::ReleaseEnd();
    recorder.failed = true;
    os::WriteError("lanepop: cannot write the recording " + recorder.path + ": " + why +
                   "; the game goes on unrecorded\n");
}

void Flush()
{
    os::HoldEnd();
    int error = 0;
    const bool ok =
        os::WriteAll(recorder.file, recorder.pending.data(), recorder.committed, &error);
    recorder.committed = 0;
    os::ReleaseEnd();
    recorder.lastFlush = os::MonotonicMs();
    if (!ok) StopRecording(os::ErrorText(error));
}

void Record(Question q, int key, int32_t value)
{
    if (recorder.committed + recording::kLongestRecord > recorder.pending.size()) Flush();
    if (recorder.file == os::kNoFile) return;
    recorder.committed +=
        recorder.encoder->Encode(q, key, value, recorder.pending.data() + recorder.committed);
    const bool full = recorder.encoder->ExpectedInARow() >= recording::kMostExpected;
    if (full || os::MonotonicMs() - recorder.lastFlush >= 1000) Flush();
    // What was recorded stays, without an end: it plays up to here.
    if (full && recorder.file != os::kNoFile)
        StopRecording("nothing has changed for longer than a recording holds");
}

// Told to end at once: the complete records and the end mark, with signal-safe calls only.
void FinishInHandler()
{
    const os::File file = recorder.file;
    if (file == os::kNoFile) return;
    int error = 0;
    os::WriteAll(file, recorder.pending.data(), recorder.committed, &error);
    uint8_t end[recording::kLongestRecord];
    os::WriteAll(file, end, recorder.encoder->End(end), &error);
}

}  // namespace

void PlayForDay(int32_t day)
{
    dayPlayed = recording::IsDay(day) ? day : 0;
}

int32_t SessionDay()
{
    return internal::Replaying() ? internal::ReplayDay() : dayPlayed;
}

bool RecordTo(const std::string& path, const std::string& gameVersion, std::string* error)
{
    internal::ResetReplay();
    bool exists = false;
    int why = 0;
    const os::File file = os::CreateNewFile(path, &exists, &why);
    if (file == os::kNoFile) {
        *error = exists ? path + " exists already; recordings never overwrite a file"
                        : "cannot record to " + path + ": " + os::ErrorText(why);
        return false;
    }
    const int32_t start = internal::LiveMillisecs(0);
    const std::vector<uint8_t> header = recording::Header(gameVersion, start, dayPlayed);
    if (!os::WriteAll(file, header.data(), header.size(), &why)) {
        // A full disk: the file just made holds nothing worth keeping.
        *error = "cannot record to " + path + ": " + os::ErrorText(why);
        int ignored = 0;
        os::Close(file, &ignored);
        os::Remove(path);
        return false;
    }
    recorder.file = file;
    recorder.path = path;
    recorder.encoder = std::make_unique<Encoder>(start);
    recorder.lastFlush = os::MonotonicMs();
    // Ctrl+C and a polite kill end the session as Escape would: everything is written first.
    os::OnEnd(FinishInHandler);
    return true;
}

bool RecordTheDay(const std::string& gameVersion, std::string* error)
{
    const std::string folder = os::DataFolder();
    int why = 0;
    if (folder.empty()) {
        *error = "no folder is set for the player's data";
        return false;
    }
    if (!os::MakeFolders(folder, &why)) {
        *error = "cannot make " + folder + ": " + os::ErrorText(why);
        return false;
    }
    const std::time_t now = std::time(nullptr);
    const std::tm* utc = std::gmtime(&now);
    char time[8];
    std::snprintf(time, sizeof time, "%02d%02d%02d", utc ? utc->tm_hour : 0, utc ? utc->tm_min : 0,
                  utc ? utc->tm_sec : 0);
    // A second session begun within the same second takes the next free name, -2 and on.
    const std::string base =
        folder + os::kSeparator + "daily-" + recording::DayText(dayPlayed) + "-" + time;
    std::string path = base + ".lanepop";
    for (int n = 2; n <= 9; ++n) {
        std::FILE* there = os::OpenToRead(path);
        if (!there) break;
        std::fclose(there);
        path = base + "-" + std::to_string(n) + ".lanepop";
    }
    return RecordTo(path, gameVersion, error);
}

void PlayUnrecorded()
{
    recorder.failed = true;
}

bool SaveSessionSoFar(const std::string& path, std::string* error)
{
    if (recorder.file == os::kNoFile) {
        *error = "no session is being recorded";
        return false;
    }
    // What is in the file, what waits to go there, and the end, after the questions answered as
    // expected since the last record (a pause asks nothing else): the end that the session would
    // have if it ended now.
    Flush();
    if (recorder.file == os::kNoFile) {
        *error = "the recording stopped";
        return false;
    }
    std::vector<uint8_t> bytes;
    std::FILE* f = os::OpenToRead(recorder.path);
    uint8_t chunk[65536];
    for (size_t n; f && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    const bool read = f && !std::ferror(f);
    if (f) std::fclose(f);
    if (!read) {
        *error = "cannot read " + recorder.path + ": " + std::strerror(errno);
        return false;
    }
    uint8_t end[recording::kLongestRecord];
    bytes.insert(bytes.end(), end, end + recorder.encoder->End(end));
    bool exists = false;
    int why = 0;
    const os::File copy = os::CreateNewFile(path, &exists, &why);
    bool ok = copy != os::kNoFile && os::WriteAll(copy, bytes.data(), bytes.size(), &why);
    int closing = 0;
    if (copy != os::kNoFile && !os::Close(copy, &closing) && ok) {
        ok = false;
        why = closing;
    }
    if (!ok) {
        *error =
            exists ? path + " exists already" : "cannot write " + path + ": " + os::ErrorText(why);
        if (copy != os::kNoFile) os::Remove(path);
    }
    return ok;
}

namespace internal {

int32_t Answer(Question question, int key, LiveAnswer live)
{
    if (Replaying()) return PlayAnswer(question, key);
    const int32_t value = live(key);
    if (recorder.file != os::kNoFile) Record(question, key, value);
    return value;
}

void FinishRecording()
{
    if (recorder.file == os::kNoFile) return;
    // Told to end meanwhile, the process ends once the file is complete and closed.
    os::HoldEnd();
    if (recorder.committed + recording::kLongestRecord > recorder.pending.size()) Flush();
    if (recorder.file != os::kNoFile) {
        recorder.committed += recorder.encoder->End(recorder.pending.data() + recorder.committed);
        Flush();
    }
    int error = 0;
    if (recorder.file != os::kNoFile && !os::Close(recorder.file, &error)) {
        recorder.file = os::kNoFile;
        StopRecording(os::ErrorText(error));
    }
    recorder.file = os::kNoFile;
    os::OnEnd(nullptr);
    os::ReleaseEnd();
}

bool RecordingFailed()
{
    return recorder.failed;
}

void ResetReplay()
{
    if (recorder.file != os::kNoFile) {
        int ignored = 0;
        os::Close(recorder.file, &ignored);
        os::OnEnd(nullptr);
    }
    recorder.file = os::kNoFile;
    recorder.committed = 0;
    recorder.encoder.reset();
    recorder.failed = false;
    ResetPlayback();
}

}  // namespace internal
}  // namespace platform
