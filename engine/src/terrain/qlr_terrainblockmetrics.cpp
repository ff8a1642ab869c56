// One pass over a block's rows of heights, eight heights a vector: the
// extremes and the steps of every row against its right neighbours and the
// row below, and the level-1 cells (2 x 2 quads) of each pair of rows. The
// coarser levels are those of the grid of every second height (a level-1
// cell of that grid is a level-2 cell of the block, and so on), which the
// first pass keeps on the way.
#include "terrain/qlr_terrainblockmetrics.h"

#include <algorithm>

#include <emmintrin.h>

namespace qlr {

namespace {

constexpr int kSide = 33;
// The coarser grids: every second height of the block (17 x 17), of that
// grid (9 x 9), and so on down to 3 x 3.
constexpr int kCoarseSide = 17;

inline uint16_t Distance(uint16_t a, uint16_t b)
{
    return static_cast<uint16_t>(a > b ? a - b : b - a);
}

// Unsigned 16-bit order through the signed instructions: each number with
// its top bit flipped.
inline __m128i Biased(__m128i v)
{
    return _mm_xor_si128(v, _mm_set1_epi16(static_cast<short>(0x8000)));
}

inline __m128i AbsoluteDifference(__m128i a, __m128i b)
{
    return _mm_or_si128(_mm_subs_epu16(a, b), _mm_subs_epu16(b, a));
}

inline int32_t LaneSum(__m128i v)
{
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(v);
}

inline uint16_t LaneMin(__m128i biased)
{
    biased = _mm_min_epi16(biased, _mm_shuffle_epi32(biased, _MM_SHUFFLE(1, 0, 3, 2)));
    biased = _mm_min_epi16(biased, _mm_shuffle_epi32(biased, _MM_SHUFFLE(2, 3, 0, 1)));
    biased = _mm_min_epi16(biased, _mm_srli_epi32(biased, 16));
    return static_cast<uint16_t>(_mm_cvtsi128_si32(biased) ^ 0x8000);
}

inline uint16_t LaneMax(__m128i biased)
{
    biased = _mm_max_epi16(biased, _mm_shuffle_epi32(biased, _MM_SHUFFLE(1, 0, 3, 2)));
    biased = _mm_max_epi16(biased, _mm_shuffle_epi32(biased, _MM_SHUFFLE(2, 3, 0, 1)));
    biased = _mm_max_epi16(biased, _mm_srli_epi32(biased, 16));
    return static_cast<uint16_t>(_mm_cvtsi128_si32(biased) ^ 0x8000);
}

// The level-1 cells of a grid of side 2n + 1 (rows side numbers apart):
// each cell's centre against the integer average of its four corners. The
// grid of its even rows and columns (side n + 1) goes to even.
void CoarseLevel(const int32_t* grid, int side, int32_t& bumps, int32_t& dips, int32_t* even)
{
    const int n = side / 2;
    int32_t up = 0, down = 0;
    for (int cy = 0; cy < n; ++cy) {
        const int32_t* b = grid + 2 * cy * side;
        const int32_t* m = b + side;
        const int32_t* t = m + side;
        for (int cx = 0; cx < n; ++cx) {
            const int32_t average = (b[2 * cx] + b[2 * cx + 2] + t[2 * cx] + t[2 * cx + 2]) >> 2;
            const int32_t d = m[2 * cx + 1] - average;
            up += d > 0 ? d : 0;
            down += d < 0 ? -d : 0;
        }
    }
    bumps = up;
    dips = down;
    if (even)
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i)
                even[j * (n + 1) + i] = grid[2 * j * side + 2 * i];
}

} // namespace

void TerrainBlockMetrics::Measure(const uint16_t* heights, size_t stride)
{
    // Columns 0 ... 31 of a row are four vectors, columns 1 ... 32 four more;
    // column 32 alone is also kept apart for the extremes and the steps down
    // the last column.
    const __m128i low16 = _mm_set1_epi32(0xFFFF);
    __m128i lo = Biased(_mm_set1_epi16(static_cast<short>(heights[0])));
    __m128i hi = lo;
    __m128i steps = Biased(_mm_setzero_si128());
    uint16_t loLast = heights[kSide - 1], hiLast = loLast, stepLast = 0;
    __m128i above[4] = {};
    // The level-1 cells: the corner pair sums (left + right corner) of the
    // cells' lower row, and their centres.
    __m128i lower[4] = {}, centres[4] = {};
    __m128i up = _mm_setzero_si128(), down = _mm_setzero_si128();
    alignas(16) int32_t coarse[kCoarseSide * kCoarseSide + 3];
    for (int y = 0; y < kSide; ++y) {
        const uint16_t* row = heights + static_cast<size_t>(y) * stride;
        __m128i a[4], c[4];
        for (int i = 0; i < 4; ++i) {
            a[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 8 * i));
            c[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 8 * i + 1));
            const __m128i biased = Biased(a[i]);
            lo = _mm_min_epi16(lo, biased);
            hi = _mm_max_epi16(hi, biased);
            steps = _mm_max_epi16(steps, Biased(AbsoluteDifference(a[i], c[i])));
            if (y)
                steps = _mm_max_epi16(steps, Biased(AbsoluteDifference(a[i], above[i])));
            above[i] = a[i];
        }
        const uint16_t last = row[kSide - 1];
        loLast = std::min(loLast, last);
        hiLast = std::max(hiLast, last);
        if (y)
            stepLast = std::max(stepLast, Distance(last, (row - stride)[kSide - 1]));
        if (y & 1) {
            // Odd columns: the centres of the cells between this row's
            // neighbours.
            for (int i = 0; i < 4; ++i)
                centres[i] = _mm_srli_epi32(a[i], 16);
            continue;
        }
        // Even columns: the corners, left (2j) and right (2j + 2).
        int32_t* even = coarse + (y / 2) * kCoarseSide;
        for (int i = 0; i < 4; ++i) {
            const __m128i left = _mm_and_si128(a[i], low16);
            const __m128i pair = _mm_add_epi32(left, _mm_srli_epi32(c[i], 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(even + 4 * i), left);
            if (y) {
                const __m128i average = _mm_srli_epi32(_mm_add_epi32(lower[i], pair), 2);
                const __m128i d = _mm_sub_epi32(centres[i], average);
                const __m128i bump = _mm_cmpgt_epi32(d, _mm_setzero_si128());
                up = _mm_add_epi32(up, _mm_and_si128(bump, d));
                down = _mm_sub_epi32(down, _mm_andnot_si128(bump, d));
            }
            lower[i] = pair;
        }
        even[kCoarseSide - 1] = last;
    }
    low = std::min(LaneMin(lo), loLast);
    high = std::max(LaneMax(hi), hiLast);
    step = std::max(static_cast<uint16_t>(LaneMax(steps)), stepLast);
    centre = heights[static_cast<size_t>(kSide / 2) * stride + kSide / 2];
    bumps[0] = dips[0] = 0;
    bumps[1] = LaneSum(up);
    dips[1] = LaneSum(down);
    // Levels 2 ... 5 from the grids of every second height.
    int32_t grid9[9 * 9], grid5[5 * 5], grid3[3 * 3];
    CoarseLevel(coarse, 17, bumps[2], dips[2], grid9);
    CoarseLevel(grid9, 9, bumps[3], dips[3], grid5);
    CoarseLevel(grid5, 5, bumps[4], dips[4], grid3);
    CoarseLevel(grid3, 3, bumps[5], dips[5], nullptr);
}

} // namespace qlr
