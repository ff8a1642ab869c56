// The weapon's aim: the traverse and elevation it follows a point with
// within its mount's limits, how they turn the model (its own aiming bone,
// or the separate mount entity), the servo sound that follows the motion,
// the muzzle and bore sight of the current barrel, the aim point that aim
// help pulls toward a hostile target, and the frames of the weapon, its
// gunner camera and a camera mounted on it.
#include "ZeveDed/Entities/Items/Weapon.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/Items/ItemHolder.h"
#include "ZeveDed/Entities/Projectiles/Projectile.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Impacts/WeaponDataInfo.h"
#include "ZeveDed/Impacts/WeaponImpactInfo.h"
#include "datalib/generated/TemplateRecords.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "models/qlr_skeleton.h"
#include "sound/qlr_xsoundset.h"
#include "sound/qlr_xsoundsystem.h"

namespace game {

namespace {

// The aim eases toward its wanted angles by this share of the remaining
// turn a second (all of it from a tenth of a second on).
constexpr float AimEaseRate = 10.0f;
// The servos take this long to follow a change of the wanted angles.
constexpr float ServoLag = 0.2f;
// The servo sound starts above this share of its full speed.
constexpr float ServoThreshold = 0.1f;
// A camera on the weapon looks at the point this far ahead of it.
constexpr float CameraLookAhead = 320.0f;
// Table metres to world units.
constexpr float WorldUnitsPerMetre = 32.0f;

const qlr::Vector3 NoVector(0.0f, 0.0f, 0.0f);

// The mount's angle limits and rest angles; a weapon without a MountPoint
// row turns freely from rest 0.
struct AimMount {
    float haMin = -180.0f;
    float haMax = 180.0f;
    float vaMin = -180.0f;
    float vaMax = 180.0f;
    float ax = 0.0f;
    float ay = 0.0f;
    float az = 0.0f;
};

AimMount AimMountOf(const CMountPointTemplate* row)
{
    AimMount mount;
    if (row) {
        mount.haMin = row->HAMin;
        mount.haMax = row->HAMax;
        mount.vaMin = row->VAMin;
        mount.vaMax = row->VAMax;
        mount.ax = row->AX;
        mount.ay = row->AY;
        mount.az = row->AZ;
    }
    return mount;
}

// v kept within [low, high]; low wins where a row's limits cross.
float ClampAngle(float v, float low, float high)
{
    return std::max(std::min(v, high), low);
}

bool IsZeroVector(const qlr::Vector3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

qlr::Vector3 UnitOr(const qlr::Vector3& v, const qlr::Vector3& fallback)
{
    const float length = v.Length();
    return length > 0.0f && std::isfinite(length) ? v * (1.0f / length) : fallback;
}

// The share of the remaining way a step of dt moves at a rate: 0 to 1,
// 0 for a time step that is not a number.
float StepShare(float dt, float rate)
{
    const float share = dt * rate;
    return std::isfinite(share) ? std::clamp(share, 0.0f, 1.0f) : 0.0f;
}

// The elevation of a direction: the angle of (its horizontal length, -z).
float ElevationOf(const qlr::Vector3& d)
{
    return AngleOf(std::sqrt(d.x * d.x + d.y * d.y), -d.z);
}

// The node of a bone (a global bone index) in the instance's model; -1
// when the instance is not animated or its model lacks the bone.
int NodeOf(const qlr::MeshObjectAnimatedInstance* instance, int bone)
{
    const qlr::MeshObject* mesh = instance && bone >= 0 ? instance->GetMeshObject() : nullptr;
    const int node = mesh ? mesh->GetSkeleton().InternNodeIndex(qlr::uint(bone)) : -1;
    return node >= 0 && qlr::uint(node) < instance->GetNumNodes() ? node : -1;
}

const char* SetShaderName(qlr::XSoundset* set, const char* name)
{
    const qlr::XSoundSetRef* sound = set ? set->GetSound(qlr::CStr(name)) : nullptr;
    return sound && sound->IsSet() ? sound->GetShaderName().cstr() : nullptr;
}

bool IsPlayingHandle(qlr::uint handle)
{
    return handle != qlr::SOUND_NOT_PLAYING && handle != qlr::SOUND_NO_SHADER;
}

// The rotation of a frame looking along the direction, placed at the point.
qlr::Matrix43 FrameAlong(const qlr::Vector3& direction, const qlr::Vector3& at, bool mirrored)
{
    qlr::Vector3 angles;
    DirectionToAngles(direction, angles);
    const float pitch = mirrored ? WrapAngle360(-angles.x) : angles.x;
    qlr::Matrix43 frame;
    frame.SetMatrix33(qlr::Matrix33::FromAngles(0.0f, pitch, angles.y, 1.0f));
    frame.m[3] = at;
    return frame;
}

qlr::Vector3 AlongAxes(const qlr::Matrix43& frame, const qlr::Vector3& offset)
{
    return frame.m[3] + frame.m[0] * offset.x + frame.m[1] * offset.y + frame.m[2] * offset.z;
}

} // namespace

// ---------------------------------------------------------------------------
// The wanted angles

float Weapon::GetYaw() const
{
    return WrapAngle180(m_yaw);
}

float Weapon::GetPitch() const
{
    return WrapAngle180(m_pitch);
}

void Weapon::AimAt(const qlr::Vector3& position, float heading, float dt, bool relative)
{
    const qlr::Vector3 point = IsZeroVector(position) ? m_targetPoint : position;
    const qlr::Vector3 d = point - GetOrigin();
    float bearing = AngleOf(d.x, d.y);
    const float elevation = ElevationOf(d);
    const AimMount mount = AimMountOf(m_mountPoint);

    float traverse = 0.0f;
    float wantedPitch = 0.0f;
    if (relative) {
        // Turned on from where the weapon points now.
        const qlr::Vector3& forward = IGetMatrix().m[0];
        const float forwardBearing = AngleOf(forward.x, forward.y);
        const float forwardElevation = ElevationOf(forward);
        bearing = WrapAngle360(bearing - mount.ay);
        traverse = WrapAngle360(GetYaw() - AngleDifference(forwardBearing, bearing));
        wantedPitch = WrapAngle180(m_pitch - AngleDifference(forwardElevation, elevation));
        m_state &= ~WEAPON_OUT_OF_ARC;
    } else {
        const float wanted = WrapAngle180(bearing - heading - mount.ay);
        traverse = ClampAngle(wanted, mount.haMin, mount.haMax);
        wantedPitch = ClampAngle(WrapAngle180(elevation), mount.vaMin, mount.vaMax);
        // The flag tells the aim asked for now: a target that comes back
        // into the arc lets the weapon fire again.
        SetStateBit(WEAPON_OUT_OF_ARC, traverse != wanted);
    }
    // The limits bound the traverse about the mount's own turn AY: a mount
    // turned 90 degrees with limits of 45 either side covers 45 to 135.
    const float finalYaw = WrapAngle180(mount.ay + ClampAngle(WrapAngle180(traverse), mount.haMin, mount.haMax));
    const float finalPitch = ClampAngle(wantedPitch, mount.vaMin, mount.vaMax);

    // Eased along the shorter way round for the traverse, straight for the
    // elevation; a whole step lands on the wanted angle.
    const float share = StepShare(dt, AimEaseRate);
    if (share >= 1.0f) {
        m_yaw = WrapAngle360(finalYaw);
        m_pitch = WrapAngle360(finalPitch);
    } else {
        m_yaw = WrapAngle360(m_yaw + AngleDifference(finalYaw, m_yaw) * share);
        const float pitch = GetPitch();
        m_pitch = WrapAngle360(pitch + (finalPitch - pitch) * share);
    }
    ApplyAngles(m_yaw, m_pitch);
}

void Weapon::SetAimAngles(float traverse, float elevation)
{
    if (!HasState(WEAPON_ACTIVE))
        return;
    const AimMount mount = AimMountOf(m_mountPoint);
    // Read signed first: a traverse of 350 is -10, not past the upper
    // limit.
    m_yaw = WrapAngle360(ClampAngle(WrapAngle180(traverse), mount.haMin, mount.haMax));
    m_pitch = WrapAngle360(ClampAngle(WrapAngle180(elevation), mount.vaMin, mount.vaMax));
}

void Weapon::ApplyCurrentAim()
{
    const AimMount mount = AimMountOf(m_mountPoint);
    const float pitch = ClampAngle(GetPitch(), mount.vaMin, mount.vaMax);
    m_yaw = WrapAngle360(mount.ay + GetYaw());
    m_state &= ~WEAPON_OUT_OF_ARC;
    ApplyAngles(m_yaw, pitch);
}

void Weapon::ApplyAngles(float traverse, float elevation)
{
    const int aimBone = m_weaponInfo ? m_weaponInfo->bone : -1;
    if (aimBone >= 0) {
        SetAngles(qlr::Vector3(0.0f, traverse, 0.0f));
        if (auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance()))
            instance->SetAdditionalLocalTransform(this, qlr::uint(aimBone), qlr::Vector3(elevation, 0.0f, 0.0f),
                                                  NoVector, 1.0f);
        return;
    }
    GameEntity* mountEntity = GetMountEntity();
    if (!mountEntity)
        return;
    const AimMount mount = AimMountOf(m_mountPoint);
    mountEntity->SetAngles(qlr::Vector3(mount.ax, mount.ay + traverse, mount.az));
    const int parentBone = m_weaponInfo ? m_weaponInfo->parentBone : -1;
    auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(mountEntity->GetInstance());
    if (parentBone >= 0 && instance)
        instance->SetAdditionalLocalTransform(mountEntity, qlr::uint(parentBone),
                                              qlr::Vector3(WrapAngle180(elevation), 0.0f, 0.0f), NoVector, 1.0f);
}

// ---------------------------------------------------------------------------
// The target and the aim point

void Weapon::SetTarget(qlr::Instance* target, const qlr::Vector3& position)
{
    m_state |= WEAPON_HOSTILE_TARGET;
    // Decided by the target held so far: the new one counts from the next
    // call on.
    const auto* held = dynamic_cast<const EntityAI*>(GetTarget());
    if (held && held->GetEntity())
        SetStateBit(WEAPON_HOSTILE_TARGET, held->GetPlayer() != GetPlayer());
    if (target != GetTarget())
        HoldTarget(target);
    m_targetPoint = position;
}

void Weapon::SetAimPoint(const qlr::Vector3& position, int tag)
{
    m_forcedAimPoint = position;
    m_aimPointTag = tag;
}

qlr::Vector3 Weapon::GetAimPoint()
{
    return IsZeroVector(m_forcedAimPoint) ? m_boreSight : m_forcedAimPoint;
}

void Weapon::UpdateAimPoint(bool byAI)
{
    m_aimPoint = m_boreSight;
    if (!IsZeroVector(m_forcedAimPoint)) {
        m_aimPoint = m_forcedAimPoint;
        return;
    }
    if (!HasState(WEAPON_HOSTILE_TARGET))
        return;
    const auto* target = dynamic_cast<const EntityAI*>(GetTarget());
    if (!(target && !target->IsDead()) && IsSmallVector(m_targetPoint))
        return;
    const WeaponDataInfo* data = GetWeaponData();
    const float help = data ? std::max(byAI ? data->aiAimHelp : data->playerAimHelp, 0.0f) : 0.0f;
    const qlr::Vector3 towards = m_targetPoint - m_boreSight;
    const float length = towards.Length();
    if (!(length > 0.0f) || !std::isfinite(length))
        return;
    m_aimPoint = m_boreSight + towards * (std::min(length, help) / length);
}

// ---------------------------------------------------------------------------
// The muzzle

void Weapon::UpdateMuzzle()
{
    const std::size_t index = m_barrelIndex;
    WeaponBarrel* barrel = index < m_barrelCount ? &m_barrels[index] : nullptr;
    auto* stream = barrel ? dynamic_cast<Projectile*>(barrel->stream.Get()) : nullptr;
    const bool streamed = m_weaponInfo && m_weaponInfo->onFrameUpdate && stream;
    if (streamed) {
        ItemHolder* holder = GetItemHolder();
        UpdateAimPoint(holder && holder->IsDrivenByAI());
    }

    qlr::Vector3 direction = UnitOr(IGetMatrix().m[0], qlr::Vector3(1.0f, 0.0f, 0.0f));
    qlr::Vector3 local = m_weaponInfo ? m_weaponInfo->GetBarrelPosition(index) : NoVector;
    const int barrelBone = m_weaponInfo ? m_weaponInfo->GetBarrelBoneBarrel(index) : -1;
    if (barrelBone >= 0 && m_weaponInfo->bone >= 0) {
        const auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance());
        if (const int node = NodeOf(instance, barrelBone); node >= 0) {
            const qlr::Matrix43& bone = instance->GetNodeTransform(qlr::uint(node));
            local = bone.m[3];
            direction = UnitOr(VectorToParent(bone.m[0]), direction);
        }
    }
    m_muzzle = CoordToParent(local);
    m_boreSight = m_muzzle + direction * m_range;

