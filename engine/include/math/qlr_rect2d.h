// A rectangle of floats: the corner x, y and the extent width, height.
#pragma once

namespace qlr {

struct Rect2D {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

} // namespace qlr
