// The camera path: points with the travelled (chord) distance at each, cubic
// Hermite segments between them with tangents from the neighbouring points,
// evaluated by distance with a cached segment. Internal to the engine: the
// XML camera animations place the camera on it.
#pragma once

#include "common/qlr_containers.h"
#include "common/qlr_memoryallocator.h"
#include "math/qlr_vector.h"

namespace qlr {

class MeasuredPath {
public:
    QLR_MEMORY_OPERATORS
    MeasuredPath() = default;
    MeasuredPath(const MeasuredPath&) = default;
    MeasuredPath& operator=(const MeasuredPath&) = default;
    virtual ~MeasuredPath() = default;

    virtual void RemovePoint(uint i);
    virtual void Clear();
    // Appends a copy of the first point at the last distance + extra.
    virtual void AppendStartPoint(float extra);

    // Last distance - first distance; 0 without points.
    float GetLength() const;
    // The segment k with D[k] <= d < D[k + 1] (or the last point when d is
    // its distance); -1 before the first point or without points, -2 after
    // the last.
    int FindSegment(float distance) const;
    // Inserts the point where the distances stay ascending.
    void InsertPoint(float distance, const Vector3& p);

    uint GetNumPoints() const { return m_Points.Count(); }
    const Vector3& GetPoint(uint i) const { return m_Points[i]; }
    float GetDistance(uint i) const { return m_Distances[i]; }

protected:
    Array<Vector3> m_Points;
    Array<float> m_Distances;
};

class HermitePath : public MeasuredPath {
public:
    void RemovePoint(uint i) override;
    void Clear() override;
    virtual void ComputeTangents() = 0;
    // Recomputes segment lengths and distances from point max(from, 1) on.
    virtual void UpdateLengths(uint from);
    // Repeats the first point at the end and wraps the tangents; only for
    // paths of more than two points.
    virtual void Close();

    // Appends a point, measuring its distance from the previous one.
    void AddPoint(const Vector3& p);
    // The point at that distance; outside the curve the last point when the
    // parameter is exactly 1, else (0, 0, 0).
    Vector3 Evaluate(float distance, float parameter);

    float GetSegmentLength(uint i) const { return m_SegmentLengths[i]; }
    uint GetNumTangents() const { return m_Tangents.Count(); }
    const Vector3& GetTangent(uint i) const { return m_Tangents[i]; }
    bool IsClosed() const { return m_bClosed; }

protected:
    Array<float> m_SegmentLengths;
    Array<Vector3> m_Tangents; // stale unless one per distance
    int m_iCachedSegment = -1;
    bool m_bClosed = false;
};

// Tangents perpendicular to the bisector of the angle at each point, in the
// plane of the point and its neighbours, pointing towards the next point.
class SmoothHermitePath : public HermitePath {
public:
    void ComputeTangents() override;
};

} // namespace qlr
