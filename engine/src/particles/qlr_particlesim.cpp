#include "particles/qlr_particlesim.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// What the lane steps read besides the particles.
struct LaneStep {
    float dt, g, h;
    const float* table; // the rotation speed curve, or null for the constant
    float constant;
    float spring, d0;
    Vector3 origin, axis;
};

// The same as vectors, made once a pass: the particles' stores cannot
// touch them.
struct LaneConstants {
    explicit LaneConstants(const LaneStep& k)
        : dt(_mm_set1_ps(k.dt)), g(_mm_set1_ps(k.g)), h(_mm_set1_ps(k.h)), scale(_mm_set1_ps(k.constant)),
          spring(_mm_set1_ps(k.spring)), d0(_mm_set1_ps(k.d0)),
          origin{_mm_set1_ps(k.origin.x), _mm_set1_ps(k.origin.y), _mm_set1_ps(k.origin.z)},
          axis{_mm_set1_ps(k.axis.x), _mm_set1_ps(k.axis.y), _mm_set1_ps(k.axis.z)}, table(k.table),
          constant(k.constant)
    {
    }
    __m128 dt, g, h, scale, spring, d0;
    __m128 origin[3], axis[3];
    const float* table;
    float constant;
};

// How the particles turn: not at all, by their speed alone, scaled by the
// constant of the speed curve, or by the curve at their age.
constexpr int kNoRotation = 0;
constexpr int kUnscaledRotation = 1;
constexpr int kConstantRotation = 2;
constexpr int kCurveRotation = 3;

// Lane by lane: a where the mask is set, b elsewhere.
inline __m128 Select(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// Steps four consecutive slots of the ring at once, as vector lanes:
// ageing, rotation, gravity, motion, spring, air resistance and the bounds.
// A lane whose slot is free, or whose particle dies in this step, keeps its
// particle as it was (a dying particle's age becomes -1). Every lane takes
// the plain step's operations in the same order, so the results agree to
// the bit. Answers the lanes whose particles died (bits 0 to 3) and in
// moved those whose particles moved.
template <int Rotation, bool Spring, bool Air>
inline __attribute__((always_inline)) int StepLanes(Particle* q, float* ages, const LaneConstants& k,
                                                    __m128 lo[3], __m128 hi[3], int& moved)
{
    __m128 p[4], v[4], f[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = _mm_load_ps(q[i].position);
        v[i] = _mm_load_ps(q[i].velocity);
        f[i] = _mm_load_ps(&q[i].gravity);
    }
    // p: x, y, z, inverse lifetime; v: x, y, z, angle; f: gravity, air
    // resistance, rotation speed, birth phase.
    _MM_TRANSPOSE4_PS(p[0], p[1], p[2], p[3]);
    _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
    _MM_TRANSPOSE4_PS(f[0], f[1], f[2], f[3]);
    const __m128 old = _mm_loadu_ps(ages);
    const __m128 dtv = k.dt;
    const __m128 age = _mm_add_ps(old, _mm_mul_ps(p[3], dtv));
    // In use: not below zero (a NaN age is in use, as in the plain step).
    const __m128 used = _mm_cmpnlt_ps(old, _mm_setzero_ps());
    const __m128 dies = _mm_and_ps(used, _mm_cmpgt_ps(age, _mm_set1_ps(1.0f)));
    const __m128 live = _mm_andnot_ps(dies, used);
    if constexpr (Rotation != kNoRotation) {
        __m128 turn = _mm_mul_ps(f[2], dtv);
        if constexpr (Rotation != kUnscaledRotation) {
            __m128 scale;
            if constexpr (Rotation == kCurveRotation) {
                alignas(16) float at[4], s[4];
                _mm_store_ps(at, _mm_mul_ps(age, _mm_set1_ps(31.0f)));
                for (int i = 0; i < 4; ++i)
                    s[i] = ParticleSim::Sample(k.table, k.constant, at[i]);
                scale = _mm_load_ps(s);
            } else {
                scale = k.scale;
            }
            turn = _mm_mul_ps(turn, scale);
        }
        v[3] = _mm_add_ps(v[3], turn);
    }
    v[2] = _mm_add_ps(v[2], _mm_mul_ps(f[0], k.g));
    for (int i = 0; i < 3; ++i)
        p[i] = _mm_add_ps(p[i], _mm_mul_ps(v[i], dtv));
    if constexpr (Spring) {
        const __m128* a = k.axis;
        const __m128 dot = _mm_sub_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(a[0], p[0]), _mm_mul_ps(a[1], p[1])), _mm_mul_ps(a[2], p[2])), k.d0);
        for (int i = 0; i < 3; ++i) {
            const __m128 target = _mm_sub_ps(_mm_sub_ps(k.origin[i], _mm_mul_ps(a[i], dot)), p[i]);
            p[i] = _mm_add_ps(p[i], _mm_mul_ps(target, k.spring));
        }
    }
    if constexpr (Air) {
        const __m128 r = _mm_rcp_ps(_mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(f[1], dtv)));
        for (int i = 0; i < 3; ++i)
            v[i] = _mm_mul_ps(v[i], r);
    }
    // Only the moved particles grow the bounds; the new value first, as
    // std::min and std::max of (bound, value) take it (a NaN keeps the
    // bound).
    const __m128 hv = k.h;
    for (int i = 0; i < 3; ++i) {
        lo[i] = _mm_min_ps(Select(live, _mm_sub_ps(p[i], hv), _mm_set1_ps(9999999.0f)), lo[i]);
        hi[i] = _mm_max_ps(Select(live, _mm_add_ps(p[i], hv), _mm_set1_ps(-9999999.0f)), hi[i]);
    }
    _MM_TRANSPOSE4_PS(p[0], p[1], p[2], p[3]);
    _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
    moved = _mm_movemask_ps(live);
    if (moved == 0xF) {
        for (int i = 0; i < 4; ++i) {
            _mm_store_ps(q[i].position, p[i]);
            _mm_store_ps(q[i].velocity, v[i]);
        }
        _mm_storeu_ps(ages, age);
        return 0;
    }
    for (int i = 0; i < 4; ++i)
        if (moved >> i & 1) {
            _mm_store_ps(q[i].position, p[i]);
            _mm_store_ps(q[i].velocity, v[i]);
        }
    _mm_storeu_ps(ages, Select(live, age, Select(dies, _mm_set1_ps(-1.0f), old)));
    return _mm_movemask_ps(dies);
}

