// Shared by the benchmarks: every benchmark program names its pairs (our
// side and the peer's) and runs them interleaved. A run is a number of
// passes (--benchmark_repetitions, 9 by default); each pass runs every
// selected benchmark once, the two sides of a pair one right after the
// other, in turn ours first and the peer first. The ratio of a pair is
// formed within each pass (our time per unit of work divided by the peer's,
// lower is better), and the program prints the minimum, median and maximum
// of those paired ratios. A change of load on the machine falls on both
// sides of a pass alike. With --benchmark_enable_random_interleaving each
// pass runs the benchmarks in a random order instead.
//
// Time per unit of work: per item or per byte when the benchmark counts
// them (the reporter's counter), else per iteration (real time, in the
// benchmark's time unit).
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// One comparison: our benchmark and the peer's, by run name, and the aim on
// the median ratio (0: none).
struct RatioPair {
    std::string label;
    std::string ours;
    std::string peer;
    double target = 0;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // counter: "items_per_second" or "bytes_per_second"; a benchmark without
    // that counter is timed per iteration (real time).
    explicit RatioReporter(const char* counter = "") : m_counter(counter) {}

    // The time of one unit of work of each benchmark in each pass, by run
    // name and pass.
    std::map<std::string, std::map<int, double>> samples;
    // The median over the passes of each benchmark's unit time, by run name.
    std::map<std::string, double> times;

    // Set by RunBenchmarks before each pass.
    void SetPass(int pass) { m_pass = pass; }

    bool ReportContext(const Context& context) override
    {
        // Once, not once per pass.
        if (m_contextShown)
            return true;
        m_contextShown = true;
        return ConsoleReporter::ReportContext(context);
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            auto it = m_counter.empty() ? r.counters.end() : r.counters.find(m_counter);
            double unit;
            if (it != r.counters.end() && it->second.value > 0)
                unit = 1.0 / it->second.value;
            else
                unit = r.GetAdjustedRealTime();
            if (!(unit > 0))
                continue;
            const std::string name = r.run_name.str();
            samples[name][m_pass] = unit;
            times[name] = Median(Values(samples[name]));
        }
    }

    struct Spread {
        double min = NAN, median = NAN, max = NAN;
        size_t pairs = 0;
    };

    // Our time divided by the peer's in every pass both ran; NaN figures
    // when there is none.
    Spread PairedRatios(const std::string& ours, const std::string& peer) const
    {
        Spread s;
        auto a = samples.find(ours), b = samples.find(peer);
        if (a == samples.end() || b == samples.end())
            return s;
        std::vector<double> ratios;
        for (const auto& [pass, time] : a->second) {
            auto other = b->second.find(pass);
            if (other != b->second.end())
                ratios.push_back(time / other->second);
        }
        if (ratios.empty())
            return s;
        std::sort(ratios.begin(), ratios.end());
        s.min = ratios.front();
        s.max = ratios.back();
        s.median = Median(ratios);
        s.pairs = ratios.size();
        return s;
    }

    // The median of the paired ratios, or NaN when either side did not run.
    double Ratio(const std::string& ours, const std::string& peer) const { return PairedRatios(ours, peer).median; }

    // Prints "label: ours / peer time median M (min A, max B over N passes)"
    // and the aim when there is one (met or not met by the median). Answers
    // whether both sides ran.
    bool PrintRatio(const std::string& label, const std::string& ours, const std::string& peer,
                    double target = 0) const
    {
        const Spread s = PairedRatios(ours, peer);
        if (!s.pairs)
            return false;
        std::printf("%s: ours / peer time median %.3f (min %.3f, max %.3f over %zu passes)", label.c_str(), s.median,
                    s.min, s.max, s.pairs);
        if (target > 0)
            std::printf(" (target <= %.2f: %s)", target, s.median <= target ? "met" : "not met");
        std::printf("\n");
        return true;
    }

    void PrintRatios(const std::vector<RatioPair>& pairs) const
    {
        for (const RatioPair& p : pairs)
            PrintRatio(p.label, p.ours, p.peer, p.target);
    }

    // Call before the ratio lines.
    static void PrintRatioHeader()
    {
        std::printf("\nRatios of the passes (time per unit of work, ours / peer, lower is better):\n");
    }

private:
    static std::vector<double> Values(const std::map<int, double>& byPass)
    {
        std::vector<double> v;
        for (const auto& [pass, time] : byPass)
            v.push_back(time);
        std::sort(v.begin(), v.end());
        return v;
    }
    // Of sorted values.
    static double Median(const std::vector<double>& v)
    {
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    }

    std::string m_counter;
    int m_pass = 0;
    bool m_contextShown = false;
};

