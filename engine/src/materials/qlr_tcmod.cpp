// Texture-coordinate modifiers: the material's scale, shift and rotate
// functions of the two coordinate sets composed into two 2x4 matrices.
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "materials/qlr_material.h"
#include "script/qlr_scriptvariable.h"

namespace qlr {

namespace {

constexpr float TC_PI = 3.1415927f;

// Rows 0 and 1 of a texture matrix: the third row is always (0, 0, 1, 0)
// and the third column of the first two rows stays 0, so a modifier is a
// 2x2 part and a translation, and M x F (both taken as 4x4 matrices with
// the last row (0, 0, 0, 1)) reduces to six products and sums per row pair.
struct TCMatrix {
    float a, b, tu; // row 0: (a, b, 0, tu)
    float c, d, tv; // row 1: (c, d, 0, tv)
};

inline TCMatrix Multiply(const TCMatrix& m, const TCMatrix& f)
{
    return TCMatrix{m.a * f.a + m.b * f.c, m.a * f.b + m.b * f.d, m.a * f.tu + m.b * f.tv + m.tu,
                    m.c * f.a + m.d * f.c, m.c * f.b + m.d * f.d, m.c * f.tu + m.d * f.tv + m.tv};
}

} // namespace

float Material::DeformParm(const FuncParm* parm) const
{
    if (!parm)
        return 0.0f;
    if (!parm->ref)
        return parm->value;
    // A global variable's value is read in place, as _GetScalar would.
    return parm->ref->memberIndex < 0 ? parm->ref->value.f : _GetScalar(parm->ref, parm->value);
}

namespace {

// The matrix of one modifier (op 0 scale about the centre, 1 scale, 2 shift,
// 3 rotate) from its parameter values.
TCMatrix Modifier(int op, const float (&p)[4])
{
    switch (op) {
    case 0:
        return TCMatrix{p[2], 0.0f, p[0] - p[2] * p[0], 0.0f, p[3], p[1] - p[3] * p[1]};
    case 1:
        return TCMatrix{p[2], 0.0f, 0.0f, 0.0f, p[3], 0.0f};
    case 2:
        return TCMatrix{1.0f, 0.0f, p[0], 0.0f, 1.0f, p[1]};
    default: {
        const float a = p[0] * TC_PI / 180.0f;
        const float cu = p[1], cv = p[2];
        const float s = std::sin(a), c = std::cos(a);
        return TCMatrix{c, -s, cu - c * cu + s * cv, s, c, cv - s * cu - c * cv};
    }
    }
}

bool IsTCModifier(int type)
{
    return type >= 6 && type <= 13;
}

} // namespace

void Material::FixTCRows(CFunc& f)
{
    f.fixedRows = false;
    if (!IsTCModifier(f.type))
        return;
    float p[4];
    for (int i = 0; i < 4; ++i) {
        if (f.parms[i] && f.parms[i]->ref)
            return;
        p[i] = f.parms[i] ? f.parms[i]->value : 0.0f;
    }
    const TCMatrix m = Modifier(f.type - (f.type >= 10 ? 10 : 6), p);
    const float rows[8] = {m.a, m.b, m.tu, 0.0f, m.c, m.d, m.tv, 0.0f};
    std::memcpy(f.rows, rows, sizeof rows);
    f.fixedRows = true;
}

namespace {

#if defined(__SSE2__)
// A set's matrix as two rows in registers: (a, b, tu, 0) and (c, d, tv, 0).
struct TCRows {
    __m128 r0, r1;
};

inline TCRows RowsOf(const TCMatrix& m)
{
    return TCRows{_mm_setr_ps(m.a, m.b, m.tu, 0.0f), _mm_setr_ps(m.c, m.d, m.tv, 0.0f)};
}

// M x F with every lane summed as Multiply sums it: a row of M weighs F's
// rows by its a and b (c and d), and its translation joins in its own lane;
// the other lanes take -0, which leaves every value as it is.
inline TCRows Multiply(const TCRows& m, const TCRows& f)
{
    const __m128 translation = _mm_castsi128_ps(_mm_setr_epi32(0, 0, -1, 0));
    const __m128 negativeZero =
        _mm_castsi128_ps(_mm_setr_epi32(static_cast<int>(0x80000000u), static_cast<int>(0x80000000u), 0,
                                        static_cast<int>(0x80000000u)));
    auto row = [&](__m128 r) {
        const __m128 x = _mm_shuffle_ps(r, r, _MM_SHUFFLE(0, 0, 0, 0));
        const __m128 y = _mm_shuffle_ps(r, r, _MM_SHUFFLE(1, 1, 1, 1));
        const __m128 t = _mm_or_ps(_mm_and_ps(r, translation), negativeZero);
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, f.r0), _mm_mul_ps(y, f.r1)), t);
    };
    return TCRows{row(m.r0), row(m.r1)};
}

