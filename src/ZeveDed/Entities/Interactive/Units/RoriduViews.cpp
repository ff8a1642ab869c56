// What the player sees of the Roridu and how its weapon is pointed: the
// cockpit, first- and third-person cameras with the blend between the near
// and far ends of the third-person line, the mounted aim that follows the
// mouse, the AI's weapon aim and the readiness of the player's aim.
#include <algorithm>
#include <cmath>

#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/Units/GroundVehicleServices.h"
#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "ZeveDed/Impacts/ItemWeaponInfo.h"
#include "ZeveDed/Impacts/ProjectileImpactInfo.h"
#include "datalib/generated/TemplateRecords.h"
#include "math/qlr_matrix.h"

namespace game {

namespace {

constexpr float ToDegrees = 57.2957795f;
// The record flags under which the view angles fall back to 0: dummy
// (0x200), 0x4000 and 0x8000.
constexpr std::uint32_t ViewLockFlags = 0xC200u;

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

qlr::Matrix43 RoriduRotationAt(float heading, float elevation, float roll, const qlr::Vector3& position)
{
    return qlr::Matrix43(qlr::Matrix33::FromAngles(roll, elevation, heading, 1.0f), position);
}

// The mount transform moved to the camera row's offset (the mount itself
// without a row).
qlr::Matrix43 AtCameraOffset(const qlr::Matrix43& mount, const CCameraTemplate* row)
{
    const qlr::Vector3 offset = row ? qlr::Vector3(row->X, row->Y, row->Z) : qlr::Vector3(0.0f, 0.0f, 0.0f);
    return qlr::Matrix43(mount.GetMatrix33(), mount.TransformPoint(offset));
}

bool IsSetLimit(float limit)
{
    return limit != -180.0f && limit != 180.0f;
}

// The frame a camera on the item hangs from: a weapon's own, else the
// item entity's.
qlr::Matrix43 RoriduMountFrame(Item& item)
{
    if (auto* weapon = dynamic_cast<Weapon*>(&item))
        return weapon->GetWeaponFrame();
    return item.IGetMatrix();
}

// Whether the item's Weapon row turns it in absolute angles.
bool RoriduAimsAbsolute(const Item& item)
{
    const CItemTemplate* row = item.GetItemTemplate();
    return row && row->WeaponRef && row->WeaponRef->AbsAngle;
}

// The impact record of a weapon's projectile; null without one.
const ProjectileImpactInfo* RoriduProjectile(const Weapon* weapon)
{
    const ItemWeaponInfo* info = weapon ? weapon->GetItemInfo() : nullptr;
    return info ? info->projectileInfo : nullptr;
}

} // namespace

bool Roridu::FallBackViewAngles()
{
    const EntityBasic* record = GetOwner();
    if (!record || !(record->GetFlags() & ViewLockFlags))
        return false;
    const float t = std::min(5.0f * TimeSlice(), 1.0f);
    m_viewHeading = Lerp(m_viewHeading, 0.0f, t);
    m_viewPitch = Lerp(m_viewPitch, 0.0f, t);
    return true;
}

qlr::Matrix43 Roridu::GetCameraMatrix()
{
    const CCameraTemplate* definition = GetCameraDefinition();
    const bool intact = (m_stateBits & Intact) != 0;
    if ((IsWreckNow() && intact) || IsTilted())
        return definition ? GetViewMatrix(*definition, IGetMatrix()) : IGetMatrix();
    Item* usable = GetUsableTypeOneItem();
    const EntityBasic* record = GetOwner();
    const bool dummyRecord = record && (record->IsDummy() || (record->GetFlags() & 0x2000u));
    if (m_cameraMode == 1 || (usable && dummyRecord))
        return FirstPersonCamera(usable);
    if (m_cameraMode != 0 && usable)
        return ThirdPersonCamera(usable);
    return CockpitCamera();
}

qlr::Matrix43 Roridu::CockpitCamera()
{
    m_viewPitch = std::clamp(m_viewPitch, -20.0f, 30.0f);
    const qlr::Matrix43& matrix = IGetMatrix();
    float heading = 0.0f;
    if (FallBackViewAngles())
        heading = GetHeading();
    else if (IsAIDriven())
        heading = std::atan2(matrix.m[0].y, matrix.m[0].x) * ToDegrees;
    else
        heading = m_viewHeading + std::atan2(matrix.m[0].y, matrix.m[0].x) * ToDegrees;
    const qlr::Vector3 position = matrix.m[3] + matrix.m[2] * 128.0f - matrix.m[0] * 48.0f;
    ShowViewOnHUD(heading);
    return RoriduRotationAt(heading, -m_viewPitch, 0.0f, position);
}

void Roridu::ShowViewOnHUD(float heading)
{
    if (IsPlayerControlled())
        GroundVehicleServices::Get().SetHUDTarget(WrapAngle360(heading), m_viewPitch, GetSpeedKmh());
}

qlr::Matrix43 Roridu::FirstPersonCamera(Item* item)
{
    if (!item)
        return CockpitCamera();
    FallBackViewAngles();
    ShowViewOnHUD(GetHeading() + m_viewHeading);
    const qlr::Matrix43 camera = AtCameraOffset(RoriduMountFrame(*item), item->GetCameraTemplate(false));
    return IsAIDriven() ? ApplyViewCorrection(camera) : camera;
}

qlr::Matrix43 Roridu::ThirdPersonCamera(Item* item)
{
    if (!item)
        return CockpitCamera();
    const CCameraTemplate* exterior = item->GetCameraTemplate(true);
    const qlr::Matrix43 mount = RoriduMountFrame(*item);
    qlr::Matrix43 nearEnd = AtCameraOffset(mount, item->GetCameraTemplate(false));
    const qlr::Matrix43 farEnd = AtCameraOffset(mount, exterior);
    // The near end moves towards the far one by the row's least radius.
    const qlr::Vector3 line = farEnd.m[3] - nearEnd.m[3];
    const float length = line.Length();
    if (exterior && length > 0.0f)
        nearEnd.m[3] = nearEnd.m[3] + line * (exterior->RadiusMin / length);
    FallBackViewAngles();
    ShowViewOnHUD(GetHeading() + m_viewHeading);
    const float vmin = exterior ? std::fabs(exterior->VMin) : 0.0f;
    float t = vmin > 0.0f ? std::clamp(std::fabs(m_viewPitch) / vmin, 0.0f, 1.0f) : 0.0f;
    float level = 0.0f;
    InteractiveSession* session = InteractiveSession::Get();
    if (!(session && session->GetWaterLevel(level)))
        level = 0.0f;
    const float limit = level + (exterior ? exterior->ZClip : 0.0f);
    t = std::max(t, 1.0f - GetViewClearShare(nearEnd, farEnd, limit, true));
    const float dt = TimeSlice();
    m_cameraBlend = Lerp(m_cameraBlend, t, std::min(dt * (t > m_cameraBlend ? 30.0f : 3.0f), 1.0f));
    const qlr::Quaternion rotation = qlr::Quaternion::Slerp(qlr::Quaternion::FromMatrix(nearEnd.GetMatrix33()),
                                                            qlr::Quaternion::FromMatrix(farEnd.GetMatrix33()), t);
    qlr::Matrix43 camera;
    camera.SetQuaternion(rotation.Normalized());
    camera.m[3] = nearEnd.m[3] + (farEnd.m[3] - nearEnd.m[3]) * m_cameraBlend;
    return IsAIDriven() ? ApplyViewCorrection(camera) : camera;
}

void Roridu::UpdateMountAim()
{
    Item* item = GetCurrentItem();
    if (!item)
        return;
    GroundVehicleServices& services = GroundVehicleServices::Get();
    float dx = 0.0f, dy = 0.0f;
    services.TakeMouseDeltas(dx, dy);
    if (IsAIDriven())
        dx = dy = 0.0f;
    const float zoom = std::max(1.0f - services.GetCameraZoom(), 0.1f);
    dx *= zoom;
    dy *= zoom;
    const CMountPointTemplate* mount = item->GetMountPoint();
    float yaw = m_mountAim.yaw - dx * 0.33f;
    if (mount && IsSetLimit(mount->HAMin))
        yaw = std::max(yaw, mount->HAMin);
    if (mount && IsSetLimit(mount->HAMax))
        yaw = std::min(yaw, mount->HAMax);
    // The pitch limits follow the tilt of the body that carries the item.
    const qlr::Vector3 forward = IGetMatrix().m[0];
    const float tilt = std::asin(std::clamp(forward.z, -1.0f, 1.0f)) * ToDegrees;
    float lower = std::max((mount ? -mount->VAMax : -85.0f) + tilt, -85.0f);
    const float upper = std::min((mount ? -mount->VAMin : 85.0f) + tilt, 85.0f);
    lower = std::min(lower, upper);
    const float pitch = std::clamp(m_mountAim.pitch - dy * 0.33f, lower, upper);
    if (!std::isfinite(yaw) || !std::isfinite(pitch))
        return;
    m_mountAim.yaw = yaw;
    m_mountAim.pitch = pitch;
    m_viewPitch = -pitch;
    const EntityBasic* record = GetOwner();
    if (!(record && (record->GetFlags() & ViewLockFlags)))
        m_viewHeading = RoriduAimsAbsolute(*item) ? -yaw - GetHeading() : -yaw;
}

void Roridu::UpdateAIWeaponAim()
{
    Item* item = GetCurrentItem();
    if (!item)
        return;
    const qlr::Matrix43& matrix = IGetMatrix();
    if (matrix.m[2].z < 0.0f) {
        item->ReleaseTrigger(false);
        return;
    }
    // A weapon holding a target aims at its point; else straight ahead.
    qlr::Vector3 point = matrix.m[3] + matrix.m[0] * 3200.0f;
    const auto* weapon = dynamic_cast<const Weapon*>(item);
    if (weapon && weapon->GetTarget() && !IsCargo())
        point = weapon->GetTargetPoint();
    UpdateAIWeapons();
    float heading = GetHeading();
    if (!IsCargo()) {
        const qlr::Vector3 to = point - matrix.m[3];
        if (to.x != 0.0f || to.y != 0.0f)
            heading = std::atan2(to.y, to.x) * ToDegrees;
    }
    item->AimAt(point, heading, TimeSlice(), false);
}

void Roridu::SetAimItem(Item* item)
{
    GroundVehicle::SetAimItem(item);
    if (!item || IsAIDriven() || IsWreckNow())
        return;
    // The ray from the camera along its view, the vertical turned over.
    InteractiveSession* session = InteractiveSession::Get();
    GameEntity* camera = session ? session->GetControlledEntity() : nullptr;
    const qlr::Matrix43 view = camera ? camera->IGetMatrix() : IGetMatrix();
    qlr::Vector3 direction(view.m[0].x, view.m[0].y, -view.m[0].z);
    const float length = direction.Length();
    if (!(length > 0.0f) || !std::isfinite(length))
        return;
    direction = direction * (1.0f / length);
    qlr::Matrix43 ray = view;
    ray.m[0] = direction;
    PickTarget(ray, false);
    const InteractiveEntity* target = GetTarget();
    const float distance = target ? (target->GetOrigin() - view.m[3]).Length() : 8000.0f;
    const float heading = GetHeading();
    const bool tilted = IsTilted();
    const float dt = TimeSlice();
    if (!IsSelected()) {
        item->AimAt(view.m[3] + direction * distance, tilted ? 0.0f : heading, dt, false);
        return;
    }
    const float pitch = WrapAngle180(m_viewPitch);
    direction = qlr::Matrix33::FromAngles(0.0f, pitch, heading + m_viewHeading, 1.0f).m[0];
    if (!tilted)
        item->AimAt(view.m[3] + direction * distance, 45.0f, dt, false);
    else if (auto* weapon = dynamic_cast<Weapon*>(item))
        weapon->SetAimAngles(heading + WrapAngle180(m_viewHeading), pitch);
}

void Roridu::UpdatePlayerAimReadiness()
{
    auto* weapon = dynamic_cast<Weapon*>(GetCurrentItem());
    InteractiveEntity* target = GetTarget();
    const ProjectileImpactInfo* projectile = RoriduProjectile(weapon);
    if (!weapon || !target || !projectile) {
        m_aimReadiness = 0.0f;
        return;
    }
    qlr::Vector3 point = target->GetOrigin();
    AimHeldItem(*weapon, point, target);
    const qlr::Vector3 muzzle = weapon->GetMuzzlePoint();
    const float pitch = ComputeBallisticAim(point, muzzle, muzzle, projectile->weight, projectile->impulse, 0.0f);
    UpdateAimReadiness(true, pitch);
}

} // namespace game
