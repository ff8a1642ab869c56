// A naval vehicle's route on the strategic map: the control polyline it is
// given (its position, then the points to sail through) and, once built,
// that polyline resampled into points C134 apart (the Constant row 134,
// 40 until the table is loaded), smoothed C135 times (4 until loaded) and
// carrying the distance covered at each sample. A position or heading is
// asked by the fraction of the samples passed.
#pragma once

#include <cstdint>
#include <vector>

#include "math/qlr_vector.h"

namespace qlr {
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace strategymap {

class StrategicRoute {
public:
    struct Sample {
        qlr::Vector3 position;
        // The distance from the first sample along the samples.
        float distance = 0.0f;
    };

    // The Constant rows of the sample spacing and of the smoothing passes,
    // and their values until the table is loaded.
    static constexpr int SpacingConstant = 134;
    static constexpr float SpacingDefault = 40.0f;
    static constexpr int SmoothingConstant = 135;
    static constexpr float SmoothingDefault = 4.0f;
    // A saved route holds no more control points or samples than this; a
    // record with more is refused.
    static constexpr int MaxSavedCount = 1 << 16;
    // Two control points closer than this squared distance are one.
    static constexpr float SamePointSq = 0.001f;

    // Frees everything, then makes room for n control points.
    void Reserve(int n);
    void Free();
    // Ignored when the control points are full or p is within SamePointSq
    // of the last one.
    void AddControlPoint(const qlr::Vector3& p);
    // Resamples and smooths; nothing when built already or with fewer than
    // two control points.
    void Build();

    // The point at a fraction of the samples; remembers the sample reached.
    // (0, 0, 0) before the route is built.
    qlr::Vector3 PositionAt(float fraction);
    // The heading (degrees) through sample i: the mean of the directions
    // arriving at and leaving it; 0 with fewer than two samples.
    float HeadingAtSample(int i) const;
    float HeadingAt(float fraction) const;
    // The last control point; (0, 0, 0) without one.
    qlr::Vector3 LastControlPoint() const;

    void Write(qlr::SerializeOutputAdapter& out) const;
    // False when the record is cut short, carries a count outside what
    // the record can hold or a value that is no number; the route is then
    // unchanged.
    bool Read(qlr::SerializeInputAdapter& in);

    float GetLength() const { return m_length; }
    int GetCurrentSample() const { return m_currentSample; }
    int GetSampleCount() const { return int(m_samples.size()); }
    int GetControlCount() const { return int(m_controls.size()); }
    int GetControlCapacity() const { return m_capacity; }
    bool IsBuilt() const { return m_built; }
    const std::vector<Sample>& GetSamples() const { return m_samples; }
    const std::vector<qlr::Vector3>& GetControlPoints() const { return m_controls; }

    // The sample spacing in use: C134, or its default with one warning when
    // the row holds no positive value.
    static float Spacing();

private:
    int m_currentSample = 0;
    float m_length = 0.0f;
    bool m_built = false;
    std::vector<Sample> m_samples;
    std::vector<qlr::Vector3> m_controls;
    int m_capacity = 0;
};

} // namespace strategymap
