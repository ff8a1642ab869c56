// A plain container: it draws nothing of its own and groups its children as
// a window does.
#pragma once
#include "widgets/qlr_widget.h"

namespace qlr {

class QLR_API FrameWidget : public Widget {
    QLR_TYPE_INFO(FrameWidget, Widget, WIDGETTYPE_FRAMEWIDGET)
public:
    static constexpr uint CLASS_TYPE_ID = 3009;

    uint GetClassTypeID() const override { return CLASS_TYPE_ID; }
    bool IsWindowClass() const override { return true; }
};

} // namespace qlr
