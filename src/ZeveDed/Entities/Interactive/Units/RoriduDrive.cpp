// The Roridu's drive: its raycast body, drive states, steering, throttle,
// wheel pose, setting down on the ground, tracks and water transitions, and
// its frame.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/Interactive/Units/BulletWheeledBody.h"
#include "ZeveDed/Entities/Interactive/Units/GroundVehicleServices.h"
#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_logseam.h"
#include "datalib/generated/TemplateRecords.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "physics/qlr_bulletgeometry.h"
#include "resources/qlr_vobject.h"
#include "physics/qlr_bulletworld.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "world/qlr_baseworld.h"
#include "terrain/qlr_terrain.h"
#include "world/qlr_landmarkdecal.h"
#include "world/qlr_waterdecaldesc.h"
#include "ZeveDed/Entities/Records/EntityTemplateDescriptor.h"

namespace game {

namespace {

float LerpTo(float a, float b, float t)
{
    return a + (b - a) * t;
}

// The row's value when finite, else 0: no NaN reaches the body.
float RowValue(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

constexpr float RadToDeg = 57.2957795f;
// 20 degrees in radians.
constexpr float SteeringEase = 0.34906584f;

} // namespace

// ---------------------------------------------------------------------------
// The body

const char* Roridu::WheelMaterialName(std::uint32_t upgrades)
{
    static const char* const names[4] = {"material/bulletroriduwheel", "material/bulletroriduwheel_grimtread",
                                         "material/bulletroriduwheel_mud",
                                         "material/bulletroriduwheel_grimtread_mud"};
    const unsigned index = ((upgrades & UpgradeSnow) ? 1u : 0u) + ((upgrades & UpgradeMud) ? 2u : 0u);
    return names[index];
}

std::array<Roridu::WheelSetup, Roridu::WheelCount>
Roridu::LayoutWheels(const CGroundVehicleTemplate& row, const std::array<qlr::Vector3, WheelCount>& bones,
                     float wheelRadius)
{
    qlr::VehicleWheelParams params;
    params.suspensionStiffness = RowValue(row.SStiffness);
    params.suspensionCompression = RowValue(row.SCompression);
    params.suspensionDamping = RowValue(row.SDamping);
    params.maxSuspensionTravel = std::max(RowValue(row.SNomLength) - RowValue(row.SMinLength), 0.0f) * 32.0f;
    params.rollInfluence = RowValue(row.RollInfluence);
    std::array<WheelSetup, WheelCount> wheels;
    for (unsigned i = 0; i < WheelCount; ++i) {
        WheelSetup& wheel = wheels[i];
        wheel.connection = bones[i] + qlr::Vector3(0.0f, (i & 1) ? 8.0f : -8.0f, 14.0f);
        wheel.direction = qlr::Vector3(0.0f, 0.0f, -RowValue(row.SNomLength) * 32.0f);
        wheel.axle = qlr::Vector3(0.0f, 1.0f, 0.0f);
        wheel.radius = wheelRadius;
        wheel.params = params;
    }
    return wheels;
}

// The external bone index of steering bone i (-1 without the animation
// system or the bone).
int SteeringBone(unsigned i)
{
    static const char* const names[Roridu::WheelCount] = {"ror_steering_0", "ror_steering_1", "ror_steering_2",
                                                          "ror_steering_3", "ror_steering_4", "ror_steering_5"};
    return qlr::g_pAnimationSystem ? int(qlr::g_pAnimationSystem->GetBoneExternIndex(qlr::CStr(names[i]))) : -1;
}

std::array<qlr::Vector3, Roridu::WheelCount> Roridu::GetSteeringBonePositions()
{
    // The model's steering bones "ror_steering_0" to "ror_steering_5"; a
    // bone the model lacks puts its wheel at the origin.
    std::array<qlr::Vector3, WheelCount> bones;
    bones.fill(qlr::Vector3(0.0f, 0.0f, 0.0f));
    auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance());
    const qlr::MeshObject* mesh = instance ? instance->GetMeshObject() : nullptr;
    if (!mesh)
        return bones;
    for (unsigned i = 0; i < WheelCount; ++i) {
        const int bone = SteeringBone(i);
        const int node = bone >= 0 ? mesh->GetSkeleton().InternNodeIndex(qlr::uint(bone)) : -1;
        if (node >= 0 && qlr::uint(node) < instance->GetNumNodes())
            bones[i] = instance->GetNodeTransform(qlr::uint(node)).m[3];
    }
    return bones;
}

void Roridu::CreatePhysics(int layer)
{
    if (IsWreckNow()) {
        GroundVehicle::CreatePhysics(1024);
        return;
    }
    (void)layer;
    DestroyPhysics();
    const GameSession* game = GetGame();
    if (game && game->IsClient())
        return; // clients draw what the server sends
    qlr::BaseWorld* world = GetWorld();
    auto* physics = world ? dynamic_cast<qlr::BulletWorld*>(world->GetPhysics()) : nullptr;
    const CGroundVehicleTemplate* row = GetGroundVehicleRow();
    if (!physics || !row)
        return;
    const std::array<qlr::Vector3, WheelCount> bones = GetSteeringBonePositions();
    // The physics manager that made the world (the engine's).
    qlr::PhysicsManager* manager = physics->GetManager();
    if (!manager)
        manager = qlr::PhysicsManager::GetEngineManager();
    qlr::PhysicsMaterial* material = manager ? manager->FindMaterial(WheelMaterialName(UpgradeFlags())) : nullptr;
    const float mass = GetStyleInfo() ? GetStyleInfo()->weight : 0.0f;
    qlr::BulletVehicleController* vehicle =
        physics->CreateVehicle(this, qlr::Vector3(0.0f, 0.0f, 14.0f), mass, BodyLayer);
    if (!vehicle) {
        const qlr::VObject* visual = GetVObject();
        qlr::LogSeamF(4, "Entity '%s' has no physics geometry for object '%s'", GetSourceName().cstr(),
                      visual ? visual->GetName().cstr() : "");
        return;
    }
    float level = 0.0f;
    InteractiveSession* session = InteractiveSession::Get();
    if (session && session->GetWaterLevel(level)) {
        qlr::PhysicsMaterial* liquid = manager ? manager->FindMaterial("material/liquid") : nullptr;
        qlr::PhysicsController* water = session->GetWaterBody();
        if (liquid && water)
            vehicle->SetWaterLevel(level - 53.0f, liquid, water);
    }
    SortBodyElements(*vehicle);
    AddEquipmentGeometry(*vehicle);
    m_wheelRadius = 16.0f;
    for (const WheelSetup& wheel : LayoutWheels(*row, bones, m_wheelRadius))
        vehicle->AddWheel(wheel.connection, wheel.direction, wheel.axle, wheel.radius, wheel.params, material);
    vehicle->SetActive(qlr::AS_DEACTIVATE);
    m_physicsLayer = BodyLayer;
    SetWheeledBody(std::make_unique<BulletWheeledBody>(vehicle));
}

void Roridu::SortBodyElements(qlr::BulletVehicleController& vehicle)
{
    auto* geometry = dynamic_cast<qlr::BulletObjectGeometry*>(vehicle.GetObjectGeometry());
    if (!geometry)
        return;
    for (qlr::uint i = 0; i < geometry->GetNumElements(); ++i) {
        const qlr::BulletGeomElement& element = geometry->GetElement(i);
        const char* name = element.name.cstr();
        const bool line = element.kind == 1 && name && std::strstr(name, "Line");
        if (!line && element.kind != 4)
            continue;
        const qlr::uint found = name ? vehicle.FindElement(element.name) : 0xFFFFFFFFu;
        if (found != 0xFFFFFFFFu)
            vehicle.SetInteractionLayer(LineLayer, int(found));
    }
}

void Roridu::AddEquipmentGeometry(qlr::BulletVehicleController& vehicle)
{
    m_lineElementCount = 0;
    const EquipmentRack* rack = GetRack();
    if (!rack)
        return;
    Update();
    const qlr::Matrix43 inverse = IGetMatrix().Inverse();
    for (Item* item : rack->GetItems()) {
        qlr::Entity* entity = item;
        if (entity && entity->GetParent() && entity->GetParent() != this)
            entity = entity->GetParent();
        qlr::VObject* object = entity ? entity->GetVObject() : nullptr;
        auto* geometry = object ? static_cast<qlr::ObjectGeometry*>(object->GetGeometry()) : nullptr;
        if (!geometry || entity->GetParent() != this || geometry->GetNumElements() == 0)
            continue;
        std::vector<qlr::PhysicsGeomDef> elements(geometry->GetNumElements());
        geometry->FillGeomDefs(elements.data(), qlr::uint(elements.size()));
        const qlr::Matrix43 placement = entity->IGetMatrix() * inverse;
        for (qlr::PhysicsGeomDef& element : elements) {
            element.transform = element.transform * placement;
            element.childIndex = -1;
        }
        vehicle.AddGeoms(elements.data(), qlr::uint(elements.size()), EquipmentLayer);
        for (const qlr::PhysicsGeomDef& element : elements)
            if (element.childIndex >= 0 && m_lineElementCount < m_lineElements.size())
                m_lineElements[m_lineElementCount++] = qlr::uint(element.childIndex);
    }
}

qlr::Entity* Roridu::GetTerrainEntity()
{
    qlr::BaseWorld* world = GetWorld();
    qlr::Terrain* terrain = world && world->GetTerrainsCount() > 0 ? world->GetTerrain(0) : nullptr;
    return terrain ? dynamic_cast<qlr::Entity*>(terrain->GetEntity()) : nullptr;
}

void Roridu::UpdateTerrainBlocks()
{
    qlr::BaseWorld* world = GetWorld();
    qlr::PhysicsWorld* physics = world ? world->GetPhysics() : nullptr;
    if (!physics || !GetWheeledBody() || m_lineElementCount == 0)
        return;
    const bool upright = IGetMatrix().m[2].z > 0.5f;
    if (upright && !HasTerrainBlocks()) {
        qlr::Entity* terrain = GetTerrainEntity();
        if (!terrain)
            return;
        for (unsigned i = 0; i < m_lineElementCount; ++i) {
            qlr::InteractionBlock* block = physics->CreateInteractionBlock(this, m_lineElements[i], terrain);
            m_terrainBlocks[i] = block ? block->GetHandleSerial() : 0u;
        }
    } else if (!upright && HasTerrainBlocks()) {
        DestroyTerrainBlocks();
    }
}

void Roridu::DestroyTerrainBlocks()
{
    qlr::BaseWorld* world = GetWorld();
    qlr::PhysicsWorld* physics = world ? world->GetPhysics() : nullptr;
    for (qlr::uint& serial : m_terrainBlocks) {
        qlr::InteractionBlock* block = physics && serial ? physics->FindInteractionBlock(serial) : nullptr;
        if (block)
            physics->DestroyInteractionBlock(block);
        serial = 0;
    }
}

qlr::InteractionBlock* Roridu::GetTerrainBlock(unsigned i) const
{
    qlr::BaseWorld* world = GetWorld();
    qlr::PhysicsWorld* physics = world ? world->GetPhysics() : nullptr;
    const qlr::uint serial = GetTerrainBlockSerial(i);
    return physics && serial ? physics->FindInteractionBlock(serial) : nullptr;
}

void Roridu::DestroyPhysics()
{
    DestroyTerrainBlocks();
    SetWheeledBody(nullptr);
    GroundVehicle::DestroyPhysics();
}

// ---------------------------------------------------------------------------
// Drive states

void Roridu::ApplyBrakes(float brake)
{
    WheeledBody* body = GetWheeledBody();
    if (!body)
        return;
    for (unsigned i = 0; i < WheelCount; ++i) {
        body->ApplyEngineForce(i, 0.0f);
        body->SetBrake(i, brake);
    }
}

void Roridu::ApplyDrive(float throttle, float maxSpeed, float power)
{
    WheeledBody* body = GetWheeledBody();
    if (!body)
        return;
    // A top speed that is not positive allows no drive.
    const float factor = maxSpeed > 0.0f && std::isfinite(maxSpeed)
                             ? std::clamp(1.0f - std::fabs(body->GetSpeed() / maxSpeed), 0.0f, 1.0f)
                             : 0.0f;
    const float force = RowValue(factor * throttle * RowValue(power));
    for (unsigned i = 0; i < WheelCount; ++i) {
        body->ApplyEngineForce(i, force);
        body->SetBrake(i, 0.0f);
    }
}

void Roridu::BrakeAndSettle(float brake)
{
    const GameSession* game = GetGame();
    if (!(game && game->IsClient()))
        ApplyBrakes(brake);
    if (IsInWater())
        PlaySailEnd();
}

void Roridu::SetDriveState(RoriduDriveState state)
{
    if (!GetWheeledBody())
        return;
    const CGroundVehicleTemplate* row = GetGroundVehicleRow();
    const float factor = GetFuelLeft() <= 0.0f ? 0.0f : 1.0f;
    const GameSession* game = GetGame();
    switch (state) {
    case RoriduDriveState::Parked:
        if (!(game && game->IsClient()))
            ApplyBrakes(100.0f);
        break;
    case RoriduDriveState::Braked:
    case RoriduDriveState::Stopping:
        BrakeAndSettle(100.0f);
        break;
    case RoriduDriveState::Driving:
        ApplyBrakes(0.0f);
        break;
    case RoriduDriveState::StartForward:
        if (row)
            ApplyDrive(factor, row->ForwardSpeed * m_speedFactor, row->ForwardPower * m_speedFactor);
        state = RoriduDriveState::Driving;
        break;
    case RoriduDriveState::Reversing:
        if (row)
            ApplyDrive(factor, row->BackSpeed * m_speedFactor, row->BackPower * m_speedFactor);
        break;
    }
    m_driveState = std::int32_t(state);
}

// ---------------------------------------------------------------------------
// The drive step

float Roridu::SteeringOf(const CGroundVehicleTemplate& row, bool ai, bool inWater) const
{
    float rate = RowValue(ai ? row.AISteeringSpeed : row.PlayerSteeringSpeed);
    float gain = RowValue(ai ? row.AISteeringMult : row.PlayerSteeringMult);
    if (ai && inWater) {
        gain *= 0.2f;
    } else if (ai) {
        const float difference = std::fabs(m_steering - m_steeringTarget);
        if (difference < SteeringEase)
            gain = LerpTo(0.01f, gain, difference / SteeringEase);
    } else if (m_steeringTarget != 0.0f) {
        rate *= 0.5f;
    }
    const float dt = TimeSlice();
    return std::clamp(LerpTo(m_steering, m_steeringTarget * gain, dt * rate), -MaxSteering, MaxSteering);
}

void Roridu::UpdateDrive()
{
    const CGroundVehicleTemplate* row = GetGroundVehicleRow();
    WheeledBody* body = GetWheeledBody();
    if (!row || !body)
        return;
    const float dt = TimeSlice();
    m_targetSpeed = std::clamp(LerpTo(m_targetSpeed, row->Speed, dt * 1000.0f), std::min(m_targetSpeed, row->Speed),
                               std::max(m_targetSpeed, row->Speed));
    const float control = (IsWreckNow() && m_wreckTime > 0.0f) ? 0.0f : 1.0f;
    m_speedFactor = GetForsageTime() > 0.0f ? RowValue(row->Forsage) : 1.0f;

    const bool ai = IsAIDriven();
    float throttle = 0.0f;
    if (ai && GetAI() && HasTelemetry()) {
        Forsage(false);
        qlr::Vector3 desired = GetAI()->GetMoveVector();
        const float length = desired.Length();
        throttle = length * control;
        float angle = 0.0f;
        bool computed = false;
        if (length > 0.0f) {
            desired = desired * (1.0f / length);
            const qlr::Vector3 forward = IGetMatrix().m[0];
            bool backing = false;
            if (throttle > 0.0f && qlr::Vector3::Dot(GetAI()->m_movement.facing, desired) < 0.9f) {
                throttle = -throttle;
                backing = true;
            }
            const qlr::Vector3 velocity = GetPhysics() ? GetPhysics()->GetVelocity() : qlr::Vector3(0, 0, 0);
            if (!backing && throttle > 0.0f && qlr::Vector3::Dot(desired, velocity) < 0.0f &&
                qlr::Vector3::Dot(desired, forward) < 0.0f) {
                computed = false;
            } else {
                const qlr::Vector3 axis = backing ? forward * -1.0f : forward;
                float difference = AngleDifference(std::atan2(desired.y, desired.x) * RadToDeg,
                                                   std::atan2(axis.y, axis.x) * RadToDeg) *
                                   control;
                if (!backing)
                    difference = -difference;
                angle = difference;
                computed = true;
            }
        }
        m_steeringTarget = computed ? angle / RadToDeg : 0.0f;
        throttle = std::clamp(throttle / 480.0f, -1.0f, 1.0f);
    } else if (!IsAnimatedMotion() && !ai && IsSelected() && HasTelemetry()) {
        GroundVehicleServices::DriveInput input;
        GroundVehicleServices::Get().GetDriveInput(this, input);
        const float axis = std::clamp(input.throttle[0] + input.throttle[1] + input.throttle[2], -1.0f, 1.0f);
        throttle = axis * control;
        if (axis == 0.0f) {
            m_throttleHold = std::max(m_throttleHold - dt, 0.0f);
            if (m_throttleHold > 0.0f)
                throttle = m_throttleHold * m_throttleHold * m_throttleHold * m_throttleHold;
        } else if (axis > 0.0f) {
            m_throttleHold = 1.0f;
        }
        Forsage(input.afterburner[0] || input.afterburner[1]);
        const float steer = input.steeringDirect != 0.0f
                                ? input.steeringDirect
                                : std::clamp(input.steering[0] + input.steering[1], -1.0f, 1.0f);
        m_steeringTarget = -(steer * control * 180.0f * MaxSteering / 20.0f);
    }
    // The AI hears the Roridu by its throttle.
    if (EntityAI* agent = GetAI(); agent && m_aiHelper) {
        const CEntityTemplate* entity = GetStyleInfo() ? GetStyleInfo()->entity : nullptr;
        agent->m_noise =
            std::fabs(RowValue(throttle)) * (entity ? RowValue(entity->MotionNoiseDistance) : 0.0f) * 2.0f * 32.0f;
    }
    if (!IsAnimatedMotion())
        m_steering = SteeringOf(*row, ai, IsInWater());
    if (IsSelected())
        UpdateMountAim();

    // The drive states.
    if (GetFuelLeft() <= 0.0f)
        throttle = 0.0f;
    throttle = RowValue(throttle);
    m_lastThrottle = throttle;
    switch (RoriduDriveState(m_driveState)) {
    case RoriduDriveState::Braked:
        if (throttle > 0.0f)
            SetDriveState(RoriduDriveState::StartForward);
        else if (throttle < 0.0f)
            SetDriveState(RoriduDriveState::Reversing);
        break;
    case RoriduDriveState::Driving:
        if (throttle <= 0.0f)
            SetDriveState(RoriduDriveState::Stopping);
        else
            ApplyDrive(throttle, row->ForwardSpeed * m_speedFactor, row->ForwardPower * m_speedFactor);
        break;
    case RoriduDriveState::Stopping:
        if (std::fabs(body->GetSpeed()) < 7.0f) {
            for (unsigned i = 0; i < WheelCount; ++i)
                body->ApplyEngineForce(i, 0.0f);
            if (throttle > 0.0f)
                SetDriveState(RoriduDriveState::StartForward);
            else if (throttle < 0.0f)
                SetDriveState(RoriduDriveState::Reversing);
        }
        m_throttleHold = 0.0f;
        break;
    case RoriduDriveState::Reversing:
        if (throttle >= 0.0f)
            SetDriveState(RoriduDriveState::Stopping);
        else
            ApplyDrive(throttle, row->BackSpeed * m_speedFactor, row->BackPower * m_speedFactor);
        m_throttleHold = 0.0f;
        break;
    default:
        break;
    }

    // The three axles.
    const float s = m_steering;
    const float a = RowValue(row->AckermanRatio);
    const float left = s > 0.0f ? s * (1.0f - a) : s * (1.0f + a);
    const float right = s > 0.0f ? s * (1.0f + a) : s * (1.0f - a);
    const float centre = RowValue(row->CenterAxleRatio);
    const float rear = RowValue(row->RearAxleRatio);
    body->SetSteering(0, left);
    body->SetSteering(1, right);
    body->SetSteering(2, left * centre);
    body->SetSteering(3, right * centre);
    body->SetSteering(4, left * rear);
    body->SetSteering(5, right * rear);

    if (IsInWater())
        UpdateWake(throttle);

    const qlr::Vector3 velocity = GetPhysics() ? GetPhysics()->GetVelocity() : qlr::Vector3(0, 0, 0);
    SetEngineLoad(IsCargo() ? 0.0f : std::min(velocity.Length(), 512.0f) / 512.0f);
}

void Roridu::UpdateWake(float throttle)
{
    const CVehicleTemplate* vehicle = GetVehicleRow();
    const CNavalVehicleTemplate* naval = vehicle ? vehicle->NavalVehicle_idRef : nullptr;
    const CNavalVehicleWaveTemplate* wave = naval && naval->ID != -1 ? naval->WaveRef : nullptr;
    if (wave && wave->ID == -1)
        wave = nullptr;
    const float maxSpeed = wave ? RowValue(wave->MaxSpeed) : 0.0f;
    // A wave row without a top speed gives no speed share.
    const float share = maxSpeed > 0.0f ? std::clamp(GetSpeedKmh(), 0.0f, maxSpeed) / maxSpeed : 0.0f;
    if (IsPlayerControlled())
        GroundVehicleServices::Get().SetCameraWaterSpeed(share);
    const GroundVehicleServices::WaterDecalDefinition* definition =
        GroundVehicleServices::Get().GetWaterDecal(WakeDecalId);
    qlr::BaseWorld* world = GetWorld() ? GetWorld() : qlr::BaseWorld::Current();
    if (!definition || !wave || !world || !(m_flags & Amphibious))
        return;
    if (!(std::fabs(throttle) > RowValue(wave->Power) || std::fabs(GetSpeedKmh()) > RowValue(wave->MinSpeed)))
        return;
    const qlr::Vector3 position = GetOrigin();
    if ((position - m_lastWakePosition).LengthSquared() <= 4096.0f)
        return;
    m_lastWakePosition = position;
    const qlr::Vector3 forward = IGetMatrix().m[0];
    qlr::Vector2 heading(forward.x, forward.y);
    if (throttle < 0.0f)
        heading = qlr::Vector2(-heading.x, -heading.y);
    const float length = std::sqrt(heading.x * heading.x + heading.y * heading.y);
    heading = length > 0.0f ? qlr::Vector2(heading.x / length, heading.y / length) : qlr::Vector2(1.0f, 0.0f);
    const float ahead = LerpTo(-64.0f, 96.0f, share);
    const qlr::Vector3 centre(position.x + heading.x * ahead, position.y + heading.y * ahead,
                              std::max(position.z, 7.5f));
    const float grow = 0.8f * share + 0.2f;
    const qlr::WaterDecalDesc desc(centre, qlr::Vector2(heading.x * -0.15f, heading.y * -0.15f), heading,
                                   qlr::Vector2(0.0f, -0.1f), definition->size[0] * grow * 1.8f,
                                   definition->size[1] * grow * 2.25f, definition->material);
    world->AddWaterDecal(&desc, definition->lifetime * grow, this);
}

// ---------------------------------------------------------------------------
// The wheels

void Roridu::UpdateWheelPose(unsigned wheel, float rollAngle, float suspension)
{
    if (wheel >= WheelCount)
        return;
    if (m_wheels[wheel])
        m_wheels[wheel]->SetAngles(qlr::Vector3(-rollAngle * RadToDeg, 90.0f, (wheel & 1) ? 180.0f : 0.0f));
    auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance());
    if (!instance)
        return;
    // The class's bone table: the steering bones first, then the six
    // suspension bones.
    const EntityTemplateDescriptor* record = GetDescriptor();
    const int suspensionBone = record ? record->GetBone(wheel + WheelCount) : -1;
    if (suspensionBone >= 0 && std::isfinite(suspension))
        instance->SetAdditionalLocalTransform(this, qlr::uint(suspensionBone), qlr::Vector3(0.0f, 0.0f, 0.0f),
                                              qlr::Vector3(0.0f, 0.0f, -(suspension - m_wheelRadius)), 1.0f);
    // The steering bone turns by the wheel's steering angle.
    WheeledBody* body = GetWheeledBody();
    int bone = record ? record->GetBone(wheel) : -1;
    if (bone < 0)
        bone = SteeringBone(wheel);
    if (body && bone >= 0)
        instance->SetAdditionalLocalTransform(this, qlr::uint(bone),
                                              qlr::Vector3(0.0f, body->GetSteering(wheel) * RadToDeg, 0.0f),
                                              qlr::Vector3(0.0f, 0.0f, 0.0f), 1.0f);
}

