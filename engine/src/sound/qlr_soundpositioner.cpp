#include "sound/qlr_soundpositioner.h"

#include <algorithm>
#include <cmath>

namespace qlr {

namespace {

constexpr float kPi = 3.14159265358979f;

float Dot3(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector3 Cross3(const Vector3& a, const Vector3& b)
{
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Length3(const Vector3& v) { return std::sqrt(Dot3(v, v)); }

Vector3 Unit3(const Vector3& v)
{
    const float length = Length3(v);
    return length > 0.0f ? v * (1.0f / length) : Vector3(0.0f, 0.0f, 0.0f);
}

// The angle between two directions, 0 when either is null.
float AngleBetween(const Vector3& a, const Vector3& b)
{
    const float la = Length3(a);
    const float lb = Length3(b);
    if (la <= 0.0f || lb <= 0.0f)
        return 0.0f;
    return std::acos(std::clamp(Dot3(a, b) / (la * lb), -1.0f, 1.0f));
}

// The azimuth of each speaker bit of a channel mask, radians, positive to the
// right; the low-frequency bit (3) has none.
constexpr float kNoSpeaker = 100.0f;
constexpr float kSpeakerAzimuths[] = {
    -kPi / 6.0f,      kPi / 6.0f,        0.0f,        kNoSpeaker, -3.0f * kPi / 4.0f, 3.0f * kPi / 4.0f,
    -kPi / 12.0f,     kPi / 12.0f,       kPi,         -kPi / 2.0f, kPi / 2.0f,
};

const SoundPositioner::Curve kLfeCurve = {
    {{0.0f, 0.55f}, {0.0625f, 0.25f}, {0.125f, 0.1f}, {0.25f, 0.05f}, {1.0f, 0.0f}}, 5};

const SoundPositioner::Curve kLinearCurve = {{{0.0f, 1.0f}, {1.0f, 0.0f}}, 2};

} // namespace

float SoundPositioner::Curve::Evaluate(float distance) const
{
    if (count == 0)
        return 1.0f;
    if (distance <= points[0].distance)
        return points[0].level;
    for (uint i = 1; i < count; ++i) {
        const CurvePoint& a = points[i - 1];
        const CurvePoint& b = points[i];
        if (distance <= b.distance) {
            const float span = b.distance - a.distance;
            return span > 0.0f ? a.level + (b.level - a.level) * (distance - a.distance) / span : b.level;
        }
    }
    return points[count - 1].level;
}

SoundPositioner::SoundPositioner(uint channels, uint mask) : m_iChannels(std::clamp(channels, 1u, MAX_CHANNELS))
{
    if (mask == 0)
        mask = m_iChannels == 1 ? 0x4 : 0x3;
    uint channel = 0;
    for (uint bit = 0; bit < 32 && channel < m_iChannels; ++bit) {
        if (!(mask & (1u << bit)))
            continue;
        if (bit == 3) {
            m_iLfe = channel;
        } else if (bit < sizeof kSpeakerAzimuths / sizeof kSpeakerAzimuths[0]) {
            m_SpeakerChannel[m_iSpeakers] = channel;
            m_SpeakerAzimuth[m_iSpeakers] = kSpeakerAzimuths[bit];
            ++m_iSpeakers;
        }
        ++channel;
    }
    // Sorted by azimuth for the pairwise search.
    for (uint i = 1; i < m_iSpeakers; ++i)
        for (uint j = i; j > 0 && m_SpeakerAzimuth[j - 1] > m_SpeakerAzimuth[j]; --j) {
            std::swap(m_SpeakerAzimuth[j - 1], m_SpeakerAzimuth[j]);
            std::swap(m_SpeakerChannel[j - 1], m_SpeakerChannel[j]);
        }
}

SoundPositioner::Curve SoundPositioner::VolumeCurve(float minRange, float range)
{
    Curve curve;
    if (minRange > 0.0f && range > 0.0f) {
        const float t = std::clamp(minRange / range, 0.0f, 1.0f);
        const float u = 1.0f - t;
        const CurvePoint points[] = {{0.0f, 1.0f},         {t, 1.0f}, {t + 0.25f * u, 0.8f}, {t + 0.5f * u, 0.5f},
                                     {t + 0.75f * u, 0.1f}, {1.0f, 0.0f}};
        for (const CurvePoint& p : points)
            curve.points[curve.count++] = {std::clamp(p.distance, 0.0f, 1.0f), p.level};
    } else {
        const CurvePoint points[] = {{0.0f, 1.0f}, {0.25f, 0.8f}, {0.5f, 0.5f}, {0.75f, 0.1f}, {1.0f, 0.0f}};
        for (const CurvePoint& p : points)
            curve.points[curve.count++] = p;
    }
    return curve;
}

const SoundPositioner::Curve& SoundPositioner::LfeCurve()
{
    return kLfeCurve;
}

float SoundPositioner::ConeValue(const XSoundCone& cone, float angle, float inner, float outer)
{
    const float halfInner = cone.innerAngle * 0.5f;
    const float halfOuter = cone.outerAngle * 0.5f;
    if (angle <= halfInner)
        return inner;
    if (angle >= halfOuter || halfOuter <= halfInner)
        return outer;
    return inner + (outer - inner) * (angle - halfInner) / (halfOuter - halfInner);
}

void SoundPositioner::Pan(float azimuth, float* gains) const
{
    if (m_iSpeakers == 0)
        return;
    if (m_iSpeakers == 1) {
        gains[m_SpeakerChannel[0]] = 1.0f;
        return;
    }
    if (m_iSpeakers == 2) {
        // Left and right at constant power; sounds behind mirror those ahead.
        const float p = std::clamp(std::sin(azimuth), -1.0f, 1.0f);
        const float theta = (p + 1.0f) * kPi * 0.25f;
        gains[m_SpeakerChannel[0]] = std::cos(theta);
        gains[m_SpeakerChannel[1]] = std::sin(theta);
        return;
    }
    // The two neighbours around the azimuth, the last pair wrapping round.
    uint a = m_iSpeakers - 1;
    uint b = 0;
    for (uint i = 0; i + 1 < m_iSpeakers; ++i)
        if (azimuth >= m_SpeakerAzimuth[i] && azimuth < m_SpeakerAzimuth[i + 1]) {
            a = i;
            b = i + 1;
            break;
        }
    float from = m_SpeakerAzimuth[a];
    float to = m_SpeakerAzimuth[b];
    float at = azimuth;
    if (to <= from) {
        to += 2.0f * kPi;
        if (at < from)
            at += 2.0f * kPi;
    }
    const float t = to > from ? std::clamp((at - from) / (to - from), 0.0f, 1.0f) : 0.0f;
    gains[m_SpeakerChannel[a]] = std::cos(t * kPi * 0.5f);
    gains[m_SpeakerChannel[b]] += std::sin(t * kPi * 0.5f);
}

void SoundPositioner::Calculate(const Listener& listener, const Emitter& emitter, bool redirectToLfe, bool doppler,
                                Result& result) const
{
    result = Result();
    const Vector3 toEmitter = emitter.position - listener.position;
    const float distance = Length3(toEmitter);
    const float scaler = emitter.curveDistanceScaler > 0.0f ? emitter.curveDistanceScaler : 1.0f;
    const float normalised = std::clamp(distance / scaler, 0.0f, 1.0f);

    float volume = (emitter.volumeCurve ? *emitter.volumeCurve : kLinearCurve).Evaluate(normalised);
    float lowPass = 1.0f;
    float reverb = 1.0f;
    if (emitter.cone) {
        const float angle = AngleBetween(emitter.front, listener.position - emitter.position);
        volume *= ConeValue(*emitter.cone, angle, emitter.cone->innerVolume, emitter.cone->outerVolume);
        lowPass *= 1.0f - ConeValue(*emitter.cone, angle, emitter.cone->innerLPF, emitter.cone->outerLPF);
        reverb *= ConeValue(*emitter.cone, angle, emitter.cone->innerReverb, emitter.cone->outerReverb);
    }
    if (listener.cone) {
        const float angle = AngleBetween(listener.front, toEmitter);
        volume *= ConeValue(*listener.cone, angle, listener.cone->innerVolume, listener.cone->outerVolume);
        lowPass *= 1.0f - ConeValue(*listener.cone, angle, listener.cone->innerLPF, listener.cone->outerLPF);
        reverb *= ConeValue(*listener.cone, angle, listener.cone->innerReverb, listener.cone->outerReverb);
    }
    result.lpfDirect = std::clamp((1.0f - 0.25f * normalised) * lowPass, 0.0f, 1.0f);
    result.lpfReverb = 1.0f - 0.25f * normalised;
    result.reverbLevel = std::clamp((1.0f - normalised) * reverb, 0.0f, 1.0f);

    // The azimuth in the listener's frame.
    const Vector3 front = Unit3(listener.front);
    const Vector3 right = Unit3(Cross3(listener.top, listener.front));
    const float azimuth = distance > 0.0f ? std::atan2(Dot3(toEmitter, right), Dot3(toEmitter, front)) : 0.0f;
    float gains[MAX_CHANNELS] = {};
    Pan(azimuth, gains);
    const float inner = emitter.innerRadius > 0.0f ? std::clamp(1.0f - distance / emitter.innerRadius, 0.0f, 1.0f) : 0.0f;
    if (inner > 0.0f && m_iSpeakers > 0) {
        const float even = 1.0f / std::sqrt(float(m_iSpeakers));
        for (uint i = 0; i < m_iSpeakers; ++i) {
            float& g = gains[m_SpeakerChannel[i]];
            g = g * (1.0f - inner) + even * inner;
        }
    }
    for (uint c = 0; c < m_iChannels; ++c)
        result.matrix[c] = gains[c] * volume;
    if (m_iLfe < m_iChannels)
        result.matrix[m_iLfe] = redirectToLfe ? (emitter.lfeCurve ? emitter.lfeCurve->Evaluate(normalised) : 0.0f) : 0.0f;

    if (doppler && distance > 0.0f) {
        const Vector3 line = toEmitter * (-1.0f / distance); // emitter towards listener
        const float limit = SPEED_OF_SOUND * 0.5f;
        const float vl = std::clamp(Dot3(listener.velocity, line) * emitter.dopplerScaler, -limit, limit);
        const float ve = std::clamp(Dot3(emitter.velocity, line) * emitter.dopplerScaler, -limit, limit);
        result.doppler = (SPEED_OF_SOUND - vl) / (SPEED_OF_SOUND - ve);
    }
}

} // namespace qlr
