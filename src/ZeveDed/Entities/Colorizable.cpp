#include "ZeveDed/Entities/Colorizable.h"

namespace game {

namespace {

std::uint32_t SwapRedBlue(std::uint32_t argb)
{
    return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

std::uint32_t Channel(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return std::uint32_t(value * 255.0f + 0.5f);
}

} // namespace

void Colorizable::SetColor(std::uint32_t argb)
{
    m_vars.color0 = 0;
    m_vars.color1 = SwapRedBlue(argb);
}

void Colorizable::SetRGB(float r, float g, float b)
{
    // The second colour is kept as A, B, G, R from the top byte down.
    m_vars.color1 = (m_vars.color1 & 0xFF000000u) | (Channel(b) << 16) | (Channel(g) << 8) | Channel(r);
}

void Colorizable::SetAlpha(float a)
{
    m_vars.color1 = (m_vars.color1 & 0x00FFFFFFu) | (Channel(a) << 24);
}

void Colorizable::SetModel(int key, qlr::VObject* found)
{
    m_modelKey = key;
    SetVisualObject(key == -1 ? nullptr : found);
    SetVisible(GetVisualObject() != nullptr);
}

void Colorizable::CleanUp()
{
    m_modelKey = -1;
    NonInteractiveEntity::CleanUp();
}

} // namespace game