    if (streamed) {
        if (GameEntity* holder = GetHolder())
            holder->FilterNextTrace();
        FilterNextTrace();
        if (GameEntity* mountEntity = GetMountEntity())
            mountEntity->FilterNextTrace();
        stream->SetBeam(m_muzzle, m_aimPoint);
    }
    if (barrel && barrel->flash.Get())
        barrel->flashPosition = m_muzzle;
}

// ---------------------------------------------------------------------------
// Frames

qlr::Matrix43 Weapon::GetWeaponFrame()
{
    const auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance());
    const int node = NodeOf(instance, m_weaponInfo ? m_weaponInfo->bone : -1);
    if (node < 0)
        return IGetMatrix();
    return instance->GetNodeTransform(qlr::uint(node)) * IGetMatrix();
}

qlr::Matrix43 Weapon::GetAimFrame(const qlr::Vector3& offset, bool flip)
{
    const qlr::Matrix43 frame = GetWeaponFrame();
    const qlr::Vector3 bore = UnitOr(m_boreSight - m_muzzle, UnitOr(frame.m[0], qlr::Vector3(1.0f, 0.0f, 0.0f)));
    return FrameAlong(bore, AlongAxes(frame, offset), flip);
}

qlr::Matrix43 Weapon::GetCameraFrame(const qlr::Vector3& offset, const CCameraTemplate* camera)
{
    const qlr::Matrix43 frame = GetWeaponFrame();
    qlr::Vector3 at = AlongAxes(frame, offset);
    const qlr::Vector3 lookAt =
        frame.m[3] + UnitOr(IGetMatrix().m[0], qlr::Vector3(1.0f, 0.0f, 0.0f)) * CameraLookAhead;
    GameEntity* mountEntity = GetMountEntity();
    if (mountEntity && camera && camera->ElevationMin > 0.0f) {
        // ElevationMin is a height in metres above the mount.
        qlr::Vector3 local = mountEntity->CoordToLocal(at);
        local.z = std::max(local.z, camera->ElevationMin * WorldUnitsPerMetre);
        at = mountEntity->CoordToParent(local);
    }
    return FrameAlong(lookAt - at, at, false);
}

