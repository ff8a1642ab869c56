#include "math/qlr_matrixfromangles.h"

#include <cmath>

namespace qlr {

Matrix34& MatrixFromAngles(Matrix34& out, float a, float b, float c, float s)
{
    const float toRadians = 3.1415927f / 180.0f;
    const float ra = a * toRadians, rb = b * toRadians, rc = c * toRadians;
    const float ca = std::cos(ra), sa = std::sin(ra);
    const float cb = std::cos(rb), sb = std::sin(rb);
    const float cc = std::cos(rc), sc = std::sin(rc);
    const float rows[3][3] = {
        {cb * cc, cb * sc, -sb},
        {cc * sa * sb - sc * ca, cc * ca + sc * sa * sb, cb * sa},
        {cc * ca * sb + sc * sa, sc * ca * sb - sa * cc, ca * cb},
    };
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            out.m[r][k] = rows[r][k] * s;
    return out;
}

} // namespace qlr