const CComponentTemplate* Roridu::GetWheelModelRow() const
{
    const CGroundVehicleTemplate* row = GetGroundVehicleRow();
    return row && row->WheelModelRef && row->WheelModelRef->ID != -1 ? row->WheelModelRef : nullptr;
}

void Roridu::CreateWheelEntities()
{
    if (IsWreckNow())
        return;
    const CComponentTemplate* model = GetWheelModelRow();
    for (unsigned i = 0; i < WheelCount; ++i) {
        if (m_wheels[i])
            continue;
        qlr::Entity* wheel = GroundVehicleServices::Get().CreateWheel(this, model, 10 + i);
        if (!wheel)
            continue;
        wheel->ClearFlags(512);
        m_wheels[i] = wheel;
    }
}

void Roridu::DestroyWheelEntities()
{
    for (unsigned i = 0; i < WheelCount; ++i) {
        EndTrack(i, 0.0f);
        if (qlr::Entity* wheel = m_wheels[i]) {
            m_wheels[i] = nullptr;
            GroundVehicleServices::Get().DestroyWheel(wheel);
        }
    }
}

void Roridu::UpdateWheels()
{
    const EntityBasic* record = GetOwner();
    if (!(record && record->IsDummy() && !GetPhysics())) {
        UpdateHUDTarget();
        SetFlagBit(AimUpdatePending, false);
    }
    const GameSession* game = GetGame();
    if (IsWreckNow() || (game && game->IsClient()))
        return;
    if (game && game->IsServer())
        GroundVehicleServices::Get().UpdateNetObject(this, GetNetObjectId());
    WheeledBody* body = GetWheeledBody();
    if (!body)
        return;
    const float dt = TimeSlice();
    const bool inWater = IsInWater();
    const CGroundVehicleTemplate* row = GetGroundVehicleRow();
    for (unsigned i = 0; i < WheelCount && i < body->GetNumWheels(); ++i) {
        const float r = body->GetWheelAngle(i);
        if (!inWater)
            m_wheelSpin[i] += m_wheelAngle[i] - r;
        m_wheelSpin[i] = LerpTo(m_wheelSpin[i], 0.0f, dt * 10.0f);
        if (!inWater)
            m_wheelAngle[i] = r;
        else if (m_wheelAngle[i] != 0.0f)
            m_wheelAngle[i] = LerpTo(m_wheelAngle[i], 0.0f, dt * 2.0f);
        qlr::WheelContactInfo info;
        body->GetWheelContact(i, info);
        const float suspension = info.type == qlr::WheelContactInfo::WATER && row ? RowValue(row->SNomLength) * 32.0f
                                                                                  : info.suspensionLength;
        UpdateWheelPose(i, m_wheelAngle[i], suspension);
    }
    if (IsPlayerControlled()) {
        if (m_creakTimer > 0.0f) {
            m_creakTimer = std::max(m_creakTimer - dt, 0.0f);
        } else if (std::fabs(body->GetWheelSuspensionLength(0) - body->GetWheelSuspensionLength(5)) > 0.1f) {
            PlaySetSound("creak");
            m_creakTimer = 1.0f;
        }
    }
    m_frameCounter = 0;
}

