// Texture-coordinate modifiers: the material's scale, shift and rotate
// functions of the two coordinate sets composed into two 2x4 matrices.
#include <cmath>

#include "materials/qlr_material.h"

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
    return parm->ref ? _GetScalar(parm->ref, parm->value) : parm->value;
}

bool Material::GetTCMatrix(Vector4* out) const
{
    if (m_iNumDeforms == 0 || !m_pDeforms)
        return false;
    _GetTCMatrix(out);
    return true;
}

void Material::_GetTCMatrix(Vector4* out) const
{
    TCMatrix sets[2];
    bool used[2] = {false, false};
    for (uint d = 0; d < m_iNumDeforms; ++d) {
        const CFunc& f = m_pDeforms[d];
        if (f.type < 6 || f.type > 13)
            continue;
        const int set = f.type >= 10 ? 1 : 0;
        const int op = f.type - (set ? 10 : 6); // 0 scale about the centre, 1 scale, 2 shift, 3 rotate
        TCMatrix F;
        switch (op) {
        case 0: {
            const float cu = DeformParm(f.parms[0]), cv = DeformParm(f.parms[1]);
            const float su = DeformParm(f.parms[2]), sv = DeformParm(f.parms[3]);
            F = TCMatrix{su, 0.0f, cu - su * cu, 0.0f, sv, cv - sv * cv};
            break;
        }
        case 1: F = TCMatrix{DeformParm(f.parms[2]), 0.0f, 0.0f, 0.0f, DeformParm(f.parms[3]), 0.0f}; break;
        case 2: F = TCMatrix{1.0f, 0.0f, DeformParm(f.parms[0]), 0.0f, 1.0f, DeformParm(f.parms[1])}; break;
        default: {
            const float a = DeformParm(f.parms[0]) * TC_PI / 180.0f;
            const float cu = DeformParm(f.parms[1]), cv = DeformParm(f.parms[2]);
            const float s = std::sin(a), c = std::cos(a);
            F = TCMatrix{c, -s, cu - c * cu + s * cv, s, c, cv - s * cu - c * cv};
            break;
        }
        }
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
}

} // namespace qlr
