#include "ZeveDed/HUD/HudRadarIcon.h"

#include <algorithm>

#include "ZeveDed/HUD/HudMarkerHost.h"
#include "ZeveDed/HUD/HudTargetMarker.h"
#include "widgets/qlr_imagewidget.h"

HudRadarIcon::~HudRadarIcon()
{
    if (m_widget)
        m_widget->Destroy();
}

void HudRadarIcon::SetVisibility(std::uint32_t word)
{
    m_visibility = word;
    if (m_widget)
        m_widget->Show((word & IN_USE) != 0);
}

void HudRadarIcon::Grow(float timeSlice)
{
    if ((m_visibility & IN_RANGE) && m_growth < FULL_GROWTH)
        m_growth = std::min(m_growth + FULL_GROWTH * timeSlice, FULL_GROWTH);
    else if (!(m_visibility & IN_RANGE) && m_growth > 0.0f)
        m_growth = std::max(m_growth - timeSlice, 0.0f);
    m_scale = m_growth / FULL_GROWTH;
}

void HudRadarIcon::SetColourFromOwner(const qlr::Entity* entity, const HudMarkerHost* host)
{
    if (!m_widget)
        return;
    const HudMarkerHost::Side side = host && entity ? host->GetOwnerSide(entity) : HudMarkerHost::SIDE_NONE;
    m_widget->SetColor(HudTargetMarker::SideColour(side));
}

void HudRadarIcon::SetImage(const std::string& name)
{
    m_imageName = name;
    if (m_widget)
        m_widget->LoadImageFile(0, name.c_str());
}