// (a, b, 0, tu) from (a, b, tu, ...).
inline void StoreRow(Vector4& out, __m128 r)
{
    const __m128 t = _mm_shuffle_ps(r, _mm_setzero_ps(), _MM_SHUFFLE(0, 0, 2, 2)); // tu tu 0 0
    _mm_storeu_ps(&out.x, _mm_shuffle_ps(r, t, _MM_SHUFFLE(0, 2, 1, 0)));
}
#endif

} // namespace

void Material::_GetTCMatrix(Vector4* out) const
{
    bool used[2] = {false, false};
#if defined(__SSE2__)
    // The two sets' products stay in registers (a set picked by index
    // would go through memory on every step).
    TCRows first, second;
    for (const CFunc *f = m_pDeforms, *end = f + m_iNumDeforms; f != end; ++f) {
        if (!IsTCModifier(f->type))
            continue;
        TCRows F;
        const int op = f->type - (f->type >= 10 ? 10 : 6);
        if (f->fixedRows) {
            F = TCRows{_mm_loadu_ps(f->rows), _mm_loadu_ps(f->rows + 4)};
        } else {
            // Only the parameters the modifier reads: a shift its first
            // two, a plain scale its last two.
            float p[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int i = op == 1 ? 2 : 0, n = op == 2 ? 2 : op == 3 ? 3 : 4; i < n; ++i)
                p[i] = DeformParm(f->parms[i]);
            F = RowsOf(Modifier(op, p));
        }
        if (f->type >= 10) {
            second = used[1] ? Multiply(second, F) : F;
            used[1] = true;
        } else {
            first = used[0] ? Multiply(first, F) : F;
            used[0] = true;
        }
    }
    for (int set = 0; set < 2; ++set) {
        Vector4* rows = out + set * 2;
        if (!used[set]) {
            rows[0] = Vector4(1.0f, 0.0f, 0.0f, 0.0f);
            rows[1] = Vector4(0.0f, 1.0f, 0.0f, 0.0f);
            continue;
        }
        const TCRows& m = set ? second : first;
        StoreRow(rows[0], m.r0);
        StoreRow(rows[1], m.r1);
    }
#else
    TCMatrix sets[2];
    for (const CFunc *f = m_pDeforms, *end = f + m_iNumDeforms; f != end; ++f) {
        if (!IsTCModifier(f->type))
            continue;
        TCMatrix F;
        if (f->fixedRows) {
            F = TCMatrix{f->rows[0], f->rows[1], f->rows[2], f->rows[4], f->rows[5], f->rows[6]};
        } else {
            const float p[4] = {DeformParm(f->parms[0]), DeformParm(f->parms[1]), DeformParm(f->parms[2]),
                                DeformParm(f->parms[3])};
            F = Modifier(f->type - (f->type >= 10 ? 10 : 6), p);
        }
        const int set = f->type >= 10 ? 1 : 0;
        sets[set] = used[set] ? Multiply(sets[set], F) : F;
        used[set] = true;
    }
    for (int set = 0; set < 2; ++set) {
        Vector4* rows = out + set * 2;
        if (!used[set]) {
            rows[0] = Vector4(1.0f, 0.0f, 0.0f, 0.0f);
            rows[1] = Vector4(0.0f, 1.0f, 0.0f, 0.0f);
            continue;
        }
        const TCMatrix& m = sets[set];
        rows[0] = Vector4(m.a, m.b, 0.0f, m.tu);
        rows[1] = Vector4(m.c, m.d, 0.0f, m.tv);
    }
#endif
}

} // namespace qlr
