// Where a caption sits inside its control, as the scripts' "ALIGN_"
// constants give it.
#pragma once
#include "qlr_api.h"

namespace qlr {

enum Alignment : uint {
    ALIGN_CENTER = 0,
    ALIGN_LEFT = 1,
    ALIGN_RIGHT = 2,
    ALIGN_TOP = 3,
    ALIGN_BOTTOM = 4,
};

} // namespace qlr
