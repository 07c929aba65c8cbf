// Platform: the arguments, the standard streams and files by POSIX calls, for the systems that
// have them (Linux, and the browser's file system in memory).
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "os/os.h"

namespace platform::os {

std::vector<std::string> Arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

void WriteError(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

bool WriteOutput(const std::string& text)
{
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0;
}

File CreateNewFile(const std::string& path, bool* exists, int* error)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    *exists = fd < 0 && errno == EEXIST;
    *error = fd < 0 ? errno : 0;
    return fd < 0 ? kNoFile : fd;
}

bool WriteAll(File file, const uint8_t* bytes, size_t count, int* error)
{
    while (count > 0) {
        const ssize_t w = write(static_cast<int>(file), bytes, count);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            *error = w < 0 ? errno : EIO;
            return false;
        }
        bytes += w;
        count -= static_cast<size_t>(w);
    }
    return true;
}

bool Close(File file, int* error)
{
    const bool ok = close(static_cast<int>(file)) == 0 || errno == EINTR;
    *error = ok ? 0 : errno;
    return ok;
}

std::FILE* OpenToRead(const std::string& path)
{
    return std::fopen(path.c_str(), "rbe");
}

bool MakeFolders(const std::string& path, int* error)
{
    // Each folder on the way from the top; only the player's own, as the data's own base is.
    for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string folder = path.substr(0, at);
        if (!folder.empty() && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            *error = errno;
            return false;
        }
        if (at == std::string::npos) break;
    }
    struct stat made;
    *error = stat(path.c_str(), &made) != 0 ? errno : S_ISDIR(made.st_mode) ? 0 : ENOTDIR;
    return *error == 0;
}

void Remove(const std::string& path)
{
    unlink(path.c_str());
}

std::string ErrorText(int error)
{
    return std::strerror(error);
}

}  // namespace platform::os
