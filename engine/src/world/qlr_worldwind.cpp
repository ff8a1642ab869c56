// Wind: the global wind, the per-frame table of active emitters and the
// local wind at one point and at four points. The reciprocals are the
// processor's estimates (as the renderer's consumers expect speed over the
// last bits), so results differ slightly between processors.
#include <emmintrin.h>

#include <cmath>

#include "world/qlr_baseworld.h"

namespace qlr {

namespace {

constexpr float kTwoPi = 6.2831855f;

// ---- four-lane helpers
using Lanes = __m128;

inline Lanes Splat(float x)
{
    return _mm_set1_ps(x);
}
inline Lanes Add(Lanes a, Lanes b)
{
    return _mm_add_ps(a, b);
}
inline Lanes Sub(Lanes a, Lanes b)
{
    return _mm_sub_ps(a, b);
}
inline Lanes Mul(Lanes a, Lanes b)
{
    return _mm_mul_ps(a, b);
}
inline Lanes And(Lanes a, Lanes b)
{
    return _mm_and_ps(a, b);
}
inline Lanes Select(Lanes mask, Lanes yes, Lanes no)
{
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}
inline Lanes LengthSq3(Lanes x, Lanes y, Lanes z)
{
    return Add(Add(Mul(x, x), Mul(y, y)), Mul(z, z));
}

// Brings t into [-pi, pi] by taking away the nearest whole multiple of
// 2 pi.
inline Lanes WrapAngle(Lanes t)
{
    // Conversion rounds to nearest; turns past the int range (or no number)
    // leave no finite angle to reduce, and give 0.
    const Lanes q = Mul(t, Splat(1.0f / kTwoPi));
    const Lanes inRange = _mm_cmplt_ps(_mm_andnot_ps(Splat(-0.0f), q), Splat(2147483520.0f));
    const Lanes turns = _mm_cvtepi32_ps(_mm_cvtps_epi32(And(inRange, q)));
    return And(inRange, Sub(t, Mul(turns, Splat(kTwoPi))));
}

// Sine to the 23rd power and cosine to the 22nd of an angle in [-pi, pi],
// by their series evaluated from the highest term down.
inline void SinCos(Lanes x, Lanes& s, Lanes& c)
{
    const Lanes x2 = Mul(x, x);
    // sin: x (1 - x2/(2*3) (1 - x2/(4*5) (1 - ...)))
    Lanes ps = Splat(1.0f);
    for (int k = 11; k >= 1; --k)
        ps = Sub(Splat(1.0f), Mul(Mul(x2, Splat(1.0f / float((2 * k) * (2 * k + 1)))), ps));
    s = Mul(x, ps);
    Lanes pc = Splat(1.0f);
    for (int k = 11; k >= 1; --k)
        pc = Sub(Splat(1.0f), Mul(Mul(x2, Splat(1.0f / float((2 * k - 1) * (2 * k)))), pc));
    c = pc;
}

} // namespace

void WindEmitterData::Set(const WindEmitterDesc& desc)
{
    type = desc.type;
    position = desc.position;
    const float r = desc.radius;
    const float r2 = r * r;
    invRadius = r > 0.001f ? 1.0f / r : 0.0f;
    invRadiusSq = r2 > 0.001f ? 1.0f / r2 : 0.0f;
    radiusSq = r2;
    coneScale = 0.0f;
    coneBias = 0.0f;
    if (desc.type == WIND_CONE) {
        const float c = std::cos(desc.coneAngle * 0.5f);
        // A cone without width reaches nothing (rather than dividing by 0).
        if (1.0f - c > 0.0f) {
            coneScale = 1.0f / (1.0f - c);
            coneBias = -c * coneScale;
        }
    }
    coneAngle = desc.coneAngle;
    flags = desc.flags;
    strength3D = desc.strength3D;
    strength = desc.strength;
    direction = desc.direction;
}

void BaseWorld::SetWindPower(float power, float secondary, float angle)
{
    m_fWindPower = power;
    m_fWindSecondary = secondary;
    m_fWindAngle = angle;
    m_fWindCos = std::cos(angle);
    m_fWindSin = std::sin(angle);
}

void BaseWorld::WindPrepare(WindInfo& info, float amplitude) const
{
    info.cos = m_fWindCos;
    info.sin = m_fWindSin;
    info.power = m_fWindPower;
    info.time = static_cast<float>(m_dElapsedTime);
    info.amplitude = amplitude;
}

void BaseWorld::WindPrepare(WindInfo& info) const
{
    WindPrepare(info, 0.0f);
    info.time = 0.0f;
}

void BaseWorld::PrepareActiveWindEmitters()
{
    ++m_iWindCount;
    m_iNumActiveWind = 0;
    for (uint i = 0; i < m_WindEmitters.Count() && m_iNumActiveWind < MAX_ACTIVE_WIND; ++i) {
        WindEmitterDesc desc;
        if (!m_WindEmitters[i]->GetEmitterDesc(&desc) || !(desc.radius > 1.0f))
            continue;
        const uint slot = m_iNumActiveWind++;
        m_ActiveWind[slot].Set(desc);
        MarkWindEmitter(slot, desc);
    }
}

uint BaseWorld::GetActiveWindEmitters(const Vector3& p) const
{
    uint mask = 0;
    for (uint i = 0; i < m_iNumActiveWind; ++i) {
        if (m_ActiveWind[i].radiusSq > Vector3::DistanceSq(p, m_ActiveWind[i].position))
            mask |= 1u << i;
    }
    return mask;
}

uint BaseWorld::GetActiveWindEmitters(const AAB& box) const
{
    uint mask = 0;
    for (uint i = 0; i < m_iNumActiveWind; ++i) {
        const Vector3& c = m_ActiveWind[i].position;
        float d2 = 0.0f;
        for (int k = 0; k < 3; ++k) {
            float d = 0.0f;
            if (c[k] < box.min[k])
                d = box.min[k] - c[k];
            else if (c[k] > box.max[k])
                d = c[k] - box.max[k];
            d2 += d * d;
        }
        if (d2 <= m_ActiveWind[i].radiusSq)
            mask |= 1u << i;
    }
    return mask;
}

float BaseWorld::GetLocalWindDir(uint mask, const Vector3& p, const WindInfo& info, float frequency, Vector3& out,
                                 uint flags) const
{
    Vector3 sum(0.0f, 0.0f, 0.0f);
    bool vertical = false;
    for (uint i = 0; i < m_iNumActiveWind && (mask >> i) != 0; ++i) {
        if (!((mask >> i) & 1u))
            continue;
        const WindEmitterData& e = m_ActiveWind[i];
        const Vector3 d = p - e.position;
        const float dsq = d.LengthSquared();
        if (dsq * e.invRadiusSq > 1.0f)
            continue;
        const float dist = std::sqrt(dsq);
        float f = 1.0f - dist * e.invRadius;
        if (f < 0.0f)
            f = 0.0f;
        const uint combined = flags | e.flags;
        if (!(combined & WIND_LINEAR))
            f = f * f * f;
        const float s = ((combined & WIND_3D) ? e.strength3D : e.strength) * f;
        Vector3 contribution(0.0f, 0.0f, 0.0f);
        if (e.type == WIND_DIRECTIONAL) {
            contribution = e.direction * s;
        } else if ((e.type == WIND_RADIAL || e.type == WIND_CONE) && dist > 0.0f) {
            // At the emitter's own position the push has no direction: it
            // gives nothing there.
            const float r = RcpEstimate(dist);
            const Vector3 n = d * r;
            if (e.type == WIND_RADIAL) {
                contribution = n * s;
            } else {
                const float c = Vector3::Dot(n, e.direction);
                float k = (2.0f - c) * c * e.coneScale + e.coneBias;
                if (!(k > 0.0f))
                    k = 0.0f;
                contribution = n * (s * k);
            }
        }
        if (combined & WIND_VERTICAL)
            vertical = true;
        sum += contribution;
    }
    out.x = info.cos * info.power + sum.x;
    out.y = info.sin * info.power + sum.y;
    if (flags & WIND_3D) {
        out.z = vertical ? sum.z : 0.0f;
        const float len = out.Length();
        if (len > 0.0f) {
            out.x /= len;
            out.y /= len;
            out.z /= len;
        }
        return len;
    }
    const float len = std::sqrt(out.x * out.x + out.y * out.y);
    const float k = len > 0.001f ? RcpEstimate(len) : 0.0f;
    const float nx = out.x * k;
    const float ny = out.y * k;
    const float phase = (flags & WIND_NOPHASE) ? 0.0f : 0.01f * p.y + 0.01f * p.x;
    const float t = (info.time * frequency + phase) * kTwoPi;
    const float ct = std::cos(t);
    const float st = std::sin(t);
    out.x = nx * ct + ny * st * info.amplitude;
    out.y = ny * ct - nx * st * info.amplitude;
    out.z = 0.0f;
    return len;
}

SimdVector BaseWorld::GetLocalWindDirVec(uint mask, const SimdMatrix34& points, const WindInfo& info, float frequency,
                                         SimdMatrix34& out, uint flags) const
{
    const Lanes px = _mm_load_ps(points.m[0]);
    const Lanes py = _mm_load_ps(points.m[1]);
    const Lanes pz = _mm_load_ps(points.m[2]);
    const Lanes zero = _mm_setzero_ps();
    const Lanes one = Splat(1.0f);
    Lanes sx = zero, sy = zero, sz = zero;
    // Lanes that an emitter with the vertical flag reached.
    Lanes vertical = zero;
    for (uint i = 0; i < m_iNumActiveWind && (mask >> i) != 0; ++i) {
        if (!((mask >> i) & 1u))
            continue;
        const WindEmitterData& e = m_ActiveWind[i];
        const Lanes dx = Sub(px, Splat(e.position.x));
        const Lanes dy = Sub(py, Splat(e.position.y));
        const Lanes dz = Sub(pz, Splat(e.position.z));
        const Lanes dsq = LengthSq3(dx, dy, dz);
        const Lanes reach = _mm_cmple_ps(Mul(dsq, Splat(e.invRadiusSq)), one);
        if (_mm_movemask_ps(reach) == 0)
            continue;
        const Lanes dist = _mm_sqrt_ps(dsq);
        Lanes f = _mm_max_ps(zero, Sub(one, Mul(dist, Splat(e.invRadius))));
        const uint combined = flags | e.flags;
        if (!(combined & WIND_LINEAR))
            f = Mul(Mul(f, f), f);
        const Lanes s = Mul(Splat((combined & WIND_3D) ? e.strength3D : e.strength), f);
        Lanes cx = zero, cy = zero, cz = zero;
        Lanes valid = reach;
        if (e.type == WIND_DIRECTIONAL) {
            cx = Mul(Splat(e.direction.x), s);
            cy = Mul(Splat(e.direction.y), s);
            cz = Mul(Splat(e.direction.z), s);
        } else if (e.type == WIND_RADIAL || e.type == WIND_CONE) {
            // No push at the emitter's own position.
            valid = And(valid, _mm_cmpgt_ps(dist, zero));
            const Lanes r = _mm_rcp_ps(dist);
            const Lanes nx = Mul(dx, r), ny = Mul(dy, r), nz = Mul(dz, r);
            Lanes k = s;
            if (e.type == WIND_CONE) {
                const Lanes c = Add(Add(Mul(nx, Splat(e.direction.x)), Mul(ny, Splat(e.direction.y))),
                                    Mul(nz, Splat(e.direction.z)));
                const Lanes cone =
                    _mm_max_ps(zero, Add(Mul(Mul(Sub(Splat(2.0f), c), c), Splat(e.coneScale)), Splat(e.coneBias)));
                k = Mul(s, cone);
            }
            cx = Mul(nx, k);
            cy = Mul(ny, k);
            cz = Mul(nz, k);
        }
        sx = Add(sx, And(valid, cx));
        sy = Add(sy, And(valid, cy));
        sz = Add(sz, And(valid, cz));
        if (combined & WIND_VERTICAL)
            vertical = _mm_or_ps(vertical, reach);
    }
    Lanes ox = Add(Splat(info.cos * info.power), sx);
    Lanes oy = Add(Splat(info.sin * info.power), sy);
    SimdVector result;
    if (flags & WIND_3D) {
        const Lanes oz = And(vertical, sz);
        const Lanes lsq = LengthSq3(ox, oy, oz);
        const Lanes len = _mm_sqrt_ps(lsq);
        const Lanes positive = _mm_cmpgt_ps(len, zero);
        const Lanes k = Select(positive, _mm_rsqrt_ps(lsq), one);
        _mm_store_ps(out.m[0], Mul(ox, k));
        _mm_store_ps(out.m[1], Mul(oy, k));
        _mm_store_ps(out.m[2], Mul(oz, k));
        _mm_store_ps(result.v, len);
        return result;
    }
    const Lanes len = _mm_sqrt_ps(Add(Mul(ox, ox), Mul(oy, oy)));
    const Lanes k = And(_mm_cmpgt_ps(len, Splat(0.001f)), _mm_rcp_ps(len));
    const Lanes nx = Mul(ox, k);
    const Lanes ny = Mul(oy, k);
    const Lanes phase = (flags & WIND_NOPHASE) ? zero : Add(Mul(Splat(0.01f), py), Mul(Splat(0.01f), px));
    const Lanes t = WrapAngle(Mul(Add(Splat(info.time * frequency), phase), Splat(kTwoPi)));
    Lanes st, ct;
    SinCos(t, st, ct);
    const Lanes amp = Splat(info.amplitude);
    _mm_store_ps(out.m[0], Add(Mul(ny, st), Mul(Mul(nx, ct), amp)));
    _mm_store_ps(out.m[1], Sub(Mul(Mul(ny, ct), amp), Mul(nx, st)));
    _mm_store_ps(out.m[2], zero);
    _mm_store_ps(result.v, len);
    return result;
}

} // namespace qlr
