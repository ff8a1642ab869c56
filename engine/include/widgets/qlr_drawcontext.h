// What the drawing pass hands each widget's Render: the clip rectangle in
// pixels, the flags gathered down the tree, the colour (0xAARRGGBB, alpha
// already combined where alpha is inherited) and the 3 x 4 transform whose
// rows go to the widget vertex shader. The records the drawing primitives
// take sit beside it: a textured rectangle and one point of a thick line.
#pragma once
#include "math/qlr_rect2d.h"
#include "qlr_api.h"

namespace qlr {

// Three rows of four floats, the fourth column the translation.
using WidgetTransform = float[3][4];

struct DrawContext {
    Rect2D clip;
    uint flags = 0;
    uint colour = 0xFFFFFFFFu;
    const WidgetTransform* transform = nullptr;
};

// An axis-aligned textured rectangle: corners in pixels and the texture
// coordinates of the two corners.
struct ImageQuad {
    float x0, y0, x1, y1;
    float ua, va, ub, vb;
    uint colour;
};

// One point of a thick line: the full thickness there and its colour.
struct LineVertex {
    float x, y;
    float width;
    uint colour;
};

// How a widget's texture mixes with what lies below it.
enum RenderMode : uint {
    RENDERMODE_OPAQUE = 0,
    RENDERMODE_BLEND = 1,
    RENDERMODE_ADDITIVE = 2,
};

} // namespace qlr
