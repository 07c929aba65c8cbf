// Platform: reading a recording to play back, and checking it whole before anything plays.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "internal.h"
#include "os/os.h"
#include "recording/playback.h"
#include "recording/recording.h"

namespace platform {
namespace {

std::string TooLarge(const std::string& path)
{
    return path + " is larger than any recording (" +
           std::to_string(recording::kLargestFile >> 20) + " MB, about three days of play)";
}

// Reads the recording at `path`: the header first, so that a file of another kind is refused
// before the rest is read, and never more than a recording can hold. "-" is standard input.
bool ReadFile(const std::string& path, const std::string& gameVersion, std::vector<uint8_t>* bytes,
              std::string* error)
{
    std::FILE* f = path == "-" ? stdin : os::OpenToRead(path);
    if (!f) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    bytes->resize(recording::kLongestHeader);
    bytes->resize(std::fread(bytes->data(), 1, bytes->size(), f));
    bool ok = !std::ferror(f) && recording::CheckHeader(*bytes, path, gameVersion, error) > 0;
    // A file whose size is known (not a device or a pipe) is refused or read into room of that
    // size at once.
    const long here = std::ftell(f);
    if (ok && here >= 0 && std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        ok = size < 0 || static_cast<size_t>(size) <= recording::kLargestFile;
        if (!ok) *error = TooLarge(path);
        if (ok && size > 0) bytes->reserve(static_cast<size_t>(size));
        std::fseek(f, here, SEEK_SET);
    }
    uint8_t chunk[65536];
    for (size_t n; ok && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) {
        ok = bytes->size() + n <= recording::kLargestFile;
        if (ok) bytes->insert(bytes->end(), chunk, chunk + n);
        if (!ok) *error = TooLarge(path);
    }
    if (std::ferror(f)) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        ok = false;
    }
    if (f != stdin) std::fclose(f);
    return ok;
}

}  // namespace

bool ReplayFrom(const std::string& path, const std::string& gameVersion, std::string* error)
{
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, gameVersion, &bytes, error)) return false;
    return ReplayFromBytes(std::move(bytes), path, gameVersion, error);
}

bool ReplayFromBytes(std::vector<uint8_t> bytes, const std::string& path,
                     const std::string& gameVersion, std::string* error)
{
    internal::ResetReplay();
    if (bytes.size() > recording::kLargestFile) {
        *error = TooLarge(path);
        return false;
    }
    recording::Recording r;
    r.firstRecord = recording::CheckHeader(bytes, path, gameVersion, error, &r.day);
    if (r.firstRecord == 0) return false;
    r.bytes = std::move(bytes);
    int64_t length = 0;
    if (!recording::CheckRecords(r, path, error, &length, &r.answersEnd)) return false;
    internal::StartPlayback(std::move(r), path, length);
    return true;
}

}  // namespace platform