void Roridu::ResetGroundContacts()
{
    m_fallStartHeight = GetOrigin().z;
    for (GroundContact& record : GetGroundContacts())
        record.contactPoint.z = GetOrigin().z;
    ClearGroundFlags(0x301);
}

void Roridu::SetAmphibious(bool on)
{
    SetFlagBit(Amphibious, on);
    if (!on)
        ClearGroundFlags(0x301);
}

void Roridu::SettleOnGround(const qlr::Vector3& position, float)
{
    WheeledBody* body = GetWheeledBody();
    InteractiveSession* session = InteractiveSession::Get();
    if (IsWreckNow() || !body || !session)
        return;
    std::vector<qlr::Vector3> hits;
    for (unsigned i = 0; i < WheelCount && i < body->GetNumWheels(); ++i) {
        if (m_wheels[i])
            m_wheels[i]->FilterNextTrace();
        const qlr::Vector3 from = body->GetWheelEndPosition(i) + qlr::Vector3(0.0f, 0.0f, 16.0f);
        InteractiveSession::GroundHit hit;
        if (session->TraceGround(from, from - qlr::Vector3(0.0f, 0.0f, 1024.0f), this, false, hit))
            hits.push_back(hit.point);
    }
    if (hits.empty())
        return;
    std::vector<qlr::Vector3> chosen;
    std::vector<qlr::Vector3> remaining = hits;
    for (int pass = 0; pass < 3 && !remaining.empty() && hits.size() > 2; ++pass) {
        std::size_t best = remaining.size();
        for (std::size_t k = 0; k < remaining.size(); ++k) {
            if (chosen.size() == 2) {
                qlr::Vector3 d1 = chosen[1] - chosen[0];
                qlr::Vector3 d2 = remaining[k] - chosen[1];
                d1.z = d2.z = 0.0f;
                const float l1 = d1.Length(), l2 = d2.Length();
                if (l1 <= 0.0f || l2 <= 0.0f || std::fabs(qlr::Vector3::Dot(d1, d2) / (l1 * l2)) > 0.9f)
                    continue;
            }
            if (best == remaining.size() || remaining[k].z > remaining[best].z)
                best = k;
        }
        if (best == remaining.size())
            break;
        chosen.push_back(remaining[best]);
        remaining.erase(remaining.begin() + std::ptrdiff_t(best));
    }
    qlr::Vector3 normal(0.0f, 0.0f, 1.0f);
    qlr::Vector3 onPlane;
    if (chosen.size() == 3) {
        normal = qlr::Vector3::Cross(chosen[1] - chosen[0], chosen[2] - chosen[0]);
        const float length = normal.Length();
        normal = length > 0.0f ? normal * (1.0f / length) : qlr::Vector3(0.0f, 0.0f, 1.0f);
        if (normal.z < 0.0f)
            normal = normal * -1.0f;
        onPlane = chosen[0];
    } else {
        float top = hits[0].z;
        for (const qlr::Vector3& h : hits)
            top = std::max(top, h.z);
        onPlane = qlr::Vector3(0.0f, 0.0f, top);
    }
    if (normal.z < 0.5f)
        return;
    // The suspension length comes back in metres and is added as it is.
    const qlr::Vector3 raised = position + qlr::Vector3(0.0f, 0.0f, body->GetWheelSuspensionLength(0));
    const qlr::Vector3 projected = raised - normal * qlr::Vector3::Dot(raised - onPlane, normal);
    qlr::Matrix43 matrix = IGetMatrix();
    matrix.m[2] = normal;
    matrix.m[1] = qlr::Vector3::Cross(normal, matrix.m[0]);
    matrix.m[0] = qlr::Vector3::Cross(matrix.m[1], normal);
    matrix.m[3] = projected;
    SetMatrix(matrix);
}

