#include "ZeveDed/HUD/RadarArc.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/StrategyMap/StrategyGeometry.h"

namespace {

constexpr float ARC_PI = 3.14159265358979323846f;
constexpr float ARC_TWO_PI = 2.0f * ARC_PI;

float ArcWrapTwoPi(float a)
{
    a = std::fmod(a, ARC_TWO_PI);
    return a < 0.0f ? a + ARC_TWO_PI : a;
}

qlr::Vector2 ArcUnit(const qlr::Vector2& v)
{
    const float l = std::sqrt(v.x * v.x + v.y * v.y);
    return l > 0.0f ? qlr::Vector2(v.x / l, v.y / l) : qlr::Vector2(0.0f, 0.0f);
}

} // namespace

RadarArc::Plan RadarArc::Compute(const HudRadarServices::ArcState& state)
{
    Plan plan;
    if (!state.valid || state.radarRange <= 0.0f)
        return plan;
    plan.rotation = ARC_PI / 2.0f - ArcWrapTwoPi(state.heading);
    const float r = state.radarRange, t = state.telemetryRange * 100.0f;
    const qlr::Vector2 c = state.centre, k = state.carrier;
    qlr::Vector2 p1, p2, mid;
    const int crossing = strategymap::CircleIntersection(k, t, c, r, p1, p2, &mid);
    const float sigma = RADAR_HALF / r;
    plan.radius = t * sigma;
    plan.centre = qlr::Vector2((k.x - c.x) * sigma, (k.y - c.y) * sigma);
    float strength = 1.0f;
    if (crossing == -3) {
        if (t >= r)
            return plan;
        plan.start = 0.0f;
        plan.end = ARC_TWO_PI;
        plan.segments = FULL_SEGMENTS;
    } else if (crossing == 2) {
        auto scaled = [&](const qlr::Vector2& p) { return qlr::Vector2((p.x - c.x) * sigma, (p.y - c.y) * sigma); };
        const qlr::Vector2 s1 = scaled(p1), s2 = scaled(p2), sm = scaled(mid);
        const qlr::Vector2 d1 = ArcUnit(qlr::Vector2(s1.x - plan.centre.x, s1.y - plan.centre.y));
        const qlr::Vector2 d2 = ArcUnit(qlr::Vector2(s2.x - plan.centre.x, s2.y - plan.centre.y));
        const qlr::Vector2 dm(sm.x - plan.centre.x, sm.y - plan.centre.y);
        // The line from the radar centre along M' against the scaled
        // telemetry circle: the nearer hit gives the strength.
        const qlr::Vector2 dir = ArcUnit(sm);
        const float b = -(dir.x * plan.centre.x + dir.y * plan.centre.y);
        const float cc = plan.centre.x * plan.centre.x + plan.centre.y * plan.centre.y - plan.radius * plan.radius;
        const float disc = b * b - cc;
        if (disc <= 0.0f || (dir.x == 0.0f && dir.y == 0.0f))
            return plan;
        const float root = std::sqrt(disc);
        const float h1 = -b - root, h2 = -b + root;
        const float nearer = std::fabs(h1) < std::fabs(h2) ? std::fabs(h1) : std::fabs(h2);
        strength = 1.0f - nearer / RADAR_HALF;
        float a1 = strategymap::Atan2Positive(d1.x, d1.y), a2 = strategymap::Atan2Positive(d2.x, d2.y);
        const float am = strategymap::Atan2Positive(dm.x, dm.y);
        if (a1 > a2)
            std::swap(a1, a2);
        if ((a1 < ARC_PI / 2.0f && a2 > 3.0f * ARC_PI / 2.0f) || a2 - a1 > ARC_PI) {
            const float old1 = a1;
            a1 = a2;
            a2 = old1 + ARC_TWO_PI;
        }
        if (r > t && std::fabs(ArcWrapTwoPi((a1 + a2) * 0.5f) - am) < 0.01f) {
            const float old1 = a1, old2 = a2;
            a1 = ArcWrapTwoPi(old2);
            a2 = old1 + ARC_TWO_PI;
            if (a2 - a1 > ARC_TWO_PI)
                a2 -= ARC_TWO_PI;
        }
        plan.start = a1;
        plan.end = a2;
        plan.segments = static_cast<unsigned>(std::lround((a2 - a1) / (2.0f * ARC_PI / 180.0f)));
    } else {
        return plan;
    }
    plan.strength = strength;
    const float alpha = std::round(std::clamp(2.0f * strength, 0.0f, 1.0f) * 255.0f);
    plan.colour = (state.playerColour & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha) << 24);
    return plan;
}

void RadarArc::BuildStrip(const Plan& plan, const qlr::Vector2& widgetPosition, std::vector<Vertex>& out)
{
    out.clear();
    const unsigned n = plan.segments;
    if (n == 0)
        return;
    std::vector<qlr::Vector2> points(n + 1);
    std::vector<float> along(n + 1, 0.0f);
    for (unsigned i = 0; i <= n; ++i) {
        const float a = i == n ? plan.end : plan.start + (plan.end - plan.start) * static_cast<float>(i) / n;
        points[i] = qlr::Vector2(std::cos(a) * plan.radius, std::sin(a) * plan.radius);
        if (i > 0) {
            const float dx = points[i].x - points[i - 1].x, dy = points[i].y - points[i - 1].y;
            along[i] = along[i - 1] + std::sqrt(dx * dx + dy * dy);
        }
    }
    const float total = along[n] > 0.0f ? along[n] : 1.0f;
    auto offset = [&](unsigned i) {
        const qlr::Vector2 a = points[i == 0 ? 0 : i - 1], b = points[i == n ? n : i + 1];
        const qlr::Vector2 t = ArcUnit(qlr::Vector2(b.x - a.x, b.y - a.y));
        return qlr::Vector2(-t.y * STRIP_WIDTH, t.x * STRIP_WIDTH);
    };
    const float wx = widgetPosition.x + RADAR_HALF + OFFSET_X, wy = widgetPosition.y + RADAR_HALF + OFFSET_Y;
    const float cr = std::cos(plan.rotation), sr = std::sin(plan.rotation);
    auto put = [&](const qlr::Vector2& p, float u, float v) {
        const float ex = p.x + plan.centre.x, ey = p.y + plan.centre.y;
        out.push_back(Vertex{wx + ex * cr - ey * sr, wy - (ex * sr + ey * cr), u, v, plan.colour});
    };
    out.reserve(static_cast<std::size_t>(n) * 6);
    for (unsigned i = 0; i < n; ++i) {
        const qlr::Vector2 oi = offset(i), oj = offset(i + 1);
        const float ui = along[i] / total, uj = along[i + 1] / total;
        const qlr::Vector2 pi = points[i], pj = points[i + 1];
        put(pi, ui, 0.0f);
        put(pj, uj, 0.0f);
        put(qlr::Vector2(pi.x + oi.x, pi.y + oi.y), ui, 1.0f);
        put(qlr::Vector2(pi.x + oi.x, pi.y + oi.y), ui, 1.0f);
        put(pj, uj, 0.0f);
        put(qlr::Vector2(pj.x + oj.x, pj.y + oj.y), uj, 1.0f);
    }
}
