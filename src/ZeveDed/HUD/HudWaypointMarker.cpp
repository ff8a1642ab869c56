#include "ZeveDed/HUD/HudWaypointMarker.h"

#include "core/qlr_serialize.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_multilinetextwidget.h"
#include "world/qlr_entity.h"

void HudWaypointMarker::Init()
{
    SetColour(0xFFFFFFFFu);
    m_state.showText = true;
}

void HudWaypointMarker::SetImage(qlr::ImageWidget* image)
{
    m_image = image;
    if (m_image)
        m_image->SetFlags(IMAGE_FLAG, true);
}

void HudWaypointMarker::SetText(qlr::MultilineTextWidget* text)
{
    m_text = text;
}

void HudWaypointMarker::SetColour(std::uint32_t colour)
{
    if (m_image)
        m_image->SetColor(colour);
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
    if (m_image)
        m_image->Show(m_state.shown);
    if (m_text)
        m_text->Show(m_state.shown);
    m_state.requested = requested;
}

void HudWaypointMarker::Clear()
{
    Show(false);
    m_state.active = false;
    m_state.position = qlr::Vector3(0.0f, 0.0f, 0.0f);
}

void HudWaypointMarker::Rebind()
{
    if (!m_state.active)
        return;
    SetName(m_state.name);
    Show(true);
}

void HudWaypointMarker::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteString(qlr::CStr(m_state.name.c_str()));
    out.WriteVector3(m_state.position);
    out.WriteUInt32(m_state.reserved);
    // No marker holds a target yet.
    out.WriteReference(qlr::Entity::INSTANCE_TAG, nullptr);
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
    if (m_image)
        m_image->Show(m_state.shown);
    if (m_text)
        m_text->Show(m_state.shown);
}
