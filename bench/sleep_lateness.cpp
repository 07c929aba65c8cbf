// Bench: how late the platform's sleep until a time wakes, on this system: waits of 0.3 to
// 4 ms ahead, the lateness of each (median, 99th percentile, worst). Built for Linux with the
// benchmarks, and for Windows (cmake --build build-windows --target sleep_lateness) to run
// under Wine or on Windows itself.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "os/os.h"

int main()
{
    using namespace platform;
    os::Start();
    std::vector<double> late;
    const double aheads[] = {0.3, 0.7, 1.0, 1.5, 2.5, 4.0};
    for (int i = 0; i < 600; ++i) {
        const double until = os::MonotonicMs() + aheads[i % 6];
        os::SleepUntil(until);
        late.push_back(os::MonotonicMs() - until);
    }
    os::Stop();
    std::sort(late.begin(), late.end());
    std::printf(
        "sleep until a time, %zu waits of 0.3 to 4 ms: late by %.3f ms (median), %.3f "
        "(99th percentile), %.3f (worst); never early: %s\n",
        late.size(), late[late.size() / 2], late[late.size() * 99 / 100], late.back(),
        late.front() >= 0 ? "yes" : "no");
}
