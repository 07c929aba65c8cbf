// Tests: the entry of the unit suite. Every run works in a folder of its own, made fresh when it
// starts and removed when it ends, so that runs side by side (CTest's -j, two build folders, a
// loop beside CTest) never read or replace each other's files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "fixture.h"

namespace fs = std::filesystem;

namespace {

fs::path folder;

// A new folder in the system's temporary one, readable by its owner only, with a name that no
// other run picks: creating it fails rather than share one that exists.
fs::path MakeFolder()
{
    std::random_device device;
    std::mt19937_64 pick(
        (static_cast<uint64_t>(device()) << 32) ^ device() ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    for (int attempt = 0; attempt < 100 && !error; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "lanepop-tests-%016llx",
                      static_cast<unsigned long long>(pick()));
        const fs::path made = temporary / name;
        if (fs::create_directory(made, error)) {
            fs::permissions(made, fs::perms::owner_all, error);
            return made;
        }
    }
    return {};
}

}  // namespace

std::string TestFile(const std::string& name)
{
    return (folder / fs::u8path(name)).u8string();
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    folder = MakeFolder();
    if (folder.empty()) {
        std::fprintf(stderr,
                     "lanepop_tests: cannot make a folder for its files in the system's "
                     "temporary folder\n");
        return 1;
    }
    const int status = RUN_ALL_TESTS();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return status;
}
