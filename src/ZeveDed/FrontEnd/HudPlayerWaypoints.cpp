#include "ZeveDed/FrontEnd/HudPlayerWaypoints.h"

#include <string>
#include <utility>

#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/HUD/HudFrame.h"
#include "ZeveDed/HUD/HudScreen.h"
#include "ZeveDed/HUD/HudWaypointMarker.h"
#include "core/qlr_logseam.h"
#include "world/qlr_entity.h"

namespace frontend {

namespace {

HudFrame* UIManagerFrame(bool make)
{
    auto* ui = dynamic_cast<UIManagerImpl*>(GetUIManager());
    HudScreen* hud = ui ? (make ? ui->EnsureHud() : ui->GetHud()) : nullptr;
    return hud ? hud->GetFrame() : nullptr;
}

const char* NameOf(const qlr::Entity* entity)
{
    const char* name = entity ? entity->GetName() : nullptr;
    return name ? name : "";
}

// The marker takes the name and the entity, and shows as far as the frame
// last asked it to.
bool SetMarker(HudFrame* frame, HudFrame::Marker which, const char* name, qlr::Entity* entity)
{
    if (!frame)
        return false;
    HudWaypointMarker& marker = frame->GetMarker(which);
    marker.SetName(name ? name : "");
    marker.SetTarget(entity);
    marker.Show(marker.GetState().requested);
    return true;
}

} // namespace

HudPlayerWaypoints::HudPlayerWaypoints() : m_find(UIManagerFrame) {}

void HudPlayerWaypoints::SetCustomWaypoint(unsigned player, const char* name, qlr::Entity* entity)
{
    if (SetMarker(m_find(true), HudFrame::MARKER_CUSTOM, name, entity))
        qlr::LogSeamF(0, "Player %u: waypoint \"%s\" shown on %s", player, name ? name : "", NameOf(entity));
}

void HudPlayerWaypoints::ClearWaypoint(unsigned)
{
    if (HudFrame* frame = m_find(false))
        frame->GetMarker(HudFrame::MARKER_CUSTOM).Clear();
}

qlr::Entity* HudPlayerWaypoints::GetCustomWaypoint(unsigned) const
{
    HudFrame* frame = m_find(false);
    return frame ? frame->GetMarker(HudFrame::MARKER_CUSTOM).GetTarget() : nullptr;
}

void HudPlayerWaypoints::SetTargetWaypoint(unsigned, const char* name, qlr::Entity* entity)
{
    SetMarker(m_find(true), HudFrame::MARKER_TARGET, name, entity);
}

void HudPlayerWaypoints::ClearTargetWaypoint(unsigned)
{
    if (HudFrame* frame = m_find(false))
        frame->GetMarker(HudFrame::MARKER_TARGET).Clear();
}

} // namespace frontend
