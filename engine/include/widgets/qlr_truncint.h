// A number cut toward zero as an int, held inside the int range; no number
// (NaN) gives 0. Pixel positions, controller values and colour channels of
// the widgets are cut this way.
#pragma once

namespace qlr {

inline int TruncToInt(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

} // namespace qlr
