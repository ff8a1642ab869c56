#include "ZeveDed/HUD/HudWaypointMarker.h"

#include <cmath>
#include <cstdio>

#include "ZeveDed/HUD/HudView.h"
#include "ZeveDed/HUD/HudWaypointServices.h"
#include "core/qlr_serialize.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_multilinetextwidget.h"
#include "world/qlr_entity.h"

namespace {

bool IsZero(const qlr::Vector3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

float PlanarDistance(const qlr::Vector3& a, const qlr::Vector3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

const char* OrderLabel(int kind)
{
    switch (kind) {
    case HudWaypointMarker::ORDER_MOVE_TO:
        return "#waypoint_action_moveto";
    case HudWaypointMarker::ORDER_ATTACK:
        return "#waypoint_action_attack";
    case HudWaypointMarker::ORDER_DOCK:
        return "#waypoint_action_dock";
    case HudWaypointMarker::ORDER_ASSIST:
        return "#waypoint_action_assist";
    default:
        return "#waypoint_action_unit";
    }
}

} // namespace

void HudWaypointMarker::Init()
{
    SetColour(0xFFFFFFFFu);
}

void HudWaypointMarker::SetImage(qlr::ImageWidget* image)
{
    m_marker.SetWidget(image);
    m_marker.SetFlags(HudMarker::LAYOUT_IMAGE, true);
}

void HudWaypointMarker::SetText(qlr::MultilineTextWidget* text)
{
    m_text = text;
}

void HudWaypointMarker::SetColour(std::uint32_t colour)
{
    if (qlr::Widget* image = m_marker.GetWidget())
        image->SetColor(colour);
    if (m_text)
        m_text->SetColor(colour);
    m_colour = colour & m_colourMask;
}

void HudWaypointMarker::SetName(const std::string& name)
{
    m_state.name = name;
    if (m_text)
        m_text->SetTextEx(0, name.c_str(), 0, nullptr);
}

void HudWaypointMarker::Show(bool requested)
{
    m_state.shown = requested && m_state.active && m_state.enabled;
    m_marker.Show(m_state.shown);
    if (m_text)
        m_text->Show(m_state.shown);
    m_state.requested = requested;
}

void HudWaypointMarker::Hide()
{
    m_state.shown = false;
    m_marker.Show(false);
    if (m_text)
        m_text->Show(false);
}

void HudWaypointMarker::ApplyFadeColour()
{
    float f = m_marker.GetFade();
    if (m_colourMask & 0xFF000000u)
        f = static_cast<float>(m_colourMask >> 24) / 255.0f;
    m_marker.SetAlpha(f);
    if (m_text)
        m_text->SetColor((static_cast<std::uint32_t>(f * 255.0f) << 24) | m_colour);
}

void HudWaypointMarker::ShowDistance(const char* line0, float distance, bool showText)
{
    m_distance = static_cast<int>(distance);
    m_label = line0 ? line0 : "";
    if (!m_text)
        return;
    if (line0)
        m_text->SetTextEx(0, line0, 0, nullptr);
    char line1[32];
    std::snprintf(line1, sizeof line1, "%d m", m_distance);
    m_text->SetTextEx(1, line1, 0, nullptr);
    m_text->SetFlags(TEXT_FLAG, true);
    m_marker.PlaceLabel(m_text);
    m_text->Show(showText);
}

void HudWaypointMarker::SetTarget(qlr::Entity* target)
{
    if (target)
        m_state.active = true;
    m_target = target;
    if (!target)
        return;
    m_state.position = m_services ? m_services->GetTargetPosition(target) : qlr::Vector3(0.0f, 0.0f, 0.0f);
    if (m_view && m_view->HasCamera())
        Refresh();
}

void HudWaypointMarker::Refresh(const std::span<const qlr::Vector2>* route)
{
    if (route)
        m_state.active = true;
    if (m_target || route)
        ApplyFadeColour();
    if (m_target && !route) {
        if (!m_view || !m_services)
            return;
        qlr::Vector3 point = m_state.position;
        if (IsZero(point))
            point = m_services->GetHudPoint(m_target);
        m_marker.Project(*m_view, point, m_state.showText, true, true, HudMarker::ViewDepth(*m_view, point));
        ShowDistance(nullptr, PlanarDistance(point, m_services->GetPlayerPosition()) / 32.0f, m_state.showText);
        return;
    }
    if (route) {
        if (route->size() < 2) {
            m_state.enabled = false;
            Hide();
            return;
        }
        m_state.enabled = true;
        if (m_state.requested && !m_state.shown)
            Show(true);
        if (!m_view || !m_services)
            return;
        const qlr::Vector2 from = (*route)[0], to = (*route)[1];
        const qlr::Vector3 point = m_services->MapPointToWorld(to);
        m_marker.Project(*m_view, point, m_state.showText, true, true, HudMarker::ViewDepth(*m_view, point));
        // Map points are a hundredth of world units.
        ShowDistance("#waypoint_action_custom", std::hypot(from.x - to.x, from.y - to.y) / 32.0f * 100.0f, true);
        return;
    }
    if (m_state.shown)
        Hide();
}

void HudWaypointMarker::SetOrder(const Order* order)
{
    if (order)
        m_state.active = true;
    if (!order && !m_state.active)
        return;
    if (!order || IsZero(order->target)) {
        Hide();
        return;
    }
    if (!m_view)
        return;
    const qlr::Vector3 point = order->target;
    m_marker.Project(*m_view, point, m_state.showText, true, true, HudMarker::ViewDepth(*m_view, point));
    ShowDistance(OrderLabel(order->kind), PlanarDistance(order->agentPosition, point) / 32.0f, true);
}

void HudWaypointMarker::Clear()
{
    if (m_services && m_services->IsLoadingGame())
        return;
    Hide();
    m_state.active = false;
    m_state.position = qlr::Vector3(0.0f, 0.0f, 0.0f);
    m_target = nullptr;
}

void HudWaypointMarker::OnEntityDeleted(const qlr::Entity* entity)
{
    if (entity && entity == m_target)
        Clear();
}

void HudWaypointMarker::Rebind()
{
    if (!m_state.active)
        return;
    SetName(m_state.name);
    if (m_state.reserved && m_services)
        SetTarget(m_services->FindEntity(m_state.reserved));
    Show(m_state.active);
}

void HudWaypointMarker::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteString(qlr::CStr(m_state.name.c_str()));
    out.WriteVector3(m_state.position);
    out.WriteUInt32(m_state.reserved);
    out.WriteReference(qlr::Entity::INSTANCE_TAG, m_target);
    for (bool flag : {m_state.shown, m_state.requested, m_state.enabled, m_state.active, m_state.showText,
                      m_state.mapMarkerShown})
        out.WriteBool(flag);
    out.WriteBool(false);
}

bool HudWaypointMarker::Read(qlr::SerializeInputAdapter& in, State& state)
{
    const char* name = in.ReadString();
    state.name = name ? name : "";
    in.ReadVector3(state.position);
    state.reserved = in.ReadUInt32();
    in.ReadReference(qlr::Entity::INSTANCE_TAG);
    for (bool* flag :
         {&state.shown, &state.requested, &state.enabled, &state.active, &state.showText, &state.mapMarkerShown})
        *flag = in.ReadBool();
    const bool hasMapMarker = in.ReadBool();
    return !in.HasReadError() && !hasMapMarker;
}

void HudWaypointMarker::Restore(const State& state)
{
    m_state = state;
    m_marker.Show(m_state.shown);
    if (m_text)
        m_text->Show(m_state.shown);
}
