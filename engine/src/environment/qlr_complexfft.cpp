#include "environment/qlr_complexfft.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include <immintrin.h>

namespace qlr {

namespace {

// What a transform of one length and direction needs besides the values:
// the exchanges of the bit reversal, and the twiddle factors of every
// stage, made by the half-angle recurrence once so that every transform of
// that length multiplies by the very same doubles. A stage of l1
// butterflies per group keeps l1 factors, each as (u1, u1, -u2, u2): the
// complex product t = u * v is then u1 * (re, im) + (-u2, u2) * (im, re),
// which rounds exactly as u1 * re - u2 * im and u1 * im + u2 * re.
struct FFTPlan {
    std::vector<std::pair<int, int>> exchanges;
    std::vector<double> twiddles; // 4 doubles for each of the n - 1 factors
    // The factors of the stages from the third on for two butterflies at a
    // time: (u1, u1) of factors k and k + 1, then their (-u2, u2).
    std::vector<double> pairedTwiddles;
};

void BuildPlan(FFTPlan& plan, int n, int stages, int inverse)
{
    int j = 0;
    for (int i = 0; i < n - 1; ++i) {
        if (i < j)
            plan.exchanges.emplace_back(i, j);
        int k = n / 2;
        while (k <= j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }
    plan.twiddles.reserve(static_cast<size_t>(n - 1) * 4);
    double c1 = -1.0, c2 = 0.0;
    int l1 = 1;
    for (int stage = 0; stage < stages; ++stage, l1 <<= 1) {
        double u1 = 1.0, u2 = 0.0;
        for (int k = 0; k < l1; ++k) {
            plan.twiddles.insert(plan.twiddles.end(), {u1, u1, -u2, u2});
            const double z = u1 * c1 - u2 * c2;
            u2 = u1 * c2 + u2 * c1;
            u1 = z;
        }
        c2 = std::sqrt((1.0 - c1) / 2.0);
        if (inverse == 0)
            c2 = -c2;
        c1 = std::sqrt((1.0 + c1) / 2.0);
    }
    const double* u = plan.twiddles.data() + (stages >= 2 ? 4 * 3 : 0);
    for (int stage = 2, l1 = 4; stage < stages; ++stage, l1 <<= 1)
        for (int k = 0; k < l1; k += 2, u += 8)
            plan.pairedTwiddles.insert(plan.pairedTwiddles.end(), {u[0], u[1], u[4], u[5], u[2], u[3], u[6], u[7]});
}

// Plans up to this many stages are kept, per thread, for the lengths and
// directions used; longer transforms build theirs for the call.
constexpr int kKeptStages = 14;

const FFTPlan& GetPlan(int n, int stages, int inverse, std::unique_ptr<FFTPlan>& scratch)
{
    if (stages > kKeptStages) {
        scratch = std::make_unique<FFTPlan>();
        BuildPlan(*scratch, n, stages, inverse);
        return *scratch;
    }
    thread_local std::unique_ptr<FFTPlan> kept[kKeptStages + 1][2];
    std::unique_ptr<FFTPlan>& plan = kept[stages][inverse == 0 ? 0 : 1];
    if (!plan) {
        plan = std::make_unique<FFTPlan>();
        BuildPlan(*plan, n, stages, inverse);
    }
    return *plan;
}

// One butterfly in doubles: t = u * lower, lower = upper - t, upper =
// upper + t, each result rounded to single precision.
inline void Butterfly(float* upper, float* lower, const double* u)
{
    const __m128d l = _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(lower))));
    const __m128d h = _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(upper))));
    const __m128d t = _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(u), l),
                                 _mm_mul_pd(_mm_loadu_pd(u + 2), _mm_shuffle_pd(l, l, 1)));
    _mm_store_sd(reinterpret_cast<double*>(lower), _mm_castps_pd(_mm_cvtpd_ps(_mm_sub_pd(h, t))));
    _mm_store_sd(reinterpret_cast<double*>(upper), _mm_castps_pd(_mm_cvtpd_ps(_mm_add_pd(h, t))));
}

// Every stage in turn; within a stage each element takes part in exactly
// one butterfly, so the groups may be walked in any order.
void Stages(float* v, int n, int stages, const double* twiddles)
{
    for (int stage = 0, l1 = 1; stage < stages; ++stage, l1 <<= 1) {
        const int l2 = l1 << 1;
        for (int group = 0; group < n; group += l2)
            for (int k = 0; k < l1; ++k)
                Butterfly(v + 2 * (group + k), v + 2 * (group + k + l1), twiddles + 4 * k);
        twiddles += 4 * l1;
    }
}

// The same with two butterflies at a time in 256-bit lanes (no fused
// multiply-add: the products round before the sums, as in the narrow form).
// The first two stages run together on each group of four values, which
// stay in registers between them, rounded to single precision and back as
// a store and load would.
__attribute__((target("avx"))) inline __m256d WideRound(__m256d x)
{
    return _mm256_cvtps_pd(_mm256_cvtpd_ps(x));
}