// The number of bits set in four.
inline uint LaneCount(int bits)
{
    return static_cast<uint>((bits & 1) + (bits >> 1 & 1) + (bits >> 2 & 1) + (bits >> 3 & 1));
}

// What a pass over the ring's slots gathers: the lane bounds, the particles
// that died and the first slot whose particle moved.
struct LanePass {
    __m128 lo[3], hi[3];
    uint died = 0;
    uint firstMoved = 0;
    bool anyMoved = false;
    void Moved(uint slot, int lanes)
    {
        if (lanes && !anyMoved) {
            anyMoved = true;
            firstMoved = slot + static_cast<uint>(__builtin_ctz(static_cast<unsigned>(lanes)));
        }
    }
};

// Steps the slots begin to end (not including), in order, four at a time.
template <int Rotation, bool Spring, bool Air>
void StepRun(PEmitor& s, uint begin, uint end, const LaneStep& step, LanePass& pass)
{
    const LaneConstants k(step);
    __m128 lo[3] = {pass.lo[0], pass.lo[1], pass.lo[2]};
    __m128 hi[3] = {pass.hi[0], pass.hi[1], pass.hi[2]};
    uint died = 0;
    uint i = begin;
    int moved = 0;
    for (; i + 4 <= end; i += 4) {
        died += LaneCount(StepLanes<Rotation, Spring, Air>(&s.particles[i], &s.ages[i], k, lo, hi, moved));
        pass.Moved(i, moved);
    }
    if (i < end) {
        // The last one to three slots, through four lanes of which the rest
        // are free.
        const uint count = end - i;
        Particle rest[4];
        float restAges[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
        std::memcpy(rest, &s.particles[i], count * sizeof(Particle));
        std::memcpy(restAges, &s.ages[i], count * sizeof(float));
        died += LaneCount(StepLanes<Rotation, Spring, Air>(rest, restAges, k, lo, hi, moved));
        std::memcpy(&s.particles[i], rest, count * sizeof(Particle));
        std::memcpy(&s.ages[i], restAges, count * sizeof(float));
        pass.Moved(i, moved);
    }
    for (int j = 0; j < 3; ++j) {
        pass.lo[j] = lo[j];
        pass.hi[j] = hi[j];
    }
    pass.died += died;
}


// The same step over eight consecutive slots in 256-bit lanes: slots 0 to 3
// in the low halves, 4 to 7 in the high ones, each half transposed as the
// four-lane step does it. Only for processors with these lanes.
struct WideConstants {
    __attribute__((target("avx"))) explicit WideConstants(const LaneStep& k)
        : dt(_mm256_set1_ps(k.dt)), g(_mm256_set1_ps(k.g)), h(_mm256_set1_ps(k.h)), scale(_mm256_set1_ps(k.constant)),
          spring(_mm256_set1_ps(k.spring)), d0(_mm256_set1_ps(k.d0)),
          origin{_mm256_set1_ps(k.origin.x), _mm256_set1_ps(k.origin.y), _mm256_set1_ps(k.origin.z)},
          axis{_mm256_set1_ps(k.axis.x), _mm256_set1_ps(k.axis.y), _mm256_set1_ps(k.axis.z)}, table(k.table),
          constant(k.constant)
    {
    }
    __m256 dt, g, h, scale, spring, d0;
    __m256 origin[3], axis[3];
    const float* table;
    float constant;
};

// Lane by lane: a where the mask (all ones or all zeros a lane) is set, b
// elsewhere.
__attribute__((target("avx"), always_inline)) inline __m256 WideSelect(__m256 mask, __m256 a, __m256 b)
{
    return _mm256_or_ps(_mm256_and_ps(mask, a), _mm256_andnot_ps(mask, b));
}

__attribute__((target("avx"), always_inline)) inline void WideTranspose(__m256 r[4])
{
    const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
    r[0] = _mm256_shuffle_ps(t0, t2, 0x44);
    r[1] = _mm256_shuffle_ps(t0, t2, 0xEE);
    r[2] = _mm256_shuffle_ps(t1, t3, 0x44);
    r[3] = _mm256_shuffle_ps(t1, t3, 0xEE);
}

template <int Rotation, bool Spring, bool Air>
__attribute__((target("avx"), always_inline)) inline int StepWideLanes(Particle* q, float* ages,
                                                                       const WideConstants& k, __m256 lo[3],
                                                                       __m256 hi[3], int& moved)
{
    __m256 p[4], v[4], f[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(q[i].position)), _mm_load_ps(q[i + 4].position), 1);
        v[i] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(q[i].velocity)), _mm_load_ps(q[i + 4].velocity), 1);
        f[i] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(&q[i].gravity)), _mm_load_ps(&q[i + 4].gravity), 1);
    }
    WideTranspose(p);
    WideTranspose(v);
    WideTranspose(f);
    const __m256 old = _mm256_loadu_ps(ages);
    const __m256 age = _mm256_add_ps(old, _mm256_mul_ps(p[3], k.dt));
    const __m256 used = _mm256_cmp_ps(old, _mm256_setzero_ps(), _CMP_NLT_UQ);
    const __m256 dies = _mm256_and_ps(used, _mm256_cmp_ps(age, _mm256_set1_ps(1.0f), _CMP_GT_OQ));
    const __m256 live = _mm256_andnot_ps(dies, used);
    if constexpr (Rotation != kNoRotation) {
        __m256 turn = _mm256_mul_ps(f[2], k.dt);
        if constexpr (Rotation != kUnscaledRotation) {
            __m256 scale;
            if constexpr (Rotation == kCurveRotation) {
                alignas(32) float at[8], s[8];
                _mm256_store_ps(at, _mm256_mul_ps(age, _mm256_set1_ps(31.0f)));
                for (int i = 0; i < 8; ++i)
                    s[i] = ParticleSim::Sample(k.table, k.constant, at[i]);
                scale = _mm256_load_ps(s);
            } else {
                scale = k.scale;
            }
            turn = _mm256_mul_ps(turn, scale);
        }
        v[3] = _mm256_add_ps(v[3], turn);
    }
    v[2] = _mm256_add_ps(v[2], _mm256_mul_ps(f[0], k.g));
    for (int i = 0; i < 3; ++i)
        p[i] = _mm256_add_ps(p[i], _mm256_mul_ps(v[i], k.dt));
    if constexpr (Spring) {
        const __m256* a = k.axis;
        const __m256 dot = _mm256_sub_ps(
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(a[0], p[0]), _mm256_mul_ps(a[1], p[1])), _mm256_mul_ps(a[2], p[2])),
            k.d0);
        for (int i = 0; i < 3; ++i) {
            const __m256 target = _mm256_sub_ps(_mm256_sub_ps(k.origin[i], _mm256_mul_ps(a[i], dot)), p[i]);
            p[i] = _mm256_add_ps(p[i], _mm256_mul_ps(target, k.spring));
        }
    }
    if constexpr (Air) {
        const __m256 r = _mm256_rcp_ps(_mm256_add_ps(_mm256_set1_ps(1.0f), _mm256_mul_ps(f[1], k.dt)));
        for (int i = 0; i < 3; ++i)
            v[i] = _mm256_mul_ps(v[i], r);
    }
    for (int i = 0; i < 3; ++i) {
        lo[i] = _mm256_min_ps(WideSelect(live, _mm256_sub_ps(p[i], k.h), _mm256_set1_ps(9999999.0f)), lo[i]);
        hi[i] = _mm256_max_ps(WideSelect(live, _mm256_add_ps(p[i], k.h), _mm256_set1_ps(-9999999.0f)), hi[i]);
    }
    WideTranspose(p);
    WideTranspose(v);
    moved = _mm256_movemask_ps(live);
    if (moved == 0xFF) {
        for (int i = 0; i < 4; ++i) {
            _mm_store_ps(q[i].position, _mm256_castps256_ps128(p[i]));
            _mm_store_ps(q[i].velocity, _mm256_castps256_ps128(v[i]));
            _mm_store_ps(q[i + 4].position, _mm256_extractf128_ps(p[i], 1));
            _mm_store_ps(q[i + 4].velocity, _mm256_extractf128_ps(v[i], 1));
        }
        _mm256_storeu_ps(ages, age);
        return 0;
    }
    for (int i = 0; i < 4; ++i) {
        if (moved >> i & 1) {
            _mm_store_ps(q[i].position, _mm256_castps256_ps128(p[i]));
            _mm_store_ps(q[i].velocity, _mm256_castps256_ps128(v[i]));
        }
        if (moved >> (i + 4) & 1) {
            _mm_store_ps(q[i + 4].position, _mm256_extractf128_ps(p[i], 1));
            _mm_store_ps(q[i + 4].velocity, _mm256_extractf128_ps(v[i], 1));
        }
    }
    _mm256_storeu_ps(ages, WideSelect(live, age, WideSelect(dies, _mm256_set1_ps(-1.0f), old)));
    return _mm256_movemask_ps(dies);
}

