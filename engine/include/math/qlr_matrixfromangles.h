// A rotation from three angles in degrees, scaled: with a, b and c the
// rows are (cos b cos c, cos b sin c, -sin b),
// (cos c sin a sin b - sin c cos a, cos c cos a + sin c sin a sin b, cos b sin a) and
// (cos c cos a sin b + sin c sin a, sin c cos a sin b - sin a cos c, cos a cos b),
// each times s. With (0, zenith angle, azimuth) the third row is the
// direction of that azimuth and zenith angle (z up). The fourth column of
// each row is left as it was.
#pragma once
#include "math/qlr_matrix.h"

namespace qlr {

QLR_API Matrix34& MatrixFromAngles(Matrix34& out, float a, float b, float c, float s);

} // namespace qlr
