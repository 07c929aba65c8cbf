// Bench: for the browser build, which has no Google Benchmark: the part of its interface that
// bench_game.cpp uses, so that the same benchmarks run under Node. Each is timed over runs that
// add up to about a second, and its time a run is printed in Google Benchmark's own columns.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace benchmark {

enum TimeUnit { kNanosecond, kMicrosecond, kMillisecond };

class State
{
  public:
    State(int64_t runs, std::vector<int64_t> args) : runs_(runs), args_(std::move(args)) {}

    struct Iterator
    {
        State* state;
        int64_t left;
        bool operator!=(const Iterator&) const
        {
            if (left > 0) return true;
            state->Stop();
            return false;
        }
        void operator++() { --left; }
        // As in Google Benchmark, `for (auto _ : state)` names a value that is never used.
        struct Value
        {
            ~Value() {}
        };
        Value operator*() const { return {}; }
    };
    Iterator begin()
    {
        ResumeTiming();
        return Iterator{this, runs_};
    }
    Iterator end() { return Iterator{this, 0}; }

    void PauseTiming() { spent_ += Clock::now() - since_; }
    void ResumeTiming() { since_ = Clock::now(); }
    int64_t range(int i) const { return args_[static_cast<size_t>(i)]; }
    int64_t runs() const { return runs_; }
    double SecondsSpent() const { return std::chrono::duration<double>(spent_).count(); }

    std::map<std::string, double> counters;

  private:
    using Clock = std::chrono::steady_clock;
    void Stop() { PauseTiming(); }
    int64_t runs_;
    std::vector<int64_t> args_;
    Clock::time_point since_{};
    Clock::duration spent_{};
};

// Where the values the benchmarks must not let the compiler drop are written.
inline const void* volatile sink;

template <typename T>
void DoNotOptimize(T&& value)
{
    sink = &value;
}

class Benchmark
{
  public:
    Benchmark(const char* name, void (*run)(State&)) : name_(name), run_(run) {}
    Benchmark* Unit(TimeUnit unit)
    {
        unit_ = unit;
        return this;
    }
    Benchmark* Args(std::initializer_list<int64_t> args)
    {
        args_.emplace_back(args);
        return this;
    }

    // Runs the benchmark for half a second untimed, then as many times as about a second takes,
    // and prints its line. The engine first runs WebAssembly from a quick, slow translation and
    // swaps in its optimised code only once a function has run a while: that is what is timed.
    void Run() const
    {
        for (const auto& args : args_.empty() ? std::vector<std::vector<int64_t>>{{}} : args_) {
            std::string name = name_;
            for (const int64_t a : args) name += "/" + std::to_string(a);
            double warm = 0, once = 1e-7;
            for (int64_t runs = 1; warm < 0.5; runs *= 2) {
                State first(runs, args);
                run_(first);
                warm += first.SecondsSpent();
                once = std::max(first.SecondsSpent() / static_cast<double>(runs), 1e-7);
            }
            State timed(once > 1.0 ? 1 : static_cast<int64_t>(1.0 / once) + 1, args);
            run_(timed);
            const double each = timed.SecondsSpent() / static_cast<double>(timed.runs());
            const char* units[] = {"ns", "us", "ms"};
            const double scale[] = {1e9, 1e6, 1e3};
            std::printf("%-32s %10.3f %s %10lld\n", name.c_str(), each * scale[unit_], units[unit_],
                        static_cast<long long>(timed.runs()));
        }
    }
    const std::string& Name() const { return name_; }

  private:
    std::string name_;
    void (*run_)(State&);
    TimeUnit unit_ = kNanosecond;
    std::vector<std::vector<int64_t>> args_;
};

inline std::vector<std::unique_ptr<Benchmark>>& Registered()
{
    static std::vector<std::unique_ptr<Benchmark>> all;
    return all;
}

inline Benchmark* Register(const char* name, void (*run)(State&))
{
    Registered().push_back(std::make_unique<Benchmark>(name, run));
    return Registered().back().get();
}

// Runs every benchmark, or those whose name holds the text of --benchmark_filter=TEXT.
inline int RunAll(int argc, char** argv)
{
    std::string filter;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_filter=", 19) == 0) filter = argv[i] + 19;
    std::printf("%-32s %13s %10s\n", "Benchmark", "Time", "Iterations");
    for (const auto& b : Registered())
        if (filter.empty() || b->Name().find(filter) != std::string::npos) b->Run();
    return 0;
}

}  // namespace benchmark

#define BENCHMARK_CONCAT(a, b) a##b
#define BENCHMARK_NAME(line) BENCHMARK_CONCAT(registered_benchmark_, line)
#define BENCHMARK(run) \
    static ::benchmark::Benchmark* BENCHMARK_NAME(__LINE__) = ::benchmark::Register(#run, run)
#define BENCHMARK_MAIN()                        \
    int main(int argc, char** argv)             \
    {                                           \
        return ::benchmark::RunAll(argc, argv); \
    }
