// What the player sees of the carrier and how its weapons are turned: the
// gunner view at the selected weapon, the bridge, the hammerhead's flight
// and the external orbit, the engine display, the choice of view when a
// player takes control (at the weapon position its record keeps), the
// steps between weapon positions, the mouse steering of the selected
// weapon, the trigger that only the gunner view pulls, and the radio
// message of a hit repair zone.
#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierServices.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierViewServices.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Entities/Records/VehicleBasic.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "datalib/generated/TemplateRecords.h"

namespace game {

namespace {

// The values a view reads of its camera row; all 0 without one.
struct CameraValues {
    explicit CameraValues(const CCameraTemplate* row)
    {
        if (!row)
            return;
        id = row->ID;
        vMin = row->VMin;
        vMax = row->VMax;
        radiusMin = row->RadiusMin;
        radiusMax = row->RadiusMax;
        elevationMin = row->ElevationMin;
        elevationMax = row->ElevationMax;
        parentMatrix = row->ParentMatrix;
        offset = qlr::Vector3(row->X, row->Y, row->Z);
    }
    int id = -1;
    float vMin = 0.0f, vMax = 0.0f;
    float radiusMin = 0.0f, radiusMax = 0.0f;
    float elevationMin = 0.0f, elevationMax = 0.0f;
    bool parentMatrix = false;
    qlr::Vector3 offset = qlr::Vector3(0.0f, 0.0f, 0.0f);
};

// A unit of this trait bit reports its own view: it looks from its cockpit
// and selects no camera of the carrier's.
constexpr std::uint32_t kOwnViewTrait = 2;

const CCameraTemplate* Usable(const CCameraTemplate* row)
{
    return row && row->ID != -1 ? row : nullptr;
}

const CEntityTemplate* EntityRowOf(const Carrier& carrier)
{
    const EntityStyleInfo* style = carrier.GetStyleInfo();
    return style ? style->entity : nullptr;
}

qlr::Matrix43 RotationAt(float roll, float pitch, float heading, const qlr::Vector3& position)
{
    return qlr::Matrix43(qlr::Matrix33::FromAngles(roll, pitch, heading, 1.0f), position);
}

} // namespace

// ---------------------------------------------------------------------------
// Camera rows

const CCameraTemplate* Carrier::GetExteriorCamera() const
{
    const CEntityTemplate* entity = EntityRowOf(*this);
    return entity ? Usable(entity->CameraExteriorRef) : nullptr;
}

const CCameraTemplate* Carrier::GetWeaponCamera() const
{
    const CEntityTemplate* entity = EntityRowOf(*this);
    return entity ? Usable(entity->CameraWeaponRef) : nullptr;
}

const CCameraTemplate* Carrier::GetBridgeCamera() const
{
    // The carrier has no cockpit: its cockpit row is the bridge's.
    const CEntityTemplate* entity = EntityRowOf(*this);
    return entity ? Usable(entity->CameraCockpitRef) : nullptr;
}

const CCameraTemplate* Carrier::GetCameraMount() const
{
    if (GetTraits() & kOwnViewTrait) {
        const CEntityTemplate* entity = EntityRowOf(*this);
        return entity ? Usable(entity->CameraCockpitRef) : nullptr;
    }
    switch (m_viewState) {
    case ViewExternal:
        return GetExteriorCamera();
    case ViewBridge:
    case ViewHammerhead:
        return GetBridgeCamera();
    case ViewGunner:
        return GetWeaponCamera();
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// The camera

void Carrier::EngineGauges(const qlr::Vector3& engines, float& left, float& right, float& rudder)
{
    const float first = std::clamp(engines.x, -1.0f, 1.0f);
    const float turn = std::clamp(engines.y, -1.0f, 1.0f);
    const float second = std::clamp(engines.z, -1.0f, 1.0f);
    left = 1.0f - ((second < 0.0f ? second * 0.25f : second * 0.75f) + 0.25f);
    right = 1.0f - ((first < 0.0f ? first * 0.25f : first * 0.75f) + 0.25f);
    rudder = (-turn + 1.0f) * 0.5f;
}

qlr::Matrix43 Carrier::GetCameraMatrix()
{
    if (IsControlled()) {
        if (const CarrierBasic* record = GetCarrierRecord()) {
            float left = 0.0f, right = 0.0f, rudder = 0.0f;
            EngineGauges(record->GetEngineVector(), left, right, rudder);
            CarrierViewServices::Get().ShowEngineDisplay(left, right, rudder, GetSpeedKmh(), m_depthBelow);
        }
    }
    const qlr::Matrix43& frame = IGetMatrix();
    switch (GetCurrentViewState()) {
    case ViewHammerhead: {
        const Item* launcher = GetHammerheadLauncher();
        const qlr::Matrix43 base = launcher ? launcher->IGetMatrix() : frame;
        const CCameraTemplate* bridge = GetBridgeCamera();
        return bridge ? GetViewMatrix(*bridge, base) : base;
    }
    case ViewExternal:
        return GetOrbitMatrix(GetExteriorCamera());
    case ViewBridge:
        return RotationAt(0.0f, 0.0f, GetHeading(), CoordToParent(qlr::Vector3(BridgeX, BridgeY, BridgeZ)));
    case ViewGunner:
        return GetGunnerMatrix(GetWeaponCamera());
    default:
        return frame;
    }
}

qlr::Matrix43 Carrier::GetOrbitMatrix(const CCameraTemplate* row)
{
    const CameraValues camera(row);
    const float lo = std::min(camera.vMin, camera.vMax);
    const float hi = std::max(camera.vMin, camera.vMax);
    float dx = 0.0f, dy = 0.0f;
    const EntityBasic* record = GetOwner();
    CarrierViewServices::Get().GetMouseDeltas(record ? record->GetPlayer() : nullptr, dx, dy);
    if (std::isfinite(dx))
        SetViewHeading(GetViewHeading() + dx);
    // The stored angle is read signed: 350 is 10 below the horizon.
    float pitch = WrapAngle180(GetViewPitch() - (std::isfinite(dy) ? dy : 0.0f));
    pitch = std::clamp(pitch, lo, hi);
    SetViewPitch(pitch);
    const float t = hi > lo ? (hi - pitch) / (hi - lo) : 0.0f;
    const float elevation = camera.elevationMin + (camera.elevationMax - camera.elevationMin) * t;
    const float radius = camera.radiusMin + (camera.radiusMax - camera.radiusMin) * t;
    const float yaw = GetViewHeading() + GetHeading();
    const float roll = camera.parentMatrix ? GetRollAngle() : 0.0f;
    const qlr::Vector3 around = qlr::Matrix33::RotationZ(yaw).TransformVector(qlr::Vector3(radius, 0.0f, elevation));
    return RotationAt(roll, pitch, yaw + 180.0f, GetOrigin() + around);
}

qlr::Matrix43 Carrier::GetGunnerMatrix(const CCameraTemplate* row)
{
    const CameraValues camera(row);
    if (auto* weapon = dynamic_cast<Weapon*>(GetCurrentItem()))
        return weapon->GetAimFrame(camera.offset, true);
    // Kept within the row's limits as they stand (VMin first, then VMax).
    const float pitch = std::min(std::max(WrapAngle180(GetViewPitch()), camera.vMin), camera.vMax);
    SetViewPitch(pitch);
    const qlr::Matrix33 orientation = qlr::Matrix33::FromAngles(0.0f, pitch, GetViewHeading(), 1.0f);
    // Along the controlled entity's view, its height turned over; the
    // carrier's own forward axis while nothing is controlled.
    InteractiveSession* session = InteractiveSession::Get();
    const GameEntity* controlled = session ? session->GetControlledEntity() : nullptr;
    const qlr::Vector3 view = controlled ? controlled->IGetMatrix().m[0] : IGetMatrix().m[0];
    const qlr::Vector3 forward(view.x, view.y, -view.z);
    const qlr::Vector3 position = GetOrigin() + forward * camera.offset.x + orientation.m[1] * camera.offset.y +
                                  IGetMatrix().m[2] * camera.offset.z;
    return qlr::Matrix43(orientation, position);
}

// ---------------------------------------------------------------------------
// Choosing the view

void Carrier::OnControlTaken()
{
    NavalVehicle::OnControlTaken();
    ChooseViewState();
}

void Carrier::ChooseViewState()
{
    const EntityBasic* record = GetOwner();
    if (!CarrierServices::Get().IsCarrierManualEnabled(record ? record->GetPlayer() : nullptr)) {
        m_viewState = ViewExternal;
    } else {
        EquipmentRack* rack = GetRack();
        if (rack && !rack->m_current) {
            const std::vector<Item*>& items = rack->GetItems();
            const auto* vehicle = dynamic_cast<const VehicleBasic*>(record);
            const std::int32_t stored = vehicle ? vehicle->GetGunnerState() : VehicleBasic::NoCrew;
            if (stored >= 0 && std::size_t(stored) < items.size()) {
                rack->SelectByIndex(std::size_t(stored));
            } else {
                for (std::size_t i = 0; i < items.size(); ++i) {
                    if (IsReadyToFire(items[i])) {
                        rack->SelectByIndex(i);
                        break;
                    }
                }
            }
        }
        m_viewState = rack && rack->m_current ? ViewGunner : ViewBridge;
    }
    if (IsControlled())
        SelectCamera(true);
}

void Carrier::SelectCamera(bool)
{
    if (GetTraits() & kOwnViewTrait)
        return;
    const int view = GetCurrentViewState();
    int layout = -1;
    if (view == ViewGunner) {
        layout = CameraValues(GetWeaponCamera()).id;
    } else if (view == ViewExternal) {
        layout = CameraValues(GetExteriorCamera()).id;
        // Nobody sits at a weapon position in the external view.
        if (EquipmentRack* rack = GetRack())
            rack->SelectByIndex(rack->GetItems().size());
    }
    CarrierViewServices& services = CarrierViewServices::Get();
    services.SwitchHUDLayout(layout);
    if (view == ViewExternal)
        services.SwitchCamera(this, "cam_extern");
    else if (view == ViewGunner)
        services.SwitchCamera(this, "cam_cannon");
}

void Carrier::UpdateHammerView()
{
    if (!m_hammerViewPending || GetCurrentViewState() == ViewHammerhead)
        return;
    m_hammerViewPending = false;
    if (IsControlled())
        SelectCamera(true);
}

// ---------------------------------------------------------------------------
// Weapons

void Carrier::NextWeapon()
{
    if (m_viewState != ViewGunner)
        return;
    NavalVehicle::NextWeapon();
    KeepWeaponPosition();
}

void Carrier::PreviousWeapon()
{
    if (m_viewState != ViewGunner)
        return;
    NavalVehicle::PreviousWeapon();
    KeepWeaponPosition();
}

void Carrier::KeepWeaponPosition()
{
    if (auto* vehicle = dynamic_cast<VehicleBasic*>(GetOwner()))
        vehicle->SetGunnerState(GetGunnerState());
}

std::int32_t Carrier::GetGunnerState() const
{
    const EquipmentRack* rack = GetRack();
    return rack && rack->m_current ? rack->IndexOf(rack->m_current) : VehicleBasic::NoCrew;
}

void Carrier::SteerWeapon(Weapon* weapon)
{
    if (m_viewState != ViewGunner || !weapon || !(weapon->GetHealth() > 0.0f))
        return;
    const float sensitivity = CarrierViewServices::Get().GetCameraSensitivity();
    float dx = 0.0f, dy = 0.0f;
    const EntityBasic* record = GetOwner();
    CarrierViewServices::Get().GetMouseDeltas(record ? record->GetPlayer() : nullptr, dx, dy);
    const float turn = GetViewHeading() + dx * sensitivity;
    const float pitch = GetViewPitch() + dy * sensitivity;
    if (!std::isfinite(turn) || !std::isfinite(pitch))
        return;
    weapon->SetAimAngles(turn, pitch);
    weapon->ApplyCurrentAim();
    SetViewHeading(weapon->GetYaw());
    SetViewPitch(weapon->GetPitch());
}

void Carrier::SetSteerInput(float value, bool forced)
{
    if (value > 0.0f && m_viewState != ViewGunner)
        return;
    if (WeaponsLocked())
        forced = true;
    NavalVehicle::SetFireTrigger(value, forced);
}

bool Carrier::AnnounceZoneHit(int argument, int zoneKind)
{
    const EntityBasic* record = GetOwner();
    const UnitOwner* owner = record ? record->GetPlayer() : nullptr;
    if (!owner || !owner->IsLocalOwner())
        return false;
    for (unsigned index = 0; index < RepairZoneCount; ++index) {
        if (RepairZoneKind(index) != zoneKind)
            continue;
        float health = 0.0f;
        if (!GetRepairZoneHealth(index, health))
            return false;
        CarrierViewServices::Get().QueueRadio(ZoneHitRadio + int(index), argument);
        return true;
    }
    return false;
}

} // namespace game
