#include "standins/qlr_rangewidget.h"

#include <algorithm>
#include <cmath>

namespace qlr {

void RangeWidget::SetCurrent(float value)
{
    if (std::isnan(value))
        return;
    m_fCurrent = std::min(std::max(value, m_fMin), m_fMax);
}

} // namespace qlr
