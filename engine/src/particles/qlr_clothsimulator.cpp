#include "particles/qlr_clothsimulator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <xmmintrin.h>

#include "core/qlr_logseam.h"
#include "math/qlr_intersection.h"

namespace qlr {

namespace {

constexpr float CLOTH_MIN_STEP = 0.05f;
constexpr float CLOTH_MAX_STEP = 0.2f;
constexpr float CLOTH_BOUNDS = 99999.0f;
constexpr int CLOTH_ITERATIONS = 2;

float* AllocFloats(uint count)
{
    auto* p = static_cast<float*>(MemoryManager::Alloc16(std::max(count, 1u) * static_cast<uint>(sizeof(float))));
    std::memset(p, 0, std::max(count, 1u) * sizeof(float));
    return p;
}

Vector3 ClothPoint(const float* p)
{
    return Vector3(p[0], p[1], p[2]);
}

} // namespace

ClothSimulator::ClothSimulator(const float* positions, uint count, uint stride, const ushort* indices,
                               uint triangles)
{
    if (count > MAX_POINTS) {
        LogSeamF(4, "ClothSimulator: %u points are more than 16-bit indices reach; the cloth stays empty", count);
        count = 0;
    }
    if (!positions)
        count = 0;
    m_iNumPoints = count;
    m_pCurrent = AllocFloats(4 * count);
    m_pPrevious = AllocFloats(4 * count);
    m_pWeights = AllocFloats(count);
    for (uint i = 0; i < count; ++i) {
        const auto* v =
            reinterpret_cast<const float*>(reinterpret_cast<const uchar*>(positions) + size_t(i) * stride);
        for (int k = 0; k < 3; ++k)
            m_pCurrent[4 * i + k] = m_pPrevious[4 * i + k] = v[k];
        m_pWeights[i] = 1.0f;
    }
    m_iSpringCapacity = 6 * count + 1;
    m_pSprings = new Spring[m_iSpringCapacity];
    if (!count || !indices)
        return;

    // Keys (min << 16) | max of the edges seen, kept sorted.
    std::vector<uint> seen;
    seen.reserve(size_t(triangles) * 3);
    for (uint t = 0; t < triangles; ++t) {
        const ushort* tri = indices + size_t(t) * 3;
        if (tri[0] >= count || tri[1] >= count || tri[2] >= count) {
            LogSeamF(4, "ClothSimulator: triangle %u names a point past the %u points; skipped", t, count);
            continue;
        }
        for (int e = 0; e < 3; ++e) {
            const uint a = tri[e], b = tri[(e + 1) % 3];
            if (a == b)
                continue;
            const uint key = (std::min(a, b) << 16) | std::max(a, b);
            auto at = std::lower_bound(seen.begin(), seen.end(), key);
            if (at != seen.end() && *at == key)
                continue;
            seen.insert(at, key);
            AddSpringFast(a, b);
        }
    }
}

ClothSimulator::~ClothSimulator()
{
    MemoryManager::Free16(m_pCurrent);
    MemoryManager::Free16(m_pPrevious);
    MemoryManager::Free16(m_pWeights);
    delete[] m_pSprings;
}

float ClothSimulator::StepFor(float dt)
{
    const float h = 6.0f * dt;
    return h < CLOTH_MIN_STEP ? CLOTH_MIN_STEP : (h > CLOTH_MAX_STEP ? CLOTH_MAX_STEP : h);
}

void ClothSimulator::FixPoint(uint i)
{
    if (i < m_iNumPoints)
        m_pWeights[i] = 0.0f;
}

void ClothSimulator::AddSpringFast(uint a, uint b)
{
    if (m_iNumSprings >= m_iSpringCapacity) {
        const uint capacity = m_iSpringCapacity * 2 + 1;
        auto* grown = new Spring[capacity];
        std::copy(m_pSprings, m_pSprings + m_iNumSprings, grown);
        delete[] m_pSprings;
        m_pSprings = grown;
        m_iSpringCapacity = capacity;
    }
    const Vector3 d = ClothPoint(Point(b)) - ClothPoint(Point(a));
    m_pSprings[m_iNumSprings++] = Spring{static_cast<ushort>(a), static_cast<ushort>(b), d.Length()};
}

bool ClothSimulator::AddSpring(uint a, uint b)
{
    if (a >= m_iNumPoints || b >= m_iNumPoints || a == b)
        return false;
    for (uint i = 0; i < m_iNumSprings; ++i) {
        const Spring& s = m_pSprings[i];
        if ((s.a == a && s.b == b) || (s.a == b && s.b == a))
            return false;
    }
    AddSpringFast(a, b);
    return true;
}

void ClothSimulator::Optimize()
{
    for (uint i = 0; i < m_iNumSprings;) {
        const Spring& s = m_pSprings[i];
        if (m_pWeights[s.a] == 0.0f && m_pWeights[s.b] == 0.0f)
            m_pSprings[i] = m_pSprings[--m_iNumSprings];
        else
            ++i;
    }
    if (m_iNumSprings < m_iSpringCapacity) {
        auto* trimmed = new Spring[std::max(m_iNumSprings, 1u)];
        std::copy(m_pSprings, m_pSprings + m_iNumSprings, trimmed);
        delete[] m_pSprings;
        m_pSprings = trimmed;
        m_iSpringCapacity = m_iNumSprings;
    }
    m_bOptimized = true;
}

void ClothSimulator::Update(float dt, float ax, float ay, float az, const ClothCollider* colliders, uint count,
                            AAB& bounds)
{
    if (!m_bOptimized)
        return;
    const float h = StepFor(dt);
    const __m128 t = _mm_set_ps(0.0f, h * h * az, h * h * ay, h * h * ax);
    const __m128 two = _mm_set1_ps(2.0f);
    std::swap(m_pCurrent, m_pPrevious);
    __m128 lo = _mm_set1_ps(CLOTH_BOUNDS), hi = _mm_set1_ps(-CLOTH_BOUNDS);
    for (uint i = 0; i < m_iNumPoints; ++i) {
        float* now = m_pCurrent + 4 * i;
        const __m128 was = _mm_load_ps(m_pPrevious + 4 * i);
        const __m128 next = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(two, was), _mm_load_ps(now)),
                                       _mm_mul_ps(_mm_set1_ps(m_pWeights[i]), t));
        _mm_store_ps(now, next);
        lo = _mm_min_ps(lo, next);
        hi = _mm_max_ps(hi, next);
    }
    alignas(16) float box[2][4];
    _mm_store_ps(box[0], lo);
    _mm_store_ps(box[1], hi);
    bounds = AAB(box[0][0], box[0][1], box[0][2], box[1][0], box[1][1], box[1][2]);
    for (int it = 0; it < CLOTH_ITERATIONS; ++it) {
        Collide(colliders, count);
        Relax();
    }
}