template <int Rotation, bool Spring, bool Air>
__attribute__((target("avx"))) void StepRunWide(PEmitor& s, uint begin, uint end, const LaneStep& step,
                                                LanePass& pass)
{
    const WideConstants k(step);
    __m256 lo[3], hi[3];
    for (int j = 0; j < 3; ++j) {
        lo[j] = _mm256_set_m128(pass.lo[j], pass.lo[j]);
        hi[j] = _mm256_set_m128(pass.hi[j], pass.hi[j]);
    }
    uint died = 0;
    uint i = begin;
    int moved = 0;
    for (; i + 8 <= end; i += 8) {
        const int dead = StepWideLanes<Rotation, Spring, Air>(&s.particles[i], &s.ages[i], k, lo, hi, moved);
        if (dead)
            died += LaneCount(dead & 0xF) + LaneCount(dead >> 4);
        pass.Moved(i, moved);
    }
    for (int j = 0; j < 3; ++j) {
        pass.lo[j] = _mm_min_ps(_mm256_extractf128_ps(lo[j], 1), _mm256_castps256_ps128(lo[j]));
        pass.hi[j] = _mm_max_ps(_mm256_extractf128_ps(hi[j], 1), _mm256_castps256_ps128(hi[j]));
    }
    pass.died += died;
    // Fewer than eight left: four at a time.
    if (i < end)
        StepRun<Rotation, Spring, Air>(s, i, end, step, pass);
}

