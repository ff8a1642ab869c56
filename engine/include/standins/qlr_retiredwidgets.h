// Stand-in: the memory of the widgets that went (StandInWidget::DestroyWithChildren
// keeps it), by the type id they were made with and their class, taken
// again for the next widget of the same that the widget manager makes. It is
// given back when the process ends.
#pragma once

#include <new>
#include <typeinfo>

#include "common/qlr_strings.h"

namespace qlr {

class StandInWidget;

class QLR_API RetiredWidgets {
public:
    // Keeps the memory of a widget that went.
    static void Keep(StandInWidget* widget);
    // A new widget of kind T and that type id, in the memory of a retired
    // one of the same when there is one.
    template <class T, class... A> static StandInWidget* Make(uint type, A... args)
    {
        if (void* memory = Take(type, typeid(T)))
            return ::new (memory) T(args...);
        return new T(args...);
    }

private:
    // The memory of a retired widget of that type id and class, its object
    // ended; null when there is none.
    static void* Take(uint type, const std::type_info& kind);
};

} // namespace qlr