__attribute__((target("avx"))) inline __m256d WideProduct(__m256d u1, __m256d u2, __m256d l)
{
    return _mm256_add_pd(_mm256_mul_pd(u1, l), _mm256_mul_pd(u2, _mm256_permute_pd(l, 5)));
}

__attribute__((target("avx"))) void StagesWide(float* v, int n, int stages, const double* twiddles,
                                               const double* paired)
{
    if (stages < 2) {
        Stages(v, n, stages, twiddles);
        return;
    }
    {
        // Stage one's factor for both of its butterflies in a group, then
        // stage two's two factors.
        const __m256d a1 = _mm256_set_m128d(_mm_loadu_pd(twiddles), _mm_loadu_pd(twiddles));
        const __m256d a2 = _mm256_set_m128d(_mm_loadu_pd(twiddles + 2), _mm_loadu_pd(twiddles + 2));
        const __m256d b1 = _mm256_set_m128d(_mm_loadu_pd(twiddles + 8), _mm_loadu_pd(twiddles + 4));
        const __m256d b2 = _mm256_set_m128d(_mm_loadu_pd(twiddles + 10), _mm_loadu_pd(twiddles + 6));
        for (int group = 0; group < n; group += 4) {
            float* g = v + 2 * group;
            const __m256d x01 = _mm256_cvtps_pd(_mm_loadu_ps(g));
            const __m256d x23 = _mm256_cvtps_pd(_mm_loadu_ps(g + 4));
            // Stage one: (0, 1) and (2, 3).
            const __m256d h = _mm256_permute2f128_pd(x01, x23, 0x20); // 0, 2
            const __m256d l = _mm256_permute2f128_pd(x01, x23, 0x31); // 1, 3
            const __m256d t = WideProduct(a1, a2, l);
            const __m256d y02 = WideRound(_mm256_add_pd(h, t));
            const __m256d y13 = WideRound(_mm256_sub_pd(h, t));
            // Stage two: (0, 2) and (1, 3).
            const __m256d h2 = _mm256_permute2f128_pd(y02, y13, 0x20); // 0, 1
            const __m256d l2 = _mm256_permute2f128_pd(y02, y13, 0x31); // 2, 3
            const __m256d t2 = WideProduct(b1, b2, l2);
            _mm_storeu_ps(g, _mm256_cvtpd_ps(_mm256_add_pd(h2, t2)));
            _mm_storeu_ps(g + 4, _mm256_cvtpd_ps(_mm256_sub_pd(h2, t2)));
        }
    }
    for (int stage = 2, l1 = 4; stage < stages; ++stage, l1 <<= 1) {
        const int l2 = l1 << 1;
        for (int group = 0; group < n; group += l2) {
            float* upper = v + 2 * group;
            float* lower = upper + 2 * l1;
            for (int k = 0; k < l1; k += 2) {
                const double* u = paired + 4 * k;
                const __m256d u1 = _mm256_loadu_pd(u);
                const __m256d u2 = _mm256_loadu_pd(u + 4);
                const __m256d l = _mm256_cvtps_pd(_mm_loadu_ps(lower + 2 * k));
                const __m256d h = _mm256_cvtps_pd(_mm_loadu_ps(upper + 2 * k));
                const __m256d t = WideProduct(u1, u2, l);
                _mm_storeu_ps(lower + 2 * k, _mm256_cvtpd_ps(_mm256_sub_pd(h, t)));
                _mm_storeu_ps(upper + 2 * k, _mm256_cvtpd_ps(_mm256_add_pd(h, t)));
            }
        }
        paired += 4 * l1;
    }
}

bool HasWideLanes()
{
    static const bool wide = __builtin_cpu_supports("avx");
    return wide;
}

} // namespace

void ComplexFFT(std::complex<float>* values, int n, int inverse)
{
    if (!values || n < 2 || (n & (n - 1)))
        return;
    int stages = 0;
    for (int k = n; k > 1; k >>= 1)
        ++stages;
    std::unique_ptr<FFTPlan> scratch;
    const FFTPlan& plan = GetPlan(n, stages, inverse, scratch);
    for (const auto& [i, j] : plan.exchanges)
        std::swap(values[i], values[j]);
    // std::complex<float> is two floats, real part first.
    float* v = reinterpret_cast<float*>(values);
    if (HasWideLanes())
        StagesWide(v, n, stages, plan.twiddles.data(), plan.pairedTwiddles.data());
    else
        Stages(v, n, stages, plan.twiddles.data());
    if (inverse == 0)
        for (int i = 0; i < n; ++i)
            values[i] = {float(values[i].real() / double(n)), float(values[i].imag() / double(n))};
}

} // namespace qlr
