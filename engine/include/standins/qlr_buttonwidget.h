// Stand-in: a button with its text offset and state.
#pragma once

#include "standins/qlr_standinwidget.h"

namespace qlr {

class QLR_API ButtonWidget : public StandInWidget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_BUTTON;
    explicit ButtonWidget(StandInWidgetHost* manager = nullptr) : StandInWidget(WIDGET_TYPE, manager) {}
    void SetTextOffset(float x, float y)
    {
        m_fOffsetX = x;
        m_fOffsetY = y;
    }
    void SetState(int state) { m_iState = state; }
    int GetState() const { return m_iState; }
    float m_fOffsetX = 0.0f, m_fOffsetY = 0.0f;
    int m_iState = 0;
};

} // namespace qlr
