#include "ZeveDed/Entities/DockPoint.h"

#include <numbers>

#include "world/qlr_entitysource.h"

namespace game {

namespace {

float Radians(int degrees)
{
    return float(degrees) * std::numbers::pi_v<float> / 180.0f;
}

} // namespace

DockPoint::DockPoint(const qlr::Class* cls, const qlr::EntitySource* source)
    : NullObject(cls, source), m_approachArc(Radians(DefaultArc))
{
    ReadDockPointKeys(source);
}

void DockPoint::InitFromSource(const qlr::EntitySource* source)
{
    NullObject::InitFromSource(source);
    ReadDockPointKeys(source);
}

void DockPoint::ReadDockPointKeys(const qlr::EntitySource* source)
{
    // At sea level, whatever height it was placed at.
    const qlr::Vector3 at = GetOrigin();
    SetOrigin(qlr::Vector3(at.x, at.y, 0.0f));
    Update();
    m_approachArc = Radians(DefaultArc);
    m_carrierName.clear();
    if (!source)
        return;
    ReadAngles(source);
    m_player = ReadClampedInt(source, "player", 0, -1, MaxPlayerIndex) + 1;
    m_flags = source->GetIntDef(qlr::CStr("flags"), 0);
    m_approachArc = Radians(ReadClampedInt(source, "anglearc", DefaultArc, MinArc, MaxArc));
    if (const char* name = source->GetStringDef(qlr::CStr("carrier"), qlr::CStr("")).cstr())
        m_carrierName = name;
}

} // namespace game
