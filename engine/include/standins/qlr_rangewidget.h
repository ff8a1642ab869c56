// Stand-in: a value between a minimum and a maximum (sliders and simple
// progress bars); the current value stays within them.
#pragma once

#include "standins/qlr_standinwidget.h"

namespace qlr {

class QLR_API RangeWidget : public StandInWidget {
public:
    RangeWidget(uint type, StandInWidgetHost* manager) : StandInWidget(type, manager) {}
    float GetMin() const { return m_fMin; }
    float GetMax() const { return m_fMax; }
    float GetCurrent() const { return m_fCurrent; }
    void SetCurrent(float value);
    float m_fMin = 0.0f, m_fMax = 100.0f, m_fCurrent = 0.0f;
};

} // namespace qlr
