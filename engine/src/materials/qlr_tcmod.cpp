// Texture-coordinate modifiers: the material's scale, shift and rotate
// functions of the two coordinate sets composed into two 2x4 matrices.
#include <cmath>

#include "materials/qlr_material.h"

namespace qlr {

namespace {

constexpr float TC_PI = 3.1415927f;

// Rows 0 and 1 of a 3x4 matrix whose row 2 is (0, 0, 1, 0); composed as 4x4
// matrices with last row (0, 0, 0, 1).
struct TCMatrix {
    float m[3][4];

    void Identity()
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                m[r][c] = r == c ? 1.0f : 0.0f;
    }
};

// out = a x b
void Multiply(const TCMatrix& a, const TCMatrix& b, TCMatrix& out)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            float v = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
            if (c == 3)
                v += a.m[r][3];
            out.m[r][c] = v;
        }
    }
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
    // Two buffers per set, used alternately.
    TCMatrix work[2][2];
    int current[2] = {-1, -1};
    for (uint d = 0; d < m_iNumDeforms; ++d) {
        const CFunc& f = m_pDeforms[d];
        if (f.type < 6 || f.type > 13)
            continue;
        const int set = f.type >= 10 ? 1 : 0;
        const float p0 = DeformParm(f.parms[0]);
        const float p1 = DeformParm(f.parms[1]);
        const float p2 = DeformParm(f.parms[2]);
        const float p3 = DeformParm(f.parms[3]);
        TCMatrix F;
        F.Identity();
        const int op = f.type - (set ? 10 : 6); // 0 scale about centre, 1 scale, 2 shift, 3 rotate
        switch (op) {
        case 0:
            F.m[0][0] = p2;
            F.m[0][3] = p0 - p2 * p0;
            F.m[1][1] = p3;
            F.m[1][3] = p1 - p3 * p1;
            break;
        case 1:
            F.m[0][0] = p2;
            F.m[1][1] = p3;
            break;
        case 2:
            F.m[0][3] = p0;
            F.m[1][3] = p1;
            break;
        default: {
            const float a = p0 * TC_PI / 180.0f;
            const float s = std::sin(a);
            const float c = std::cos(a);
            F.m[0][0] = c;
            F.m[0][1] = -s;
            F.m[0][3] = p1 - c * p1 + s * p2;
            F.m[1][0] = s;
            F.m[1][1] = c;
            F.m[1][3] = p2 - s * p1 - c * p2;
            break;
        }
        }
        if (current[set] < 0) {
            work[set][0] = F;
            current[set] = 0;
        } else {
            const int next = current[set] ^ 1;
            Multiply(work[set][current[set]], F, work[set][next]);
            current[set] = next;
        }
    }
    for (int set = 0; set < 2; ++set) {
        Vector4* rows = out + set * 2;
        if (current[set] < 0) {
            rows[0] = Vector4(1.0f, 0.0f, 0.0f, 0.0f);
            rows[1] = Vector4(0.0f, 1.0f, 0.0f, 0.0f);
            continue;
        }
        const TCMatrix& m = work[set][current[set]];
        rows[0] = Vector4(m.m[0][0], m.m[0][1], m.m[0][2], m.m[0][3]);
        rows[1] = Vector4(m.m[1][0], m.m[1][1], m.m[1][2], m.m[1][3]);
    }
}

} // namespace qlr
