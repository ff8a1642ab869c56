// Stand-in: a font of the widget manager, by name and size.
#pragma once

#include "common/qlr_strings.h"

namespace qlr {

struct WidgetFont {
    QLR_MEMORY_OPERATORS
    String name;
    float size = 0.0f;
};

} // namespace qlr
