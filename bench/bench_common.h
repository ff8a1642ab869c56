// Shared by the benchmarks: a console reporter that keeps, for every
// benchmark, the median over the repetitions of its time per unit of work
// (per item or per byte when the benchmark counts them, else per iteration),
// so that a program can print our time divided by a peer's time for each
// pair once the runs are done. RunBenchmarks asks for 5 repetitions with
// aggregates only, unless the command line says otherwise.
#pragma once
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // counter: "items_per_second" or "bytes_per_second"; a benchmark without
    // that counter is timed per iteration (real time).
    explicit RatioReporter(const char* counter = "") : m_counter(counter) {}

    // The counter's rate of every run reported, by its full name (an
    // aggregate's name ends in "_median", "_mean" and so on).
    std::map<std::string, double> rates;
    // The median rate (of the counter) of each benchmark, by its run name.
    std::map<std::string, double> medianRates;
    // The median time of one unit of work of each benchmark, by its run name.
    std::map<std::string, double> times;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            auto it = m_counter.empty() ? r.counters.end() : r.counters.find(m_counter);
            if (it != r.counters.end())
                rates[r.benchmark_name()] = it->second.value;
            const bool counted = it != r.counters.end() && it->second.value > 0;
            // The median aggregate wins; a lone run (one repetition) serves
            // when there is no aggregate.
            bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            if (!median && !single)
                continue;
            std::string name = r.run_name.str();
            if (single && m_fromMedian.count(name))
                continue;
            if (median)
                m_fromMedian[name] = true;
            if (counted) {
                medianRates[name] = it->second.value;
                times[name] = 1.0 / it->second.value;
            } else {
                times[name] = r.GetAdjustedRealTime();
            }
        }
    }

    // Our time divided by the peer's time (lower is better), or NaN when
    // either benchmark did not run.
    double Ratio(const std::string& ours, const std::string& peer) const
    {
        auto a = times.find(ours), b = times.find(peer);
        if (a == times.end() || b == times.end() || !(a->second > 0) || !(b->second > 0))
            return NAN;
        return a->second / b->second;
    }

    // Prints one line "label: ours / peer time X.XX (target <= T)" for a pair
    // that ran; the target is left out when it is 0. Answers whether it ran.
    bool PrintRatio(const std::string& label, const std::string& ours, const std::string& peer,
                    double target = 0) const
    {
        double ratio = Ratio(ours, peer);
        if (std::isnan(ratio))
            return false;
        if (target > 0)
            std::printf("%s: ours / peer time %.2f (target <= %.2f: %s)\n", label.c_str(), ratio, target,
                        ratio <= target ? "met" : "not met");
        else
            std::printf("%s: ours / peer time %.2f\n", label.c_str(), ratio);
        return true;
    }

    // Call before the ratio lines.
    static void PrintRatioHeader()
    {
        std::printf("\nRatios (median of the repetitions, time per unit of work, lower is better):\n");
    }

private:
    std::string m_counter;
    std::map<std::string, bool> m_fromMedian;
};

// Initialises the library with 5 repetitions and aggregates only by default
// (a flag on the command line overrides either), runs the benchmarks the
// command line selects into the reporter.
inline void RunBenchmarks(int argc, char** argv, RatioReporter& reporter)
{
    std::vector<char*> args(argv, argv + argc);
    bool repetitions = false, aggregates = false;
    for (int i = 1; i < argc; ++i) {
        repetitions |= std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
        aggregates |= std::strncmp(argv[i], "--benchmark_report_aggregates_only", 34) == 0;
    }
    static char kRepetitions[] = "--benchmark_repetitions=5";
    static char kAggregates[] = "--benchmark_report_aggregates_only=true";
    if (!repetitions)
        args.push_back(kRepetitions);
    if (!aggregates)
        args.push_back(kAggregates);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

// Memory freed by one run stays with the process for the next, so that no
// run pays for fresh pages from the system and none for returning them.
inline void KeepFreedMemory()
{
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}
