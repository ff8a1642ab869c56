// Stand-in: the data a widget shares with the widget library's other
// threads, guarded by its lock; counts how often the lock was taken.
#pragma once

#include <mutex>

#include "common/qlr_memory.h"

namespace qlr {

struct WidgetSharedData {
    QLR_MEMORY_OPERATORS
    std::mutex lock;
    uint locks = 0;
};

} // namespace qlr
