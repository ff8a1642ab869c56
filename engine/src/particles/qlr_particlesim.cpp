#include "particles/qlr_particlesim.h"

#include <algorithm>
#include <cmath>

#include <immintrin.h>

#include "math/qlr_random.h"
#include "particles/qlr_emitordef.h"
#include "particles/qlr_particleeffectinstance.h"
#include "particles/qlr_pemitor.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_brush.h"
#include "world/qlr_wind.h"

namespace qlr {

std::atomic<uint32_t> ParticleSim::s_Lanes[4] = {{LANE_SEEDS[0]}, {LANE_SEEDS[1]}, {LANE_SEEDS[2]}, {LANE_SEEDS[3]}};

namespace {

constexpr float SIM_TWO_PI = 6.2831855f;
constexpr float SIM_HALF_PI = 1.5707964f;
constexpr float SIM_MIN_TRACE_SQ = 0.001f;
constexpr uint SIM_WIND_FLAGS = 0;
constexpr float SIM_WIND_FREQUENCY = 1.0f;

Vector3 InAxes(const Matrix43& m, float x, float y, float z)
{
    return m.m[0] * x + m.m[1] * y + m.m[2] * z;
}

// Moves head forward past free slots, stopping at tail.
void SkipFreeHead(PEmitor& s)
{
    while (s.head != s.tail && s.ages[s.head] < 0.0f)
        s.head = s.head + 1 >= s.capacity ? 0 : s.head + 1;
}

// Moves up to four collected particles as vector lanes: gravity, motion,
// spring and air resistance, the bounds lane by lane; lanes past count repeat the first
// particle and are not written back. Every lane takes the plain step's
// operations in the same order, so the results agree to the bit.
inline __attribute__((always_inline)) void MoveLanes(Particle* const group[4], uint count, float dt, float g,
                                                     float spring, const Vector3& origin, const Vector3& axis,
                                                     float d0, bool air, float h, __m128 lo[3], __m128 hi[3])
{
    __m128 p[4], v[4];
    for (uint i = 0; i < 4; ++i) {
        const Particle* q = group[i < count ? i : 0];
        p[i] = _mm_load_ps(q->position);
        v[i] = _mm_load_ps(q->velocity);
    }
    _MM_TRANSPOSE4_PS(p[0], p[1], p[2], p[3]);
    _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
    auto lane = [&](auto field) {
        return _mm_set_ps(group[count > 3 ? 3 : 0]->*field, group[count > 2 ? 2 : 0]->*field,
                          group[count > 1 ? 1 : 0]->*field, group[0]->*field);
    };
    const __m128 dtv = _mm_set1_ps(dt);
    v[2] = _mm_add_ps(v[2], _mm_mul_ps(lane(&Particle::gravity), _mm_set1_ps(g)));
    for (int k = 0; k < 3; ++k)
        p[k] = _mm_add_ps(p[k], _mm_mul_ps(v[k], dtv));
    if (spring != 0.0f) {
        const __m128 s = _mm_set1_ps(spring);
        const __m128 ax = _mm_set1_ps(axis.x), ay = _mm_set1_ps(axis.y), az = _mm_set1_ps(axis.z);
        const __m128 dot =
            _mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(ax, p[0]), _mm_mul_ps(ay, p[1])), _mm_mul_ps(az, p[2])),
                       _mm_set1_ps(d0));
        const __m128 a[3] = {ax, ay, az};
        for (int k = 0; k < 3; ++k) {
            const __m128 target = _mm_sub_ps(_mm_sub_ps(_mm_set1_ps(origin[k]), _mm_mul_ps(a[k], dot)), p[k]);
            p[k] = _mm_add_ps(p[k], _mm_mul_ps(target, s));
        }
    }
    if (air) {
        const __m128 r = _mm_rcp_ps(_mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(lane(&Particle::airResistance), dtv)));
        for (int k = 0; k < 3; ++k)
            v[k] = _mm_mul_ps(v[k], r);
    }
    // The repeated first particle in missing lanes changes no bound.
    const __m128 hv = _mm_set1_ps(h);
    for (int k = 0; k < 3; ++k) {
        lo[k] = _mm_min_ps(lo[k], _mm_sub_ps(p[k], hv));
        hi[k] = _mm_max_ps(hi[k], _mm_add_ps(p[k], hv));
    }
    _MM_TRANSPOSE4_PS(p[0], p[1], p[2], p[3]);
    _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
    for (uint i = 0; i < count; ++i) {
        _mm_store_ps(group[i]->position, p[i]);
        _mm_store_ps(group[i]->velocity, v[i]);
    }
}

} // namespace

