// Tests: what each system does its own way, on both builds: files made only when new, and
// sleeping until a time. The only tests that touch the real clock, for a few milliseconds.
#include <cstdio>
#include <string>

#include "fixture.h"
#include "os/os.h"

using namespace platform;

TEST(System, AFileThatExistsIsNeverOpenedForWriting)
{
    const std::string path = TestFile("os-new-file");
    bool exists = true;
    int error = 0;
    const os::File file = os::CreateNewFile(path, &exists, &error);
    ASSERT_NE(file, os::kNoFile) << os::ErrorText(error);
    EXPECT_FALSE(exists);
    const uint8_t bytes[] = {'o', 'u', 'r', 's'};
    EXPECT_TRUE(os::WriteAll(file, bytes, sizeof bytes, &error));
    EXPECT_TRUE(os::Close(file, &error));

    // Made again: refused as existing, and what is there stays as it was.
    EXPECT_EQ(os::CreateNewFile(path, &exists, &error), os::kNoFile);
    EXPECT_TRUE(exists);
    std::FILE* f = os::OpenToRead(path);
    ASSERT_NE(f, nullptr);
    char back[8] = {};
    EXPECT_EQ(std::fread(back, 1, sizeof back, f), 4u);
    std::fclose(f);
    EXPECT_EQ(std::string(back), "ours");

    // A folder that is not there: a failure of another kind, with words for it.
    EXPECT_EQ(os::CreateNewFile(path + "-missing/x", &exists, &error), os::kNoFile);
    EXPECT_FALSE(exists);
    EXPECT_FALSE(os::ErrorText(error).empty());
}

TEST(System, SleepingUntilATimeNeverEndsEarly)
{
    // A time in the past returns at once; one a fraction of a millisecond ahead is waited for,
    // however the system's timer is grained. How late a wait ends is a benchmark's business.
    const double before = os::MonotonicMs();
    os::SleepUntil(before - 1000);
    EXPECT_LT(os::MonotonicMs() - before, 100);
    for (double ahead : {0.3, 0.7, 1.5}) {
        const double until = os::MonotonicMs() + ahead;
        os::SleepUntil(until);
        EXPECT_GE(os::MonotonicMs(), until) << ahead;
    }
}
