// Stand-in: a widget that shows a world through one of its cameras.
#pragma once

#include "standins/qlr_standinwidget.h"

namespace qlr {

class BaseWorld;

class QLR_API RenderTargetWidget : public StandInWidget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_RENDERTARGET;
    explicit RenderTargetWidget(StandInWidgetHost* manager = nullptr) : StandInWidget(WIDGET_TYPE, manager) {}
    BaseWorld* m_pWorld = nullptr;
    int m_iCamera = 0;
    uint m_iState = 0xFFFFFFFFu;
};

} // namespace qlr
