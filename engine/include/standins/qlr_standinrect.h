// A widget rectangle as the widget natives pass it: x, y, width, height.
#pragma once

namespace qlr {

struct StandInRect {
    int x, y, width, height;
};

} // namespace qlr
