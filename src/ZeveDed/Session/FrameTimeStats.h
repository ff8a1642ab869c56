// The times of a run's frames in milliseconds, kept whole, and what the
// run's report tells of them: the median, the 99th percentile and the
// slowest frame. A percentile is the nearest rank: the smallest time that
// at least that share of the frames does not exceed.
#pragma once

#include <cstddef>
#include <vector>

class FrameTimeStats {
public:
    void Add(double ms) { m_times.push_back(ms); }
    std::size_t GetCount() const { return m_times.size(); }
    // 0 without frames; the share is clamped to 0..1 (0 answers the
    // fastest frame).
    double Percentile(double share) const;
    double Median() const { return Percentile(0.5); }
    double Slowest() const;
    double Total() const;

private:
    std::vector<double> m_times;
};