// ---------------------------------------------------------------------------
// The servos

void Weapon::UpdateServo(bool byPlayer, float dt)
{
    qlr::XSoundset* sounds = GetWeaponSoundSet();
    if (!sounds)
        return;
    const float yawLag = std::fabs(AngleDifference(m_yaw, m_servoYaw));
    const float pitchLag = std::fabs(AngleDifference(m_pitch, m_servoPitch));
    const float speed = std::min((yawLag + pitchLag) * 4.0f, 180.0f) / 180.0f;
    if (speed > ServoThreshold && byPlayer) {
        if (IsPlayingHandle(m_servoSound)) {
            ScaleSoundPitch(m_servoSound, speed + 0.66f);
            SetSoundVolume(m_servoSound, std::clamp(speed, 0.1f, 0.5f));
        } else {
            // Silent at first: its pitch and volume follow from the next
            // frame on.
            m_servoSound = PlaySound3D(SetShaderName(sounds, "servo"), 0.0f, false);
        }
    } else if (IsPlayingHandle(m_servoSound)) {
        StopSound(m_servoSound);
        PlaySound(SetShaderName(sounds, "servomax"));
    }
    const float share = StepShare(dt, 1.0f / ServoLag);
    m_servoYaw = WrapAngle360(m_servoYaw + AngleDifference(m_yaw, m_servoYaw) * share);
    m_servoPitch = WrapAngle360(m_servoPitch + AngleDifference(m_pitch, m_servoPitch) * share);
}

} // namespace game
