#include "ZeveDed/StrategyMap/StrategyPathData.h"

#include <cmath>

#include "core/qlr_logseam.h"

namespace strategymap {

namespace {

StripRecord PathRecord(const qlr::Vector2& centre, const qlr::Vector2& side0, const qlr::Vector2& side1, float v)
{
    StripRecord r;
    r.centre = centre;
    r.offset[0] = side0;
    r.offset[1] = side1;
    r.u[0] = 0.0f;
    r.u[1] = 1.0f;
    r.v[0] = v;
    r.v[1] = v;
    return r;
}

} // namespace

void StrategyPathData::Clear()
{
    m_count = 0;
    m_strip.clear();
}

void StrategyPathData::AppendPoint(const qlr::Vector2& p)
{
    if (m_count > 0) {
        const qlr::Vector2 d = p - m_points[m_count - 1];
        if (d.x * d.x + d.y * d.y < SamePointSq)
            return;
    }
    if (m_count >= Capacity) {
        if (!m_warnedFull)
            qlr::LogSeamF(3, "!!! StrategyPath: the path holds %d points, the point (%g, %g) is left out", Capacity,
                          double(p.x), double(p.y));
        m_warnedFull = true;
        return;
    }
    m_points[m_count++] = p;
}

void StrategyPathData::GetPoint(int i, qlr::Vector2& out) const
{
    if (i >= 0 && i < m_count)
        out = m_points[i];
}

bool StrategyPathData::IsFarFromLast(const qlr::Vector2& p, float d) const
{
    if (m_count == 0)
        return true;
    const qlr::Vector2 v = p - m_points[m_count - 1];
    return std::sqrt(v.x * v.x + v.y * v.y) > d;
}

int StrategyPathData::BuildStrip()
{
    const int n = m_count;
    m_strip.clear();
    if (n > 0)
        m_strip.reserve(std::size_t(8 * n - 4));
    const float ha = segmentStartWidth * 0.5f;
    const float hb = segmentEndWidth * 0.5f;
    const float j = jointSize;
    const float s = arrowSize;
    const float c45 = std::sqrt(0.5f);
    for (int i = 1; i < n; ++i) {
        const qlr::Vector2& a = m_points[i - 1];
        const qlr::Vector2& b = m_points[i];
        qlr::Vector2 d = b - a;
        d.Normalize();
        if (i != n - 1) {
            m_strip.push_back(PathRecord(b, qlr::Vector2(-j, -j), qlr::Vector2(j, -j), 0.02f));
            m_strip.push_back(PathRecord(b, qlr::Vector2(-j, j), qlr::Vector2(j, j), 0.25f));
        } else {
            const qlr::Vector2 e((d.x - d.y) * c45, (d.x + d.y) * c45);
            StripRecord first = PathRecord(b, e * -s, qlr::Vector2(-e.y, e.x) * s, 0.25f);
            StripRecord second = PathRecord(b, qlr::Vector2(e.y, -e.x) * s, e * s, 0.5f);
            m_strip.push_back(first);
            m_strip.push_back(second);
        }
        StripRecord band[2];
        if (i > 1) {
            StripRecord::CentredBand(a, b, ha, hb, 0.8f, 0.9f, band);
            m_strip.insert(m_strip.end(), band, band + 2);
        } else {
            const qlr::Vector2 m = a + (b - a) * 0.25f;
            StripRecord::CentredBand(a, m, ha, hb, 0.5f, 0.75f, band);
            m_strip.insert(m_strip.end(), band, band + 2);
            StripRecord::CentredBand(m, b, ha, hb, 0.75f, 0.8f, band);
            m_strip.insert(m_strip.end(), band, band + 2);
        }
    }
    return int(m_strip.size());
}

} // namespace strategymap