// ---------------------------------------------------------------------------
// Water, tracks and surface

void Roridu::EnterWater(float a, float b)
{
    GroundVehicle::EnterWater(a, b);
    SetAgentSpeed(0.7f);
}

void Roridu::LeaveWater()
{
    GroundVehicle::LeaveWater();
    SetAgentSpeed(1.0f);
}

void Roridu::SetAgentSpeed(float share)
{
    EntityAI* ai = GetAI();
    const CGroundVehicleTemplate* row = GetGroundVehicleRow();
    if (ai && ai->m_hasMovement && row)
        ai->m_movement.speedSetting = RowValue(row->ForwardSpeed) * KmhToUnits * share;
}

void Roridu::SetWaterMode(bool enter, bool splash)
{
    if (enter)
        GroundVehicle::EnterWater(0.0f, 0.0f);
    else
        GroundVehicle::LeaveWater();
    if (splash)
        SpawnWaterSplash(false);
}

void Roridu::SpawnWaterSplash(bool playSound)
{
    if (playSound)
        PlaySetSound("towater");
    qlr::Vector3 position = GetOrigin();
    auto& records = GetGroundContacts();
    if ((GetGroundFlags() & FrontAxleInWater) && !records.empty())
        position = records[0].contactPoint;
    else if (records.size() > 5)
        position = records[5].contactPoint;
    const CVehicleTemplate* vehicle = GetVehicleRow();
    const CNavalVehicleTemplate* naval = vehicle ? vehicle->NavalVehicle_idRef : nullptr;
    if (naval && naval->ID != -1 && naval->SplashParticleRef)
        if (qlr::Entity* splashEffect =
                GroundVehicleServices::Get().StartParticle(naval->SplashParticle, position, GetAngles()))
            splashEffect->SetFlags(0x8000);
}

