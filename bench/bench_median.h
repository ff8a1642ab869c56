// Shared by the XML and UTF-8 benchmarks until the shared reporter takes
// medians itself: the command line gets 5 repetitions with the aggregates
// only unless it names its own, and a pair is compared on the median of its
// repetitions.
#pragma once
#include "bench_common.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// argv with "--benchmark_repetitions=5" and
// "--benchmark_report_aggregates_only=true" added when it sets no
// repetitions.
inline std::vector<char*> MedianArguments(int argc, char** argv)
{
    static char repetitions[] = "--benchmark_repetitions=5";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    std::vector<char*> args(argv, argv + argc);
    bool named = false;
    for (int i = 1; i < argc; ++i)
        named = named || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    if (!named) {
        args.push_back(repetitions);
        args.push_back(aggregates);
    }
    return args;
}

// The median rate of a benchmark's repetitions (its one rate when it ran
// once); 0 when it did not run.
inline double MedianRate(RatioReporter& reporter, const std::string& name)
{
    auto it = reporter.rates.find(name + "_median");
    if (it != reporter.rates.end())
        return it->second;
    it = reporter.rates.find(name);
    return it != reporter.rates.end() ? it->second : 0.0;
}

// Prints "label: ours / peer = r" for runs that did the same work, where r is
// the ratio of the times (the inverse ratio of the median rates).
inline void PrintTimeRatio(RatioReporter& reporter, const char* label, const char* ours, const char* peer)
{
    double a = MedianRate(reporter, ours);
    double b = MedianRate(reporter, peer);
    if (a > 0 && b > 0)
        std::printf("%s: %.2f (time ours / peer, median of the repetitions)\n", label, b / a);
}