void ClothSimulator::Collide(const ClothCollider* colliders, uint count)
{
    for (uint c = 0; colliders && c < count; ++c) {
        const ClothCollider& s = colliders[c];
        for (uint i = 0; i < m_iNumPoints; ++i) {
            if (!(m_pWeights[i] > 0.0f))
                continue;
            float* p = Point(i);
            const float d[3] = {p[0] - s.centre[0], p[1] - s.centre[1], p[2] - s.centre[2]};
            const float lsq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            // A point at the very centre has no way out: it stays.
            if (!(lsq < s.radiusSq) || lsq == 0.0f)
                continue;
            const float l = std::sqrt(lsq);
            const float k = (s.radius - l) / l;
            for (int a = 0; a < 3; ++a)
                p[a] += d[a] * k;
        }
    }
}

void ClothSimulator::Relax()
{
    // Points are aligned four-float records with w 0: each spring moves
    // its two ends as whole vectors.
    for (uint i = 0; i < m_iNumSprings; ++i) {
        const Spring& s = m_pSprings[i];
        float* a = Point(s.a);
        float* b = Point(s.b);
        const float wa = m_pWeights[s.a], wb = m_pWeights[s.b];
        const __m128 va = _mm_load_ps(a), vb = _mm_load_ps(b);
        const __m128 d = _mm_sub_ps(vb, va);
        const __m128 sq = _mm_mul_ps(d, d);
        const __m128 lsq = _mm_add_ss(_mm_add_ss(sq, _mm_shuffle_ps(sq, sq, 1)), _mm_movehl_ps(sq, sq));
        const float l = _mm_cvtss_f32(_mm_sqrt_ss(lsq));
        const float sum = wa + wb;
        // Coincident points or two pinned ends: nothing to correct.
        if (l == 0.0f || !(sum > 0.0f))
            continue;
        const float f = (l - s.rest) / (l * sum) * m_fStiffness;
        _mm_store_ps(a, _mm_add_ps(va, _mm_mul_ps(_mm_set1_ps(wa * f), d)));
        _mm_store_ps(b, _mm_sub_ps(vb, _mm_mul_ps(_mm_set1_ps(wb * f), d)));
    }
}

void ClothSimulator::ApplyImpact(const uint triangle[3], const Vector3& origin, const Vector3& impulse)
{
    for (int i = 0; i < 3; ++i)
        if (triangle[i] >= m_iNumPoints)
            return;
    const Vector3 A = ClothPoint(Point(triangle[0]));
    const Vector3 B = ClothPoint(Point(triangle[1]));
    const Vector3 C = ClothPoint(Point(triangle[2]));
    const float length = impulse.Length();
    const Vector3 dir = length != 0.0f ? impulse * (1.0f / length) : impulse;
    float u = 0.0f, v = 0.0f;
    if (!IntersectionLineTriangle(origin, dir, A, B, C, &u, &v))
        return;
    const float share[3] = {u, v, 1.0f - u - v};
    for (int i = 0; i < 3; ++i) {
        float* p = Point(triangle[i]);
        const float k = m_pWeights[triangle[i]] * share[i];
        for (int a = 0; a < 3; ++a)
            p[a] += impulse[a] * k;
    }
}

} // namespace qlr