void Roridu::EndTrack(unsigned wheel, float fadeTime)
{
    if (wheel >= WheelCount)
        return;
    Track& track = m_tracks[wheel];
    if (track.decal)
        track.decal->Finalize(fadeTime >= 0.01f, fadeTime >= 0.01f ? fadeTime : 8.0f);
    track.decal = nullptr;
    track.distance = 0.0f;
}

bool Roridu::AddTrackPoint(unsigned wheel, const GroundContact& contact, const qlr::Vector3&)
{
    // A surface without a track material keeps no tracks.
    qlr::Material* material = GroundVehicleServices::Get().GetTrackMaterial(int(contact.SurfaceIndex()));
    qlr::BaseWorld* world = GetWorld() ? GetWorld() : qlr::BaseWorld::Current();
    if (!material || !world || wheel >= WheelCount)
        return false;
    Track& track = m_tracks[wheel];
    const qlr::Vector3& point = contact.contactPoint;
    const qlr::Vector3& normal = contact.contactNormal;
    if (!track.decal) {
        track.distance = 0.0f;
        track.decal =
            world->CreateLandMarkDecal(contact.groundEntity, point, normal, 24.0f, 20.0f, material, nullptr, 0.0f);
        return true;
    }
    switch (track.decal->IsValidForAdding(contact.groundEntity, material, point)) {
    case qlr::LANDMARK_ADD: {
        track.distance += (point - track.lastContactPoint).Length();
        if (!track.decal->AddPoint(point, normal, std::min(1.0f, track.distance / 16.0f)))
            EndTrack(wheel, 0.0f);
        break;
    }
    case qlr::LANDMARK_CONTINUE: {
        const float distance = track.distance + (point - track.decal->GetLastPointWC()).Length();
        qlr::LandMarkDecal* next =
            world->CreateLandMarkDecal(contact.groundEntity, point, normal, 24.0f, 20.0f, material, track.decal,
                                       std::min(1.0f, distance / 16.0f));
        EndTrack(wheel, 16.0f);
        track.decal = next;
        track.distance = distance;
        break;
    }
    default:
        EndTrack(wheel, 16.0f);
        track.decal =
            world->CreateLandMarkDecal(contact.groundEntity, point, normal, 24.0f, 20.0f, material, nullptr, 0.0f);
        break;
    }
    return true;
}

