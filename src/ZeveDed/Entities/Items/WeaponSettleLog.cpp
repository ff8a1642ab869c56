#include "ZeveDed/Entities/Items/WeaponSettleLog.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "core/qlr_logseam.h"
#include "datalib/generated/TemplateRecords.h"

namespace game {

namespace {

bool CloseAngles(float a, float b)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return false;
    return std::fabs(AngleDifference(a, b)) <= WeaponSettleLog::Tolerance;
}

// v kept within [low, high]; low wins where a row's limits cross, as the
// aim keeps it.
float WithinLimits(float v, float low, float high)
{
    return std::max(std::min(v, high), low);
}

} // namespace

bool WeaponSettleLog::IsWithin(float yaw, float pitch, float wantedYaw, float wantedPitch)
{
    return CloseAngles(yaw, wantedYaw) && CloseAngles(pitch, wantedPitch);
}

bool WeaponSettleLog::Step(unsigned serial, bool within, float dt)
{
    Watch& watch = m_watches[serial];
    if (watch.told)
        return false;
    if (!within || !std::isfinite(dt)) {
        watch.held = 0.0f;
        return false;
    }
    watch.held += std::max(dt, 0.0f);
    if (watch.held < HoldSeconds)
        return false;
    watch.told = true;
    return true;
}

bool WeaponSettleLog::Observe(const Weapon& weapon, const char* holder, float wantedYaw, float wantedPitch, float dt)
{
    const CMountPointTemplate* mount = weapon.GetMountPoint();
    const float haMin = mount ? mount->HAMin : -180.0f;
    const float haMax = mount ? mount->HAMax : 180.0f;
    const float vaMin = mount ? mount->VAMin : -180.0f;
    const float vaMax = mount ? mount->VAMax : 180.0f;
    const float yaw = weapon.GetYaw();
    const float pitch = weapon.GetPitch();
    const bool aiming = weapon.GetTarget() != nullptr;
    const bool within = aiming && IsWithin(yaw, pitch, WithinLimits(WrapAngle180(wantedYaw), haMin, haMax),
                                           WithinLimits(WrapAngle180(wantedPitch), vaMin, vaMax));
    if (!Step(weapon.GetSerial(), within, dt))
        return false;
    const CItemTemplate* row = weapon.GetItemTemplate();
    qlr::LogSeamF(0, "Weapon %s of %s: yaw %.1f pitch %.1f within [%g, %g] [%g, %g]",
                  row && !row->Name.empty() ? row->Name.c_str() : "(no row)", holder && *holder ? holder : "(unnamed)",
                  double(yaw), double(pitch), double(haMin), double(haMax), double(vaMin), double(vaMax));
    return true;
}

WeaponSettleLog& WeaponSettleLog::Game()
{
    static WeaponSettleLog log;
    return log;
}

} // namespace game
