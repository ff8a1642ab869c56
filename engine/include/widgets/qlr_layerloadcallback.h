// What a caller of the layout loader may learn while a layout loads and its
// widgets are built.
#pragma once
#include "common/qlr_memory.h"

namespace qlr {

class Widget;
class WidgetSource;

class QLR_API LayerLoadCallback {
public:
    enum : int {
        ERROR_NO_CLASS = 1, // the name is the class's
        ERROR_NO_PROPERTY = 2, // the name is the property's
    };
    virtual ~LayerLoadCallback() = default;
    virtual void OnLoadError(int code, const char* name) = 0;
    // The widget is null while loading; building calls it again with the
    // widget made for the source.
    virtual void OnSourceLoaded(WidgetSource* source, Widget* widget) = 0;
    // The name is null when the element has none.
    virtual void OnImageSet(const char* name) = 0;
};

} // namespace qlr