namespace bench_common {

// The benchmark names the command line selects, as the library lists them.
inline std::vector<std::string> ListSelected(std::vector<char*> args)
{
    static char list[] = "--benchmark_list_tests=true";
    args.push_back(list);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    std::ostringstream text;
    benchmark::ConsoleReporter lister;
    lister.SetOutputStream(&text);
    lister.SetErrorStream(&text);
    benchmark::RunSpecifiedBenchmarks(&lister);
    std::vector<std::string> names;
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            names.push_back(line);
    return names;
}

// A filter that matches exactly one benchmark name.
inline std::string ExactFilter(const std::string& name)
{
    std::string out = "^";
    for (char c : name) {
        if (std::strchr(".^$|()[]{}*+?\\", c))
            out += '\\';
        out += c;
    }
    return out + "$";
}

inline bool HasFlag(const char* arg, const char* flag)
{
    const size_t n = std::strlen(flag);
    return std::strncmp(arg, flag, n) == 0 && (arg[n] == 0 || arg[n] == '=');
}

// The arguments with `flag` ("--name=value") put first unless the command
// line sets that flag itself: a program's own default for a flag, where its
// benchmarks are long runs already. The arguments end with a null pointer,
// which argc does not count.
inline std::vector<char*> WithDefault(int argc, char** argv, char* flag)
{
    std::vector<char*> args(argv, argv + argc);
    const char* equals = std::strchr(flag, '=');
    const std::string name(flag, equals ? static_cast<size_t>(equals - flag) : std::strlen(flag));
    if (std::none_of(args.begin() + 1, args.end(), [&](const char* a) { return HasFlag(a, name.c_str()); }))
        args.insert(args.begin() + 1, flag);
    args.push_back(nullptr);
    return args;
}

} // namespace bench_common

// Runs the benchmarks the command line selects in passes, the two sides of
// every pair of `pairs` next to each other (see the top of this file).
inline void RunBenchmarks(int argc, char** argv, RatioReporter& reporter, const std::vector<RatioPair>& pairs)
{
    using namespace bench_common;
    int passes = 9;
    bool shuffle = false;
    std::vector<char*> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (HasFlag(a, "--benchmark_list_tests")) {
            // Only a listing: the library does it.
            int count = argc;
            benchmark::Initialize(&count, argv);
            benchmark::RunSpecifiedBenchmarks();
            return;
        }
        if (HasFlag(a, "--benchmark_repetitions")) {
            const char* value = std::strchr(a, '=');
            passes = value ? std::max(1, std::atoi(value + 1)) : passes;
            continue;
        }
        if (HasFlag(a, "--benchmark_enable_random_interleaving")) {
            const char* value = std::strchr(a, '=');
            shuffle = !value || (std::strcmp(value + 1, "false") != 0 && std::strcmp(value + 1, "0") != 0);
            continue;
        }
        // One run per benchmark and pass: aggregates have nothing to do.
        if (HasFlag(a, "--benchmark_report_aggregates_only") || HasFlag(a, "--benchmark_display_aggregates_only"))
            continue;
        args.push_back(argv[i]);
    }
    const std::vector<std::string> selected = ListSelected(args);
    auto isSelected = [&](const std::string& name) {
        return std::find(selected.begin(), selected.end(), name) != selected.end();
    };

    // The pairs' benchmarks in pair order, each once, then the others.
    std::vector<std::vector<std::string>> groups;
    std::vector<std::string> placed;
    for (const RatioPair& p : pairs) {
        std::vector<std::string> group;
        for (const std::string* name : {&p.ours, &p.peer})
            if (isSelected(*name) && std::find(placed.begin(), placed.end(), *name) == placed.end()) {
                group.push_back(*name);
                placed.push_back(*name);
            }
        if (!group.empty())
            groups.push_back(group);
    }
    for (const std::string& name : selected)
        if (std::find(placed.begin(), placed.end(), name) == placed.end())
            groups.push_back({name});

    static char listOff[] = "--benchmark_list_tests=false";
    static char once[] = "--benchmark_repetitions=1";
    static char inOrder[] = "--benchmark_enable_random_interleaving=false";
    args.push_back(listOff);
    args.push_back(once);
    args.push_back(inOrder);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        std::exit(1);

    std::mt19937 random(std::random_device{}());
    for (int pass = 0; pass < passes; ++pass) {
        std::vector<std::string> order;
        for (const auto& group : groups) {
            if (pass % 2)
                order.insert(order.end(), group.rbegin(), group.rend());
            else
                order.insert(order.end(), group.begin(), group.end());
        }
        if (shuffle)
            std::shuffle(order.begin(), order.end(), random);
        std::fprintf(stdout, "-- pass %d of %d\n", pass + 1, passes);
        std::fflush(stdout);
        reporter.SetPass(pass);
        for (const std::string& name : order)
            benchmark::RunSpecifiedBenchmarks(&reporter, ExactFilter(name));
    }
}

// The usual main of a benchmark program: runs the pairs in passes and prints
// their ratios, read from the counter `counter` ("" for the time).
inline int RunRatioMain(int argc, char** argv, const char* counter, const std::vector<RatioPair>& pairs)
{
    RatioReporter reporter(counter);
    RunBenchmarks(argc, argv, reporter, pairs);
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatios(pairs);
    benchmark::Shutdown();
    return 0;
}

// Memory freed by one run stays with the process for the next, so that no
// run pays for fresh pages from the system and none for returning them.
inline void KeepFreedMemory()
{
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}
