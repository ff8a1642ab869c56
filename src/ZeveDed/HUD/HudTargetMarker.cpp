#include "ZeveDed/HUD/HudTargetMarker.h"

#include "ZeveDed/Entities/Interactive/Units/Aircraft.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"
#include "ZeveDed/Entities/Interactive/Units/DefenseUnit.h"
#include "ZeveDed/Entities/Interactive/Units/GroundVehicle.h"
#include "ZeveDed/Entities/Interactive/Units/Rizir.h"
#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "ZeveDed/Entities/Interactive/Units/Turret.h"
#include "ZeveDed/HUD/HudFrame.h"
#include "ZeveDed/HUD/HudView.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "world/qlr_entity.h"

namespace {

constexpr const char* GROUND_TARGET = "set:vhgui_quellar image:HudGroundTarget";
constexpr const char* AIR_TARGET = "set:vhgui_quellar image:HudAirTarget";
constexpr const char* LOCK = "set:vhgui_quellar image:HudLock";
constexpr const char* AIR_SELECTED = "set:vhgui_quellar image:HudAirTargetSelected";
constexpr const char* GROUND_SELECTED = "set:vhgui_quellar image:HudGroundTargetSelected";

bool IsGround(const qlr::Entity* e)
{
    return dynamic_cast<const game::GroundVehicle*>(e) || dynamic_cast<const game::Character*>(e) ||
           dynamic_cast<const game::Turret*>(e);
}

bool IsAir(const qlr::Entity* e)
{
    return dynamic_cast<const game::Aircraft*>(e) != nullptr;
}

} // namespace

HudTargetMarker::HudTargetMarker(qlr::Entity* entity, HudMarkerHost* host) : m_host(host), m_entity(entity)
{
    if (!entity)
        return;
    if ((m_host && m_host->IsStatic(entity)) || dynamic_cast<const game::DefenseUnit*>(entity))
        m_options |= STAYS_SIGHTED;
    const bool imaged = dynamic_cast<const game::Roridu*>(entity) || dynamic_cast<const game::Rizir*>(entity) ||
                        dynamic_cast<const game::Character*>(entity) || dynamic_cast<const game::Turret*>(entity);
    if (!imaged) {
        SetFlag(OVERLAY_OPTION, false);
        return;
    }
    if (!MakeImage())
        return;
    if (IsGround(entity))
        LoadImage(GROUND_TARGET);
    else if (IsAir(entity))
        LoadImage(AIR_TARGET);
    ColourBy(entity);
    m_marker.Show(false);
    m_marker.SetRotate(false);
}

bool HudEntityMarker::IsImageShown() const
{
    const qlr::Widget* widget = m_marker.GetWidget();
    return widget && widget->IsVisible();
}

HudTargetMarker::~HudTargetMarker()
{
    if (HudFrame* frame = HudFrame::GetCurrent())
        frame->GetRadarSet().GetOverlay().RemoveMarker(this);
    SetSighted(false);
    SetOnRadar(false);
    m_marker.Show(false);
}

std::uint32_t HudTargetMarker::SideColour(HudMarkerHost::Side side)
{
    switch (side) {
    case HudMarkerHost::SIDE_LOCAL:
        return LOCAL_COLOUR;
    case HudMarkerHost::SIDE_NEUTRAL:
        return NEUTRAL_COLOUR;
    case HudMarkerHost::SIDE_OTHER:
        return ENEMY_COLOUR;
    case HudMarkerHost::SIDE_NONE:
        break;
    }
    return NO_OWNER_COLOUR;
}

qlr::ImageWidget* HudTargetMarker::GetImage() const
{
    return qlr::ImageWidget::SafeCast(m_marker.GetWidget());
}

