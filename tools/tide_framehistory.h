// The history of a timed frame: earlier runs' figures, one line a run,
// "<date> <commit> <mean ms> <slowest ms>", with '#' starting a comment
// line. A run reads it to set its own mean against the median of the
// recorded means, and appends its own line to a history of its own.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tiderun {

struct FrameRecord {
    std::string date;
    std::string commit;
    double mean = 0.0;
    double slowest = 0.0;
};

// The records of a history's text, in order. A line that is not a comment
// and does not hold a date, a commit and two finite times of 0 or more
// (the slowest not below the mean) is skipped.
inline std::vector<FrameRecord> ParseFrameHistory(const std::string& text)
{
    std::vector<FrameRecord> records;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        FrameRecord record;
        std::string mean, slowest, rest;
        if (!(fields >> record.date) || record.date[0] == '#')
            continue;
        if (!(fields >> record.commit >> mean >> slowest) || (fields >> rest))
            continue;
        char* end = nullptr;
        record.mean = std::strtod(mean.c_str(), &end);
        if (end != mean.c_str() + mean.size())
            continue;
        record.slowest = std::strtod(slowest.c_str(), &end);
        if (end != slowest.c_str() + slowest.size())
            continue;
        if (!std::isfinite(record.mean) || !std::isfinite(record.slowest) || record.mean < 0.0 ||
            record.slowest < record.mean)
            continue;
        records.push_back(record);
    }
    return records;
}

// The median of the records' means (the mean of the middle two for an even
// count); 0 without records.
inline double MedianFrameMean(const std::vector<FrameRecord>& records)
{
    if (records.empty())
        return 0.0;
    std::vector<double> means;
    for (const FrameRecord& record : records)
        means.push_back(record.mean);
    std::sort(means.begin(), means.end());
    const std::size_t half = means.size() / 2;
    return means.size() % 2 ? means[half] : means[half - 1] + (means[half] - means[half - 1]) / 2.0;
}

// A record's line (without its newline).
inline std::string FormatFrameRecord(const FrameRecord& record)
{
    const int length = std::snprintf(nullptr, 0, " %.3f %.3f", record.mean, record.slowest);
    std::string times(length > 0 ? std::size_t(length) : 0u, '\0');
    std::snprintf(times.data(), times.size() + 1, " %.3f %.3f", record.mean, record.slowest);
    return record.date + " " + record.commit + times;
}

// Today's date (UTC) as the history writes it.
inline std::string FrameRecordDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

// The whole text of a file; empty when it cannot be read.
inline std::string ReadFrameHistory(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return file ? text.str() : std::string();
}

// The line "history median <m> ms over <n> runs, this run <r> of it" of a
// run's mean against the history's records, or "no history" without any.
inline std::string CompareWithHistory(double mean, const std::vector<FrameRecord>& records)
{
    const double median = MedianFrameMean(records);
    if (records.empty() || !(median > 0.0))
        return "no history";
    char text[128];
    std::snprintf(text, sizeof text, "history median %.3f ms over %zu runs, this run %.2f of it", median,
                  records.size(), mean / median);
    return text;
}

} // namespace tiderun
