#include "ZeveDed/StrategyMap/StripRecord.h"

namespace strategymap {

namespace {

// The unit vector (dy, -dx) of q - p; zero for p = q.
qlr::Vector2 Side(const qlr::Vector2& p, const qlr::Vector2& q)
{
    const qlr::Vector2 d = q - p;
    qlr::Vector2 n(d.y, -d.x);
    n.Normalize();
    return n;
}

StripRecord Record(const qlr::Vector2& centre, const qlr::Vector2& first, const qlr::Vector2& second, float v)
{
    return StripRecord{centre, {first, second}, {0.0f, 1.0f}, {v, v}};
}

} // namespace

void StripRecord::CentredBand(const qlr::Vector2& p, const qlr::Vector2& q, float a, float b, float vStart,
                              float vEnd, StripRecord* out)
{
    const qlr::Vector2 n = Side(p, q);
    out[0] = Record(p, n * -a, n * a, vStart);
    out[1] = Record(q, n * -b, n * b, vEnd);
}

void StripRecord::OneSidedBand(const qlr::Vector2& p, const qlr::Vector2& q, float a, float b, float vStart,
                               float vEnd, StripRecord* out)
{
    const qlr::Vector2 n = Side(p, q);
    const qlr::Vector2 zero(0.0f, 0.0f);
    out[0] = Record(p, zero, n * a, vStart);
    out[1] = Record(q, zero, n * b, vEnd);
}

} // namespace strategymap
