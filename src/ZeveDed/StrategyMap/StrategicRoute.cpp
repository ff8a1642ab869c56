#include "ZeveDed/StrategyMap/StrategicRoute.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/StrategyMap/StrategyGeometry.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"

namespace strategymap {

namespace {

constexpr float kPi = 3.14159265358979f;

float Distance(const qlr::Vector3& a, const qlr::Vector3& b)
{
    return (b - a).Length();
}

bool Finite(const qlr::Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The sample index of a fraction of `count` samples, and the part of the
// way to the next one; a fraction that is no number or below 0 is the
// first sample.
int SampleIndex(int count, float fraction, float& rest)
{
    const float b = float(count) * fraction;
    if (!(b > 0.0f)) {
        rest = 0.0f;
        return 0;
    }
    if (b >= float(count)) {
        rest = 0.0f;
        return count;
    }
    const int c = int(b);
    rest = std::min(b - float(c), 1.0f);
    return c;
}

} // namespace

float StrategicRoute::Spacing()
{
    const float spacing = GetGameConstants().Get(SpacingConstant, SpacingDefault);
    if (spacing > 0.0f)
        return spacing;
    static bool warned = false;
    if (!warned)
        qlr::LogSeamF(3, "!!! StrategicRoute: constant %d is %g, the routes are sampled every %g", SpacingConstant,
                      double(spacing), double(SpacingDefault));
    warned = true;
    return SpacingDefault;
}

void StrategicRoute::Reserve(int n)
{
    Free();
    m_capacity = std::clamp(n, 0, MaxSavedCount);
    m_controls.reserve(std::size_t(m_capacity));
}

void StrategicRoute::Free()
{
    m_controls.clear();
    m_controls.shrink_to_fit();
    m_samples.clear();
    m_samples.shrink_to_fit();
    m_built = false;
    m_capacity = 0;
    m_currentSample = 0;
    m_length = 0.0f;
}

void StrategicRoute::AddControlPoint(const qlr::Vector3& p)
{
    if (int(m_controls.size()) >= m_capacity)
        return;
    if (!m_controls.empty() && (p - m_controls.back()).LengthSquared() < SamePointSq)
        return;
    m_controls.push_back(p);
}

void StrategicRoute::Build()
{
    if (m_built || m_controls.size() < 2)
        return;
    const int count = int(m_controls.size());
    float length = 0.0f;
    for (int i = 1; i < count; ++i)
        length += Distance(m_controls[std::size_t(i - 1)], m_controls[std::size_t(i)]);
    const float d = Spacing();
    const double wanted = double(length) / double(d) + 32.0;
    const int capacity = int(std::min(wanted, double(MaxSavedCount)));
    m_samples.clear();
    m_samples.reserve(std::size_t(capacity));
    m_samples.push_back({m_controls.front(), 0.0f});

    int j = 0;
    float t = 0.0f;
    float segment = Distance(m_controls[0], m_controls[1]);
    bool walking = true;
    for (int k = 1; k < capacity && walking && int(m_samples.size()) < capacity; ++k) {
        t += d;
        while (t >= segment) {
            ++j;
            if (j >= count - 1) {
                m_samples.push_back({m_controls.back(), 0.0f});
                walking = false;
                break;
            }
            t -= segment;
            segment = Distance(m_controls[std::size_t(j)], m_controls[std::size_t(j + 1)]);
        }
        if (!walking)
            break;
        const qlr::Vector3& a = m_controls[std::size_t(j)];
        const qlr::Vector3& b = m_controls[std::size_t(j + 1)];
        m_samples.push_back({a + (b - a) * (t / segment), 0.0f});
    }

    // Each pass blends a sample with the previous one as it was before the
    // pass and with the next one; the ends stay where they are.
    const int passes = int(GetGameConstants().Get(SmoothingConstant, SmoothingDefault));
    const int samples = int(m_samples.size());
    for (int pass = 0; pass < passes; ++pass) {
        qlr::Vector3 previous = m_samples.front().position;
        for (int m = 1; m + 1 < samples; ++m) {
            const qlr::Vector3 current = m_samples[std::size_t(m)].position;
            m_samples[std::size_t(m)].position =
                previous * 0.25f + current * 0.5f + m_samples[std::size_t(m + 1)].position * 0.25f;
            previous = current;
        }
    }

    m_length = 0.0f;
    for (int m = 1; m < samples; ++m) {
        m_length += Distance(m_samples[std::size_t(m - 1)].position, m_samples[std::size_t(m)].position);
        m_samples[std::size_t(m)].distance = m_length;
    }
    m_currentSample = 0;
    m_built = true;
}

qlr::Vector3 StrategicRoute::PositionAt(float fraction)
{
    const int count = int(m_samples.size());
    if (count == 0)
        return qlr::Vector3(0.0f, 0.0f, 0.0f);
    float rest = 0.0f;
    const int c = SampleIndex(count, fraction, rest);
    if (c + 1 < count) {
        m_currentSample = c;
        const qlr::Vector3& a = m_samples[std::size_t(c)].position;
        const qlr::Vector3& b = m_samples[std::size_t(c + 1)].position;
        return a + (b - a) * rest;
    }
    m_currentSample = count - 1;
    return m_samples.back().position;
}

float StrategicRoute::HeadingAtSample(int i) const
{
    const int count = int(m_samples.size());
    if (count < 2 || i < 0 || i >= count)
        return 0.0f;
    qlr::Vector2 sum(0.0f, 0.0f);
    auto add = [&](const qlr::Vector3& from, const qlr::Vector3& to) {
        qlr::Vector2 d(to.x - from.x, to.y - from.y);
        d.Normalize();
        sum = qlr::Vector2(sum.x + d.x, sum.y + d.y);
    };
    if (i > 0)
        add(m_samples[std::size_t(i - 1)].position, m_samples[std::size_t(i)].position);
    if (i < count - 1)
        add(m_samples[std::size_t(i)].position, m_samples[std::size_t(i + 1)].position);
    const float degrees = Atan2Positive(sum.x * 0.5f, sum.y * 0.5f) * 180.0f / kPi;
    return degrees >= 360.0f ? 0.0f : degrees;
}

float StrategicRoute::HeadingAt(float fraction) const
{
    const int count = int(m_samples.size());
    float rest = 0.0f;
    const int i = SampleIndex(count, fraction, rest);
    if (i + 1 >= count)
        return HeadingAtSample(count - 2);
    const float h0 = HeadingAtSample(i);
    const float h1 = HeadingAtSample(i + 1);
    return h0 + rest * WrapAngleDelta(h1, h0);
}

qlr::Vector3 StrategicRoute::LastControlPoint() const
{
    return m_controls.empty() ? qlr::Vector3(0.0f, 0.0f, 0.0f) : m_controls.back();
}

void StrategicRoute::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteInt32(int(m_controls.size()));
    out.WriteInt32(m_capacity);
    out.WriteInt32(int(m_samples.size()));
    out.WriteInt32(m_currentSample);
    out.WriteFloat(m_length);
    for (const qlr::Vector3& point : m_controls)
        out.WriteVector3(point);
    for (const Sample& sample : m_samples) {
        out.WriteVector3(sample.position);
        out.WriteFloat(sample.distance);
    }
}

bool StrategicRoute::Read(qlr::SerializeInputAdapter& in)
{
    const int controls = in.ReadInt32();
    const int capacity = in.ReadInt32();
    const int samples = in.ReadInt32();
    const int current = in.ReadInt32();
    const float length = in.ReadFloat();
    if (in.HasReadError() || controls < 0 || capacity < 0 || capacity > MaxSavedCount || controls > capacity ||
        samples < 0 || samples > MaxSavedCount || samples == 1 || current < 0 ||
        (samples > 0 ? current >= samples : current != 0) || !std::isfinite(length) || length < 0.0f)
        return false;
    std::vector<qlr::Vector3> points;
    points.reserve(std::size_t(controls));
    for (int i = 0; i < controls; ++i) {
        qlr::Vector3 point;
        in.ReadVector3(point);
        if (in.HasReadError() || !Finite(point))
            return false;
        points.push_back(point);
    }
    std::vector<Sample> read;
    read.reserve(std::size_t(samples));
    for (int i = 0; i < samples; ++i) {
        Sample sample;
        in.ReadVector3(sample.position);
        sample.distance = in.ReadFloat();
        if (in.HasReadError() || !Finite(sample.position) || !std::isfinite(sample.distance))
            return false;
        read.push_back(sample);
    }
    Free();
    m_capacity = capacity;
    m_controls = std::move(points);
    m_controls.reserve(std::size_t(capacity));
    m_samples = std::move(read);
    m_built = !m_samples.empty();
    m_currentSample = current;
    m_length = length;
    return true;
}

} // namespace strategymap