using StepRunFunction = void (*)(PEmitor&, uint, uint, const LaneStep&, LanePass&);

template <int Rotation>
StepRunFunction ChooseRun(bool spring, bool air)
{
    static const bool wide = __builtin_cpu_supports("avx");
    if (wide) {
        if (spring)
            return air ? StepRunWide<Rotation, true, true> : StepRunWide<Rotation, true, false>;
        return air ? StepRunWide<Rotation, false, true> : StepRunWide<Rotation, false, false>;
    }
    if (spring)
        return air ? StepRun<Rotation, true, true> : StepRun<Rotation, true, false>;
    return air ? StepRun<Rotation, false, true> : StepRun<Rotation, false, false>;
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
        const bool air = !(flags & EF_NOAIRRESISTANCE);
        if (!wind && !collisions) {
            // Without wind or collisions, the ring's slots as vector lanes,
            // in order, by a pass made for the emitter's way of turning,
            // spring and air resistance.
            const LaneStep k{dt, g, h, def.samples[0], def.constants[0], spring, d0, origin, axes[2]};
            const int rotation = (flags & EF_NOROTATION)          ? kNoRotation
                                 : (flags & EF_UNSCALEDROTATION) ? kUnscaledRotation
                                 : def.samples[0]                ? kCurveRotation
                                                                 : kConstantRotation;
            const bool springs = spring != 0.0f;
            const StepRunFunction stepRun = rotation == kNoRotation         ? ChooseRun<kNoRotation>(springs, air)
                                            : rotation == kUnscaledRotation ? ChooseRun<kUnscaledRotation>(springs, air)
                                            : rotation == kCurveRotation    ? ChooseRun<kCurveRotation>(springs, air)
                                                                            : ChooseRun<kConstantRotation>(springs, air);
            LanePass pass;
            for (int i = 0; i < 3; ++i) {
                pass.lo[i] = _mm_set1_ps(bmin[i]);
                pass.hi[i] = _mm_set1_ps(bmax[i]);
            }
            // When the head's particle dies, the head moves on past the
            // slots that are free or die, to the first that moves.
            const uint head = s.head;
            const bool headDies =
                !(s.ages[head] < 0.0f) && s.ages[head] + s.particles[head].invLifetime * dt > 1.0f;
            pass.firstMoved = s.tail;
            if (head < s.tail) {
                stepRun(s, head, s.tail, k, pass);
            } else {
                stepRun(s, head, s.capacity, k, pass);
                stepRun(s, 0, s.tail, k, pass);
            }
            s.active -= pass.died;
            if (headDies)
                s.head = pass.firstMoved;
            for (int i = 0; i < 3; ++i) {
                alignas(16) float lanes[2][4];
                _mm_store_ps(lanes[0], pass.lo[i]);
                _mm_store_ps(lanes[1], pass.hi[i]);
                for (int j = 0; j < 4; ++j) {
                    bmin[i] = std::min(bmin[i], lanes[0][j]);
                    bmax[i] = std::max(bmax[i], lanes[1][j]);
                }
            }
        } else {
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
                Vector3 pos(p.position[0], p.position[1], p.position[2]);
                Vector3 vel(p.velocity[0], p.velocity[1], p.velocity[2]);
                if (wind) {
                    Vector3 dir = worldWind;
                    float strength = worldWindStrength;
                    if (windMask)
                        strength = in.world->GetLocalWindDir(windMask, pos, windInfo, SIM_WIND_FREQUENCY, dir,
                                                             SIM_WIND_FLAGS);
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