void Roridu::FlattenGrassAt(const GroundContact& contact, const qlr::Vector3& point)
{
    if (!contact.terrainObject)
        return;
    qlr::BaseWorld* world = GetWorld();
    if (qlr::Terrain* terrain = world && world->GetTerrainsCount() > 0 ? world->GetTerrain(0) : nullptr)
        terrain->FlattenGrass(qlr::Vector2(point.x, point.y), 1.0f, false);
}

void Roridu::UpdateGroundEffects()
{
    auto& records = GetGroundContacts();
    if (records.empty())
        return;
    m_groundContactShare = 0.0f;
    WheeledBody* body = GetWheeledBody();
    if (body) {
        const unsigned k = GetDustCursor() % WheelCount;
        float extra = 0.0f;
        if (IsInWater() && GetSpeedKmh() > 6.0f)
            extra = std::clamp(GetSpeedKmh() - 6.0f, 0.0f, 24.0f) / 48.0f + 0.5f;
        UpdateDust(std::fabs(std::clamp(m_wheelSpin[k] + extra, -1.0f, 1.0f)));
    }
    // The axles' water state.
    const bool front = IsWheelInWater(0) && IsWheelInWater(1);
    const bool frontOut = !IsWheelInWater(0) && !IsWheelInWater(1);
    const bool rear = IsWheelInWater(4) && IsWheelInWater(5);
    const bool rearOut = !IsWheelInWater(4) && !IsWheelInWater(5);
    bool inWater = false;
    if (m_flags & Amphibious) {
        if (front)
            SetGroundFlags(FrontAxleInWater);
        else if (frontOut)
            ClearGroundFlags(FrontAxleInWater);
        if (rear)
            SetGroundFlags(RearAxleInWater);
        else if (rearOut)
            ClearGroundFlags(RearAxleInWater);
        inWater = (GetGroundFlags() & (FrontAxleInWater | RearAxleInWater)) != 0;
    }
    if (inWater != IsInWater())
        SetWaterMode(inWater, true);

    int candidate = GetSurfaceType();
    bool wet = false;
    if (IsInWater()) {
        for (unsigned k = 0; k < WheelCount; ++k)
            EndTrack(k, 8.0f);
    } else {
        float level = 0.0f;
        InteractiveSession* session = InteractiveSession::Get();
        const bool water = session && session->GetWaterLevel(level);
        const bool moving = IsInAnimatedMotion() && GetPhysics() && GetPhysics()->GetVelocity().Length() > 5.0f;
        const CGroundVehicleTemplate* row = GetGroundVehicleRow();
        const float offset = row ? RowValue(row->DecalOffset) : 0.0f;
        const qlr::Vector3 down = IGetMatrix().m[2] * -1.0f;
        const qlr::Vector3 grassOffset = down * (-m_wheelRadius * 1.5f);
        for (unsigned k = 0; k < WheelCount && k < records.size(); ++k) {
            const GroundContact& contact = records[k];
            const bool touching = contact.contactFraction != 1.0f;
            if (touching) {
                m_groundContactShare += 1.0f / 6.0f;
                if (water && level > contact.contactPoint.z)
                    wet = true;
            }
            if (m_driveState == std::int32_t(RoriduDriveState::Braked) && !moving) {
                EndTrack(k, 8.0f);
                continue;
            }
            Track& track = m_tracks[k];
            qlr::Vector3 wheelPoint = GetWheelPosition(k);
            if (m_wheels[k])
                wheelPoint = wheelPoint + m_wheels[k]->IGetMatrix().m[1] * offset;
            if ((wheelPoint - track.lastWheelPoint).LengthSquared() < 2.0f)
                continue;
            track.lastWheelPoint = wheelPoint;
            if (!touching) {
                EndTrack(k, 8.0f);
                continue;
            }
            candidate = int(contact.SurfaceIndex());
            if (AddTrackPoint(k, contact, wheelPoint)) {
                track.lastContactPoint = contact.contactPoint;
                FlattenGrassAt(contact, wheelPoint + grassOffset);
            }
        }
    }
    if (IsInWater())
        candidate = SurfaceSailing;
    else if (wet)
        candidate = SurfaceLiquid;
    const float limit = (GetSurfaceType() == SurfaceLiquid && candidate == SurfaceSailing) ? 1.0f : 0.5f;
    m_surfaceSwitchTimer = std::min(m_surfaceSwitchTimer + TimeSlice(), limit);
    if (m_surfaceSwitchTimer >= limit) {
        m_surfaceType = candidate;
        m_surfaceSwitchTimer = 0.0f;
    }
}

