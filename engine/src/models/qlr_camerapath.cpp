#include "models/qlr_camerapath.h"

#include <cmath>

namespace qlr {

namespace {

float Length(const Vector3& v)
{
    const float sum = v.x * v.x + v.y * v.y + v.z * v.z;
    return std::sqrt(sum);
}

Vector3 Sub(const Vector3& a, const Vector3& b)
{
    return Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
}

Vector3 Add(const Vector3& a, const Vector3& b)
{
    return Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
}

Vector3 Scale(const Vector3& v, float s)
{
    return Vector3(v.x * s, v.y * s, v.z * s);
}

float Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// A zero vector stays as it is.
Vector3 Normalize(const Vector3& v)
{
    const float sq = Dot(v, v);
    return sq > 0.0f ? Scale(v, 1.0f / std::sqrt(sq)) : v;
}

Vector3 BisectorTangent(const Vector3& p, const Vector3& prev, const Vector3& next)
{
    const Vector3 a = Normalize(Sub(prev, p));
    const Vector3 b = Normalize(Sub(next, p));
    if (Dot(a, b) < -0.99f)
        return b; // nearly straight through p
    const Vector3 m = Normalize(Add(a, b));
    const Vector3 c = Cross(a, b);
    Vector3 t = Normalize(Cross(m, c));
    if (Dot(t, b) < 0.0f)
        t = Scale(t, -1.0f);
    return t;
}

template <class T> void InsertAt(Array<T>& array, uint at, const T& item)
{
    array.Insert(item);
    for (uint i = array.Count() - 1; i > at; --i)
        array[i] = array[i - 1];
    array[at] = item;
}

template <class T> void RemoveAt(Array<T>& array, uint at)
{
    if (at < array.Count())
        array.RemoveAt(at);
}

} // namespace

// ---- MeasuredPath -------------------------------------------------------------------

void MeasuredPath::RemovePoint(uint i)
{
    RemoveAt(m_Points, i);
    RemoveAt(m_Distances, i);
}

void MeasuredPath::Clear()
{
    m_Points.Clear();
    m_Distances.Clear();
}

void MeasuredPath::AppendStartPoint(float extra)
{
    if (!m_Points.Count() || !m_Distances.Count())
        return;
    const Vector3 first = m_Points[0];
    const float last = m_Distances[m_Distances.Count() - 1];
    m_Points.Insert(first);
    m_Distances.Insert(last + extra);
}

float MeasuredPath::GetLength() const
{
    const uint n = m_Distances.Count();
    return n ? m_Distances[n - 1] - m_Distances[0] : 0.0f;
}

int MeasuredPath::FindSegment(float d) const
{
    const int n = int(m_Distances.Count());
    int lo = 0;
    int hi = n - 1;
    while (hi >= lo) {
        const int mid = (lo + hi) / 2;
        const float at = m_Distances[uint(mid)];
        if (at > d)
            hi = mid - 1;
        else if (mid == n - 1)
            return at < d ? -2 : mid;
        else if (d < m_Distances[uint(mid) + 1])
            return mid;
        else
            lo = mid + 1;
    }
    return -1;
}

void MeasuredPath::InsertPoint(float distance, const Vector3& p)
{
    const int k = FindSegment(distance);
    const uint at = k == -1 ? 0 : k == -2 ? m_Distances.Count() : uint(k) + 1;
    InsertAt(m_Points, at < m_Points.Count() ? at : m_Points.Count(), p);
    InsertAt(m_Distances, at, distance);
}

// ---- HermitePath --------------------------------------------------------------------

void HermitePath::RemovePoint(uint i)
{
    MeasuredPath::RemovePoint(i);
    RemoveAt(m_SegmentLengths, i);
    RemoveAt(m_Tangents, i);
    m_iCachedSegment = -1;
    UpdateLengths(i);
}

void HermitePath::Clear()
{
    MeasuredPath::Clear();
    m_SegmentLengths.Clear();
    m_Tangents.Clear();
    m_iCachedSegment = -1;
    m_bClosed = false;
}

void HermitePath::UpdateLengths(uint from)
{
    const uint n = m_Points.Count() < m_Distances.Count() ? m_Points.Count() : m_Distances.Count();
    if (m_SegmentLengths.Count() < n)
        return; // lengths not kept for these points
    for (uint k = from > 1 ? from : 1; k < n; ++k) {
        m_SegmentLengths[k - 1] = Length(Sub(m_Points[k], m_Points[k - 1]));
        m_Distances[k] = m_Distances[k - 1] + m_SegmentLengths[k - 1];
    }
    if (m_SegmentLengths.Count())
        m_SegmentLengths[m_SegmentLengths.Count() - 1] = 0.0f;
}

void HermitePath::Close()
{
    if (m_Distances.Count() <= 2)
        return;
    const Vector3 first = m_Points[0];
    AddPoint(first);
    m_bClosed = true;
    ComputeTangents();
}

void HermitePath::AddPoint(const Vector3& p)
{
    m_iCachedSegment = -1;
    m_Tangents.Clear();
    const uint n = m_Distances.Count();
    if (n == 0) {
        InsertPoint(0.0f, p);
        m_SegmentLengths.Insert(0.0f);
        return;
    }
    const float len = Length(Sub(p, m_Points[m_Points.Count() - 1]));
    InsertPoint(m_Distances[n - 1] + len, p);
    if (m_SegmentLengths.Count())
        m_SegmentLengths[m_SegmentLengths.Count() - 1] = len;
    m_SegmentLengths.Insert(0.0f);
}

Vector3 HermitePath::Evaluate(float d, float parameter)
{
    const int n = int(m_Distances.Count());
    int k = -3;
    const int c = m_iCachedSegment;
    if (c >= 0 && c < n - 1 && d > m_Distances[uint(c)]) {
        if (d < m_Distances[uint(c) + 1])
            k = c;
        else if (c + 2 < n && d < m_Distances[uint(c) + 2])
            k = c + 1;
    }
    if (k == -3)
        k = FindSegment(d);
    if (k >= 0)
        m_iCachedSegment = k;
    if (k >= 0 && k < n - 1 && uint(k) + 1 < m_Points.Count() && uint(k) < m_SegmentLengths.Count()) {
        if (m_Tangents.Count() != m_Distances.Count())
            ComputeTangents();
        if (m_Tangents.Count() == m_Distances.Count()) {
            const float L = m_SegmentLengths[uint(k)];
            const float diff = d - m_Distances[uint(k)];
            const float u = diff / L;
            const float u2 = u * u;
            const float u3 = u2 * u;
            const Vector3& p0 = m_Points[uint(k)];
            const Vector3& p1 = m_Points[uint(k) + 1];
            const Vector3 t0 = Scale(m_Tangents[uint(k)], L);
            const Vector3 t1 = Scale(m_Tangents[uint(k) + 1], L);
            Vector3 r = Scale(p0, 2.0f * u3 - 3.0f * u2 + 1.0f);
            r = Add(r, Scale(t0, u3 - 2.0f * u2 + u));
            r = Add(r, Scale(t1, u3 - u2));
            r = Add(r, Scale(p1, 3.0f * u2 - 2.0f * u3));
            return r;
        }
    }
    if (parameter == 1.0f && m_Points.Count())
        return m_Points[m_Points.Count() - 1];
    return Vector3(0.0f, 0.0f, 0.0f);
}

// ---- SmoothHermitePath --------------------------------------------------------------

void SmoothHermitePath::ComputeTangents()
{
    const uint n = m_Points.Count();
    if (n < 2)
        return;
    m_Tangents.Clear();
    const Vector3 first = m_bClosed ? BisectorTangent(m_Points[0], m_Points[n - 2], m_Points[1])
                                    : Normalize(Sub(m_Points[1], m_Points[0]));
    m_Tangents.Insert(first);
    for (uint i = 1; i + 1 < n; ++i)
        m_Tangents.Insert(BisectorTangent(m_Points[i], m_Points[i - 1], m_Points[i + 1]));
    m_Tangents.Insert(m_bClosed ? first : Normalize(Sub(m_Points[n - 1], m_Points[n - 2])));
}

} // namespace qlr
