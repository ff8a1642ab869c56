// Reads arbitrary bytes as a frame history (a run's earlier figures): every
// record taken holds finite times, the slowest not below the mean, and the
// median of the means lies between the smallest and the largest; a taken
// record's line reads back as one record.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tide_framehistory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<tiderun::FrameRecord> records = tiderun::ParseFrameHistory(text);
    double least = 0.0, most = 0.0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const tiderun::FrameRecord& record = records[i];
        if (!std::isfinite(record.mean) || !std::isfinite(record.slowest) || record.mean < 0.0 ||
            record.slowest < record.mean || record.date.empty() || record.commit.empty())
            std::abort();
        least = i == 0 ? record.mean : std::fmin(least, record.mean);
        most = i == 0 ? record.mean : std::fmax(most, record.mean);
        if (tiderun::ParseFrameHistory(tiderun::FormatFrameRecord(record)).size() != 1)
            std::abort();
    }
    const double median = tiderun::MedianFrameMean(records);
    if (!records.empty() && !(median >= least && median <= most))
        std::abort();
    (void)tiderun::CompareWithHistory(1.0, records);
    return 0;
}