// ---------------------------------------------------------------------------
// The frame

void Roridu::EOnPhysicsMove(qlr::Entity*, int)
{
    UpdateWheels();
}

void Roridu::EOnFrame(qlr::Entity*, int)
{
    qlr::BaseWorld* world = GetWorld();
    const qlr::uint frame = world ? world->GetFrameCount() : 0;
    const GameSession* game = GetGame();
    const bool client = game && game->IsClient();
    UpdatePlanPathDisplay();
    if (client)
        OnViewChanged();
    else if (game && game->IsServer())
        m_visibleFrame = frame;
    if (IsSelected())
        RefreshCameraMode();
    const bool physics = GetWheeledBody() != nullptr;
    if ((m_flags & AimUpdatePending) || (!physics && !client))
        UpdateHUDTarget();
    if (IsDummyUnit()) {
        Forsage(false);
        return;
    }
    UpdateCrashTimers();
    // Out of its bay the Roridu burns the fuel of its record.
    if (EntityBasic* record = GetOwner(); record && record->IsActive() && world)
        record->ConsumeFuel(float(world->GetTimeSlice()));
    if (m_visibleFrame != frame)
        AdvanceDustCursor();
    UpdateStrategicPath(32.0f);
    if (!IsWreckNow() && physics) {
        UpdateTerrainBlocks();
        UpdateDrive();
        UpdateBurnDamage(IsInWater());
        UpdateBurnEffect();
    }
    if (m_flags & CapsuleUsePending)
        ConsumeCapsuleItem();
    UpdateEngineSound();
    if (IsAIDriven())
        UpdateAIWeaponAim();
    SimulateItems();
    if (!IsWreckNow() && physics && m_visibleFrame == frame)
        UpdateGroundEffects();
    SetFlagBit(AimUpdatePending, true);
    if (!IsInWater() && m_groundContactShare <= 0.0f)
        UpdateFall();
    UpdateShakes();
    if (m_frameCounter < 7)
        ++m_frameCounter;
    else
        m_wheelSpin.fill(0.0f);
    if (m_wreckTime > 0.0f) {
        TickWreck(TimeSlice());
        return;
    }
    if (IsPlayerControlled()) {
        // A weapon on a turret of its own (a mount entity) tells how ready
        // its ballistic aim is.
        const auto* weapon = dynamic_cast<const Weapon*>(GetCurrentItem());
        if (weapon && weapon->GetMountEntity())
            UpdatePlayerAimReadiness();
    }
    if (physics) {
        const EntityBasic* record = GetOwner();
        const UnitOwner* owner = record ? record->GetPlayer() : nullptr;
        if (owner && owner->IsLocalOwner())
            UpdateClimateDamage(false);
    }
    if (m_linkedObject.Get())
        CheckLink();
    if (!HasTelemetry())
        UpdateDestructCountdown();
}

} // namespace game