void ParticleSim::NextLanes(float out[4])
{
    for (int i = 0; i < 4; ++i) {
        uint32_t state = s_Lanes[i].load(std::memory_order_relaxed) * 214013u + 2531011u;
        s_Lanes[i].store(state, std::memory_order_relaxed);
        out[i] = static_cast<float>((state >> 16) & 0x7FFFu) * (1.0f / 32767.0f) * 2.0f - 1.0f;
    }
}

void ParticleSim::GetLaneStates(uint32_t out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = s_Lanes[i].load(std::memory_order_relaxed);
}

void ParticleSim::SetLaneStates(const uint32_t states[4])
{
    for (int i = 0; i < 4; ++i)
        s_Lanes[i].store(states[i], std::memory_order_relaxed);
}

float ParticleSim::Sample(const float* table, float constant, float position)
{
    if (!table)
        return constant;
    if (!(position > 0.0f))
        return table[0];
    if (position >= 31.0f)
        return table[31];
    const int i = static_cast<int>(position);
    const float f = position - static_cast<float>(i);
    return table[i] + (table[i + 1] - table[i]) * f;
}

bool ParticleSim::StepEmitor(const StepInput& in, const EmitorDef& def, ParticleEffectInstance& instance, PEmitor& s,
                             AAB& bounds)
{
    const Matrix43& m = *in.transform;
    const float dt = in.dt;
    const uint flags = s.flags;

    // Part A: the emitter's frame.
    Vector3 origin = m.m[3];
    if (flags & EF_EMITOFFSET)
        origin = InAxes(m, s.offset[0], s.offset[1], s.offset[2]) + m.m[3];
    Vector3 axes[3] = {m.m[0], m.m[1], m.m[2]};
    if (flags & EF_ANGLES) {
        const Matrix33 r = Matrix33::FromAngles(s.angles[2], s.angles[0], s.angles[1], 1.0f);
        for (int i = 0; i < 3; ++i)
            axes[i] = InAxes(m, r.m[i].x, r.m[i].y, r.m[i].z);
    }
    uint windMask = 0;
    Vector3 worldWind(0.0f, 0.0f, 0.0f);
    float worldWindStrength = 0.0f;
    WindInfo windInfo;
    const bool wind = (flags & EF_WIND) && in.world;
    if (wind) {
        for (uint w = 0; w < in.windCount; ++w)
            if ((in.wind[w].position - origin).LengthSquared() < in.wind[w].radiusSq)
                windMask |= 1u << in.wind[w].index;
        worldWind = in.world->GetWindDir();
        worldWindStrength = in.world->GetWindPower() * 0.1f;
        if (windMask)
            in.world->WindPrepare(windInfo);
    }
    float spring = 0.0f, d0 = 0.0f;
    if (s.spring != 0.0f) {
        spring = std::clamp(s.spring / (dt + 1.0f), 0.0f, 1.0f);
        d0 = Vector3::Dot(axes[2], origin);
    }

    // Part B: the live particles.
    if (s.head != s.tail) {
        const float h = s.size * 0.5f;
        const float g = -GRAVITY * dt;
        Vector3 bmin(9999999.0f, 9999999.0f, 9999999.0f), bmax(-9999999.0f, -9999999.0f, -9999999.0f);
        const bool collisions = (flags & EF_COLLISIONS) && in.world && in.trace;
        // Without wind or collisions, four particles at a time as lanes.
        const bool lanes = !wind && !collisions;
        const bool air = !(flags & EF_NOAIRRESISTANCE);
        Particle* group[4];
        uint grouped = 0;
        __m128 laneLo[3], laneHi[3];
        for (int k = 0; k < 3; ++k) {
            laneLo[k] = _mm_set1_ps(bmin[k]);
            laneHi[k] = _mm_set1_ps(bmax[k]);
        }
        for (uint idx = s.head; idx != s.tail; idx = idx + 1 >= s.capacity ? 0 : idx + 1) {
            if (s.ages[idx] < 0.0f)
                continue;
            Particle& p = s.particles[idx];
            float age = s.ages[idx] + p.invLifetime * dt;
            if (age > 1.0f) {
                --s.active;
                s.ages[idx] = -1.0f;
                if (idx == s.head)
                    SkipFreeHead(s);
                continue;
            }
            // The spin reads the speed curve at the new age, before any
            // collision shortens it.
            if (!(flags & EF_NOROTATION)) {
                float turn = p.rotationSpeed * dt;
                if (!(flags & EF_UNSCALEDROTATION))
                    turn *= Sample(def.samples[0], def.constants[0], age * 31.0f);
                p.angle += turn;
            }
            if (lanes) {
                s.ages[idx] = age;
                group[grouped++] = &p;
                if (grouped == 4) {
                    MoveLanes(group, grouped, dt, g, spring, origin, axes[2], d0, air, h, laneLo, laneHi);
                    grouped = 0;
                }
                continue;
            }
            Vector3 pos(p.position[0], p.position[1], p.position[2]);
            Vector3 vel(p.velocity[0], p.velocity[1], p.velocity[2]);
            if (wind) {
                Vector3 dir = worldWind;
                float strength = worldWindStrength;
                if (windMask)
                    strength =
                        in.world->GetLocalWindDir(windMask, pos, windInfo, SIM_WIND_FREQUENCY, dir, SIM_WIND_FLAGS);
                vel += dir * (std::min(strength * 10.0f, 800.0f) * dt);
            }
            vel.z += p.gravity * g;
            const Vector3 step = vel * dt;
            if (collisions && step.LengthSquared() > SIM_MIN_TRACE_SQ) {
                in.trace->fraction = 1.0f;
                if (in.world->TraceMove(in.traceNode, pos, pos + step, in.trace) && in.trace->fraction < 1.0f) {
                    pos = in.trace->end;
                    const Vector3 n = in.trace->plane.normal;
                    vel = vel - n * (Vector3::Dot(n, vel) * (1.0f + def.restitution));
                    age += (1.0f - age) * def.lifetimeShortening;
                } else {
                    pos += step;
                }
            } else {
                pos += step;
            }
            if (spring != 0.0f)
                pos += (origin - axes[2] * (Vector3::Dot(axes[2], pos) - d0) - pos) * spring;
            if (air)
                vel = vel * RcpEstimate(1.0f + p.airResistance * dt);
            for (int k = 0; k < 3; ++k) {
                bmin[k] = std::min(bmin[k], pos[k] - h);
                bmax[k] = std::max(bmax[k], pos[k] + h);
            }
            s.ages[idx] = age;
            for (int k = 0; k < 3; ++k) {
                p.position[k] = pos[k];
                p.velocity[k] = vel[k];
            }
        }
        if (grouped)
            MoveLanes(group, grouped, dt, g, spring, origin, axes[2], d0, air, h, laneLo, laneHi);
        for (int k = 0; k < 3; ++k) {
            alignas(16) float lanes[2][4];
            _mm_store_ps(lanes[0], laneLo[k]);
            _mm_store_ps(lanes[1], laneHi[k]);
            for (int i = 0; i < 4; ++i) {
                bmin[k] = std::min(bmin[k], lanes[0][i]);
                bmax[k] = std::max(bmax[k], lanes[1][i]);
            }
        }
        if (s.active == 0)
            s.head = s.tail = 0;
        for (int k = 0; k < 3; ++k) {
            bounds.min[k] = std::min(bounds.min[k], bmin[k]);
            bounds.max[k] = std::max(bounds.max[k], bmax[k]);
        }
    }

    // Part C: the cycle and emission.
    float t0 = s.elapsed;
    float t = t0 + dt;
    const float T = s.effectTime;
    if (!(T > 0.0f)) {
        // An emitter without a cycle has nothing to emit.
        s.elapsed = T > 0.0f ? T : 0.0f;
        return true;
    }
    if (t >= T) {
        if (flags & EF_REPEAT) {
            t = t < 64.0f * T ? t : std::fmod(t, T);
            while (t >= T)
                t -= T;
        } else if (in.updateFlags & 1u) {
            t = 0.0f;
        } else {
            s.elapsed = T;
            return true;
        }
    }
    if (t0 > t)
        t0 = 0.0f;
    s.elapsed = t;
    const float a = t / T * 31.0f;
    const float a0 = t0 / T * 31.0f;

    const float r = NextRandomUnit();
    s.accumulator += dt;
    float rate = s.birthRate + r * s.birthRateRnd;
    if (s.birthRateVel != 0.0f) {
        const float* prev = instance.GetPreviousPosition();
        const float dist = (m.m[3] - Vector3(prev[0], prev[1], prev[2])).Length();
        float ratio = def.birthRate != 0.0f ? s.birthRate / def.birthRate : 1.0f;
        if (!std::isfinite(ratio))
            ratio = 1.0f;
        rate += dist * METRES_PER_UNIT / dt * ratio * s.birthRateVel;
    }
    const float c = Sample(def.samples[2], def.constants[2], a);
    float due = std::floor(rate * c * s.accumulator);
    if (!std::isfinite(due) || due < 0.0f)
        due = 0.0f;
    due = std::min(due, static_cast<float>(s.capacity));
    const uint n = static_cast<uint>(due);
    s.accumulator = std::max(0.0f, s.accumulator - static_cast<float>(n) * s.birthRate);
    if (n == 0 || s.capacity == 0)
        return false;

    const float* prev = instance.GetPreviousPosition();
    Vector3 p0(prev[0], prev[1], prev[2]);
    if (flags & EF_EMITOFFSET)
        p0 += InAxes(m, s.offset[0], s.offset[1], s.offset[2]);
    const Vector3 p1 = origin;
    Vector3 half(def.shapeHalfSize[0], def.shapeHalfSize[1], def.shapeHalfSize[2]);
    if (def.shapeType == 5)
        half = Vector3(def.shapeHalfSize[0], def.shapeHalfSize[0], def.shapeHalfSize[0]);

    for (uint k = 0; k < n && s.active + 1 < s.capacity; ++k) {
        const uint slot = s.tail;
        s.ages[slot] = 0.0f;
        Particle& p = s.particles[slot];
        const float kn = static_cast<float>(k) / static_cast<float>(n);
        const float ak = kn * (a - a0) + a0;

        Vector3 pos = p1 * (1.0f - kn) + p0 * kn;
        if (def.shapeType == 1 || def.shapeType == 5 || def.shapeType == 6) {
            float lanes[4];
            NextLanes(lanes);
            Vector3 o(lanes[0], lanes[1], lanes[2]);
            if (def.shapeType != 1)
                o = o * (lanes[3] * RSqrtEstimate(o.LengthSquared()));
            pos += InAxes(m, o.x * half.x, o.y * half.y, o.z * half.z);
        }

        const float r1 = NextRandomUnit();
        if (flags & EF_LIFETIMEBYANIM)
            p.invLifetime = (def.animRate + r1 * s.lifetimeRnd) / static_cast<float>(def.tileCount);
        else
            p.invLifetime = 1.0f / (s.lifetime + r1 * s.lifetimeRnd);

        const float r2 = NextRandomUnit();
        const float r3 = NextRandomUnit();
        const float r4 = NextRandomUnit();
        const float speed = s.velocity + r2 * s.velocityRnd;
        const float azimuth = r3 * s.cone[0];
        const float polar = s.cone[2] + r4 * (s.cone[1] - s.cone[2]);
        const float e = SIM_HALF_PI + polar;
        const float ce = std::cos(e);
        const Vector3 local(std::cos(azimuth) * ce * speed, std::sin(azimuth) * ce * speed, std::sin(e) * speed);
        const Vector3 vel = axes[0] * local.x + axes[1] * local.y + axes[2] * local.z + in.inherited;

        p.angle = (flags & EF_RANDOMANGLE) ? NextRandomUnit() * SIM_TWO_PI : 0.0f;
        const float r6 = NextRandomUnit();
        p.gravity = s.gravity + r6 * s.gravityRnd;
        const float r7 = NextRandomUnit();
        p.airResistance = s.airResistance + r7 * s.airResistanceRnd;
        float spin = s.rotationSpeed * Sample(def.samples[1], def.constants[1], ak);
        if (flags & EF_RANDOMROTDIR) {
            const int v = NextRandom();
            if (((4 * v) >> 15) - 2 > 0)
                spin = -spin;
        }
        p.rotationSpeed = spin;
        p.birthPhase = ak * BIRTH_PHASE_SCALE;
        for (int i = 0; i < 3; ++i) {
            p.position[i] = pos[i];
            p.velocity[i] = vel[i];
        }

        s.tail = s.tail + 1 >= s.capacity ? 0 : s.tail + 1;
        if (s.tail != s.head) {
            ++s.active;
        } else {
            s.head = s.head + 1 >= s.capacity ? 0 : s.head + 1;
            if (!(s.ages[s.tail] >= 0.0f))
                ++s.active;
            s.ages[s.tail] = -1.0f;
        }
    }
    return false;
}

} // namespace qlr
