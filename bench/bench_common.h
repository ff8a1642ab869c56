// Shared by the benchmarks: a console reporter that also keeps one rate of
// every run (items or bytes per second), so that a program can print the
// ratio of two runs after they are done.
#pragma once
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // counter: "items_per_second" or "bytes_per_second".
    explicit RatioReporter(const char* counter) : m_counter(counter) {}

    std::map<std::string, double> rates;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            auto it = r.counters.find(m_counter);
            if (it != r.counters.end())
                rates[r.benchmark_name()] = it->second;
        }
    }

private:
    std::string m_counter;
};