qlr::ImageWidget* HudTargetMarker::MakeImage()
{
    qlr::IWidgetManager* widgets = m_host ? m_host->GetWidgets() : nullptr;
    if (!widgets)
        return nullptr;
    qlr::Widget* parent = m_host->GetMarkerParent();
    qlr::Widget* made =
        widgets->CreateWidget(qlr::WIDGETTYPE_IMAGEWIDGET, parent, qlr::Rect2D{0.0f, 0.0f, 64.0f, 64.0f}, 0x4008u,
                              0xFFFFFFFFu, parent ? parent->GetSort() + 1 : 1);
    auto* image = qlr::ImageWidget::SafeCast(made);
    if (!image)
        return nullptr;
    image->SetAspectFix(qlr::WAF_NONE, true);
    image->SetFlags(0x140000u, true);
    image->SetVerticalAlignment(qlr::WA_CENTER, true);
    image->SetHorizontalAlignment(qlr::WA_CENTER, true);
    m_marker.SetWidget(image);
    ++m_imagesMade;
    return image;
}

void HudTargetMarker::LoadImage(const char* name)
{
    if (qlr::ImageWidget* image = GetImage()) {
        image->LoadImageFile(0, name);
        m_imageName = name;
    }
}

void HudTargetMarker::ColourBy(const qlr::Entity* entity)
{
    qlr::ImageWidget* image = GetImage();
    if (!image || !m_host)
        return;
    const HudMarkerHost::Side side = m_host->GetOwnerSide(entity);
    if (side != HudMarkerHost::SIDE_NONE)
        image->SetColor(SideColour(side));
}

void HudTargetMarker::SetOnRadar(bool shown)
{
    if (!(m_flags & RADAR_OPTION) || !m_host || !m_entity)
        return;
    if (shown)
        m_host->SetRadarIcon(m_entity, true);
    else if (m_host->HasRadarIcon(m_entity))
        m_host->SetRadarIcon(m_entity, false);
}

void HudTargetMarker::SetSighted(bool sighted)
{
    SetFlag(SIGHTED, sighted);
    SetFlag(SIGHTED_COPY, sighted);
}

void HudTargetMarker::Project(const HudView& view)
{
    if (!m_entity || !m_host)
        return;
    const qlr::Vector3 point = m_host->GetHudPoint(m_entity);
    const float depth = (point - view.GetCameraPosition()).Length();
    m_marker.Project(view, point, false, false, false, depth);
}

void HudTargetMarker::OnOwnerChanged()
{
    if (!m_entity || !m_host)
        return;
    if (m_flags & OVERLAY_OPTION) {
        if (qlr::ImageWidget* image = GetImage())
            image->SetColor(SideColour(m_host->GetOwnerSide(m_entity)));
    }
    if ((m_flags & RADAR_OPTION) && (m_flags & RADAR_ICON) && m_host->HasRadarIcon(m_entity)) {
        // The icon is made again in the new side's colour.
        m_host->SetRadarIcon(m_entity, false);
        m_host->SetRadarIcon(m_entity, true);
    }
}

void HudTargetMarker::ShowLock(bool shown)
{
    HudFrame* frame = HudFrame::GetCurrent();
    if (!frame)
        return;
    if (shown) {
        frame->GetLockMarker().FollowLock(m_entity);
        return;
    }
    frame->GetLockMarker().FollowLock(nullptr);
    frame->StopLockPulse();
}

void HudTargetMarker::ShowSelection(bool shown)
{
    if (HudFrame* frame = HudFrame::GetCurrent())
        frame->GetSelectionMarker().FollowSelection(shown ? m_entity : nullptr);
}

void HudTargetMarker::Follow(qlr::Entity* entity, bool selection)
{
    if (entity == m_entity)
        return;
    if (entity) {
        const bool had = GetImage() != nullptr;
        if (!had && MakeImage()) {
            m_marker.SetRotate(false);
            LoadImage(LOCK);
        }
        if (selection) {
            if (IsAir(entity))
                LoadImage(AIR_SELECTED);
            else if (IsGround(entity))
                LoadImage(GROUND_SELECTED);
        }
        ColourBy(entity);
        m_marker.Show(false);
    }
    m_entity = entity;
}

void HudTargetMarker::FollowLock(qlr::Entity* entity)
{
    Follow(entity, false);
}

void HudTargetMarker::FollowSelection(qlr::Entity* entity)
{
    Follow(entity, true);
}
