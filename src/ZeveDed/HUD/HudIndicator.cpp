#include "ZeveDed/HUD/HudIndicator.h"

#include <algorithm>

#include "widgets/qlr_framewidget.h"
#include "widgets/qlr_imagewidget.h"

HudIndicator::HudIndicator(qlr::FrameWidget* frame, qlr::ImageWidget* image, bool vertical, bool instant)
    : m_frame(frame), m_image(image), m_vertical(vertical), m_instant(instant)
{
}

void HudIndicator::Snap(float value)
{
    m_target = m_current = value;
    Place();
}

void HudIndicator::Update(float timeSlice)
{
    if (m_current == m_target)
        return;
    if (m_instant) {
        m_current = m_target;
    } else {
        const float next = m_current + (m_target - m_current) * timeSlice;
        m_current = std::clamp(next, std::min(m_current, m_target), std::max(m_current, m_target));
    }
    Place();
}

void HudIndicator::Place()
{
    const qlr::Vector2 size = m_frame->GetSize();
    qlr::Vector2 pos = m_image->GetPos();
    if (m_vertical)
        pos.y = size.y * m_current;
    else
        pos.x = size.x * m_current;
    m_image->SetPos(pos, true);
}
