// Stand-in: a loaded layout, one widget per line ("type name"), the first
// the root and the others its children.
#pragma once

#include <vector>

#include "common/qlr_strings.h"

namespace qlr {

struct WidgetLayout {
    QLR_MEMORY_OPERATORS
    struct Entry {
        uint type;
        String name;
    };
    std::vector<Entry> entries;
};

} // namespace qlr
