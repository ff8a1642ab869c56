#include "ZeveDed/HUD/HudBlink.h"

#include <algorithm>

#include "ZeveDed/HUD/HudFrame.h"

void HudBlink::Step(float timeSlice)
{
    m_level = std::clamp(m_level + (m_rising ? timeSlice : -timeSlice), 0.0f, 1.0f);
}

float HudBlink::GetValue(float frameBlink) const
{
    return m_base + frameBlink * m_level * (1.0f - m_base);
}

std::uint32_t HudBlink::GetColour(float frameBlink) const
{
    const float value = std::clamp(GetValue(frameBlink), 0.0f, 1.0f);
    const auto alpha = static_cast<std::uint32_t>(value * 255.0f) << 24;
    if (!m_colourBlink)
        return alpha | 0xFFFFFFu;
    auto channel = [this](int shift) {
        const float target = static_cast<float>((m_colour >> shift) & 0xFFu) / 255.0f;
        const float mixed = 1.0f + (target - 1.0f) * m_level;
        return static_cast<std::uint32_t>(mixed * 255.0f) << shift;
    };
    return alpha | channel(16) | channel(8) | channel(0);
}

float HudBlink::GetValue() const
{
    const HudFrame* frame = HudFrame::GetCurrent();
    return GetValue(frame ? frame->GetBlinkValue() : 1.0f);
}

std::uint32_t HudBlink::GetColour() const
{
    const HudFrame* frame = HudFrame::GetCurrent();
    return GetColour(frame ? frame->GetBlinkValue() : 1.0f);
}
