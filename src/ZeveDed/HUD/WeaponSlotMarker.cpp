#include "ZeveDed/HUD/WeaponSlotMarker.h"

#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_iwidgetmanager.h"

namespace {

std::uint32_t MixChannel(std::uint32_t from, std::uint32_t to, int shift, float t)
{
    const float a = static_cast<float>((from >> shift) & 0xFFu);
    const float b = static_cast<float>((to >> shift) & 0xFFu);
    return static_cast<std::uint32_t>(a + (b - a) * t) << shift;
}

} // namespace

WeaponSlotMarker::WeaponSlotMarker(qlr::ImageWidget* image) : m_image(image), m_base(image->GetColor() & 0xFFFFFFu)
{
    // Without the HUD's image set the selected slot keeps its one image.
    const qlr::IWidgetManager* widgets = m_image->GetManager();
    if (widgets && widgets->FindImageSet(qlr::CStr(SELECTED_IMAGE_SET)))
        m_image->LoadImageFile(1, SELECTED_IMAGE);
}

void WeaponSlotMarker::SetPresent(bool present)
{
    m_alpha = present ? PRESENT_ALPHA : ABSENT_ALPHA;
    m_level = -1.0f;
}

void WeaponSlotMarker::SetSelected(bool selected)
{
    m_image->SetImage(selected ? 1 : 0);
}

void WeaponSlotMarker::SetLevel(float level)
{
    if (level == m_level)
        return;
    const std::uint32_t from = m_alpha | m_base;
    const std::uint32_t to = m_alpha | 0xFF0000u;
    const float t = 1.0f - level;
    m_image->SetColor(MixChannel(from, to, 24, t) | MixChannel(from, to, 16, t) | MixChannel(from, to, 8, t) |
                      MixChannel(from, to, 0, t));
    m_level = level;
}
