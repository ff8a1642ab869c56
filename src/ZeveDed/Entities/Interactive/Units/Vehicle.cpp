#include "ZeveDed/Entities/Interactive/Units/Vehicle.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_serialize.h"
#include "datalib/generated/TemplateRecords.h"
#include "models/qlr_animation.h"
#include "physics/qlr_physactor.h"
#include "physicsapi/qlr_physics.h"
#include "resources/qlr_vobject.h"
#include "world/qlr_baseworld.h"
#include "sound/qlr_xsoundset.h"
#include "sound/qlr_xsoundsetref.h"
#include "world/qlr_shapes.h"

namespace game {

namespace {

// The animation channels of a vehicle's placement: the transform, and the
// optional second channel.
constexpr qlr::uint PlacementChannel = 5;
constexpr qlr::uint SecondChannel = 6;
// A placement velocity above this is no movement.
constexpr float MaxPlacementSpeed = 10000.0f;
// The debug graph's line shapes.
constexpr qlr::uint GraphLineFlags = 50;

bool LocalVehicle(const EntityBasic* record)
{
    return record && record->GetPlayer() && record->GetPlayer()->IsLocalOwner();
}

} // namespace

Vehicle::Vehicle(const qlr::Class* cls, const qlr::EntitySource* source) : Unit(cls, source) {}

Vehicle::~Vehicle()
{
    delete m_actorController;
}

void Vehicle::SetActorController(qlr::PhysActorController* controller)
{
    if (controller == m_actorController)
        return;
    delete m_actorController;
    m_actorController = controller;
}

qlr::AAB Vehicle::GetUserBoundBox()
{
    qlr::VObject* object = GetVObject();
    if (!object)
        return Entity::GetUserBoundBox();
    qlr::AAB box = object->GetBoundingBox();
    box.max = box.max + qlr::Vector3(192.0f, 32.0f, 32.0f);
    box.min = box.min + qlr::Vector3(0.0f, -32.0f, -32.0f);
    const qlr::Matrix43& matrix = IGetMatrix();
    qlr::AAB world;
    for (int corner = 0; corner < 8; ++corner) {
        const qlr::Vector3 local((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                                 (corner & 4) ? box.max.z : box.min.z);
        const qlr::Vector3 point = matrix.TransformPoint(local);
        if (corner == 0) {
            world.min = world.max = point;
            continue;
        }
        world.min = qlr::Vector3(std::min(world.min.x, point.x), std::min(world.min.y, point.y),
                                  std::min(world.min.z, point.z));
        world.max = qlr::Vector3(std::max(world.max.x, point.x), std::max(world.max.y, point.y),
                                  std::max(world.max.z, point.z));
    }
    return world;
}

void Vehicle::EOnSimulate(qlr::Entity*, float dt)
{
    qlr::PhysicsController* body = GetPhysics();
    if (!m_animatedMotion || !body)
        return;
    qlr::BaseWorld* world = GetWorld();
    if ((world && world->IsEditMode()) || !m_actorController)
        return;
    body->SetActive(1);
    m_actorController->OnSimulate(world ? world->GetPhysics() : nullptr, dt);
}

const CVehicleTemplate* Vehicle::GetVehicleRow() const
{
    const EntityStyleInfo* style = GetStyleInfo();
    const CVehicleTemplate* row = style && style->row ? style->row->IDVehicleRef : nullptr;
    return row && row->ID != -1 ? row : nullptr;
}

void Vehicle::Serialize(qlr::SerializeOutputAdapter& out)
{
    Unit::Serialize(out);
    out.WriteFloat(m_destructTime);
    out.WriteFloat(m_telemetryLossTime);
}

bool Vehicle::ReadClassRecord(qlr::SerializeInputAdapter& in)
{
    m_readDestructTime = in.ReadFloat();
    m_readLossTime = in.ReadFloat();
    return !in.HasReadError() && std::isfinite(m_readDestructTime) && std::isfinite(m_readLossTime) &&
           m_readDestructTime >= 0.0f && m_readLossTime >= 0.0f;
}

void Vehicle::TakeClassRecord()
{
    m_destructTime = m_readDestructTime;
    m_telemetryLossTime = m_readLossTime;
}

// ---------------------------------------------------------------------------
// Telemetry

void Vehicle::UpdateTelemetry(bool inRange)
{
    const CVehicleTemplate* row = GetVehicleRow();
    const float reaction = row && std::isfinite(row->TelemetryReaction) ? row->TelemetryReaction : 0.0f;
    if (!inRange)
        m_telemetryLossTime = std::min(m_telemetryLossTime + TimeSlice(), reaction);
    else
        m_telemetryLossTime = 0.0f;
    if (!inRange && reaction > m_telemetryLossTime)
        return;
    const bool wasInRange = HasTelemetry();
    const bool local = LocalVehicle(GetOwner());
    if (inRange && !wasInRange) {
        if (local)
            AnnounceSlot(RadioBackToTelemetry);
        m_destructTime = 0.0f;
    } else if (!inRange && wasInRange) {
        if (local)
            AnnounceSlot(RadioOutOfTelemetry);
        const float timeout = row && std::isfinite(row->TelemetryTimeout) ? std::max(row->TelemetryTimeout, 0.0f) : 0.0f;
        m_destructTime = local ? timeout * 60.0f : OtherDestructTime;
    }
    m_telemetryFlags = std::uint8_t(inRange ? (m_telemetryFlags | InTelemetry) : (m_telemetryFlags & ~InTelemetry));
    UpdateDestructCountdown();
}

void Vehicle::UpdateDestructCountdown()
{
    if (HasTelemetry() || !(m_destructTime > 0.0f))
        return;
    GameSession* game = GetGame();
    const double slice = game ? game->GetTimeSlice() : 0.0;
    const float step = std::isfinite(slice) && slice > 0.0 ? float(slice) : 0.0f;
    m_destructTime = std::max(m_destructTime - step, 0.0f);
    if (m_destructTime == 0.0f)
        Damage(1.0f, nullptr);
}

float Vehicle::GetVisibilityFactor()
{
    const CVehicleTemplate* row = GetVehicleRow();
    if (!row)
        return 1.0f;
    EntityBasic* record = GetOwner();
    UnitOwner* owner = record ? record->GetPlayer() : nullptr;
    const float range = owner ? owner->GetCarrierTelemetryRange() * 100.0f : 0.0f;
    const float inner = range - 32.0f * row->TNoiseBefore;
    const float outer = range + 32.0f * row->TNoiseAfter;
    float signal = 1.0f;
    if (IsCarrierUnit()) {
        EntityBasic* carrier = owner ? owner->GetCarrierBasic() : nullptr;
        InteractiveEntity* carrierEntity = carrier ? carrier->GetEntity() : nullptr;
        float d = FLT_MAX;
        if (carrierEntity) {
            const qlr::Vector3 delta = carrierEntity->GetOrigin() - GetOrigin();
            d = std::sqrt(delta.x * delta.x + delta.y * delta.y);
        }
        if (inner > d)
            signal = 1.0f;
        else if (d > outer)
            signal = 0.0f;
        else
            signal = outer > inner ? 1.0f - (d - inner) / (outer - inner) : 0.0f;
    }
    if (m_traits & Wreck)
        signal = std::min(signal, m_wreckHealth);
    return std::clamp(signal, 0.0f, 1.0f);
}

float Vehicle::GetFuelWarning() const
{
    const CVehicleTemplate* row = GetVehicleRow();
    return row ? row->FuelWarning * 0.01f : 0.0f;
}

// ---------------------------------------------------------------------------
// Animated placement

void Vehicle::BeginAnimatedMotion()
{
    Unit::BeginAnimatedMotion();
    m_animationLastPosition = IGetMatrix().m[3];
    m_animatedMotion = true;
}

void Vehicle::EndAnimatedMotion()
{
    Unit::EndAnimatedMotion();
    m_animatedMotion = false;
}

float Vehicle::AdvanceAnimation(const PlacementTrack& track, qlr::Animation* animation, float, float t)
{
    PlaceByAnimation(track, animation, t, true);
    return -1.0f;
}

void Vehicle::SetAnimationTime(const PlacementTrack& track, qlr::Animation* animation, float t)
{
    PlaceByAnimation(track, animation, t, false);
}

void Vehicle::PlaceByAnimation(const PlacementTrack& track, const qlr::Animation* animation, float t, bool)
{
    const qlr::Animation::Channel* channel = animation ? animation->GetChannel(PlacementChannel) : nullptr;
    if (!channel || !std::isfinite(t) || animation->GetNumFrames() == 0)
        return;
    const int last = int(animation->GetNumFrames()) - 1;
    const float clamped = std::clamp(t, 0.0f, float(last));
    int f0 = int(std::floor(clamped));
    int f1 = f0 + 1;
    float fraction = clamped - float(f0);
    if (f1 > last) {
        f1 = f0;
        fraction = 0.0f;
    }
    qlr::QKey key;
    channel->Keyframe(key, f0, f1, fraction);
    const qlr::Matrix43 local = qlr::Matrix43::FromQKey(key);
    qlr::Matrix43 placed;
    for (int row = 0; row < 3; ++row)
        placed.m[row] = track.reference.TransformVector(local.m[row]);
    placed.m[3] = track.reference.TransformPoint(local.m[3]);
    SetMatrix(placed);
    if (m_actorController)
        m_actorController->SetTargetMatrix(placed);

    qlr::Vector3 displacement = placed.m[3] - m_animationLastPosition;
    m_animationLastPosition = placed.m[3];
    if (displacement.Length() > JumpDistance)
        displacement = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 velocity(0.0f, 0.0f, 0.0f);
    const float slice = TimeSlice();
    if (track.wantsVelocity && track.speedScale > 0.0f && slice > 0.0f) {
        velocity = displacement * (1.0f / slice);
        if (!(velocity.Length() <= MaxPlacementSpeed))
            velocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
    }
    if (qlr::PhysicsController* body = GetPhysics())
        body->SetVelocity(velocity);
    if (const qlr::Animation::Channel* second = animation->GetChannel(SecondChannel)) {
        qlr::QKey secondKey;
        second->Keyframe(secondKey, f0, f1, fraction);
        ApplyAnimationChannel(qlr::Matrix43::FromQKey(secondKey), true);
    }
    Update();
}

// ---------------------------------------------------------------------------
// Sound curves

SoundCurve Vehicle::ReadSoundCurve(const char* name)
{
    qlr::XSoundset* set = GetStyleSoundSet();
    const qlr::XSoundSetRef* sound = set && name ? set->GetSound(qlr::CStr(name)) : nullptr;
    return sound ? SoundCurve::FromElement(sound->GetXMLElement()) : SoundCurve();
}

qlr::Vector3 Vehicle::GraphPoint(float x, float y, const qlr::Matrix43& camera, float depth)
{
    const qlr::Vector3 r0(camera.m[0].x, camera.m[0].y, -camera.m[0].z);
    const qlr::Vector3 r2(camera.m[2].x, camera.m[2].y, -camera.m[2].z);
    return camera.m[3] + r0 * (128.0f * depth) + camera.m[1] * (-64.0f * (2.0f * x - 1.0f)) +
           r2 * (-16.0f * (2.0f * y - 1.0f));
}

bool Vehicle::DrawEngineGraphFrame(float level, qlr::Matrix43& camera)
{
    InteractiveSession* session = InteractiveSession::Get();
    GameEntity* view = session ? session->GetControlledEntity() : nullptr;
    if (!view)
        return false;
    camera = view->IGetMatrix();
    auto line = [&camera](float x0, float y0, float x1, float y1, qlr::uint colour) {
        qlr::Shape::CreateLine(GraphPoint(x0, y0, camera, 1.0f), GraphPoint(x1, y1, camera, 1.0f), colour,
                               GraphLineFlags);
    };
    const qlr::uint black = 0xFF000000u;
    line(0.0f, 0.0f, 1.0f, 0.0f, black);
    line(1.0f, 0.0f, 1.0f, 1.0f, black);
    line(1.0f, 1.0f, 0.0f, 1.0f, black);
    line(0.0f, 1.0f, 0.0f, 0.0f, black);
    line(level, -0.2f, level, 1.2f, 0xFFFFFFFFu);
    return true;
}

void Vehicle::DrawSoundCurve(const SoundCurve& curve, qlr::uint colour, const qlr::Matrix43& camera)
{
    const float h = (curve.end - curve.begin) * 0.5f;
    const float p1 = curve.begin + h - h * curve.topwidth;
    const float p2 = curve.begin + h + h * curve.topwidth;
    auto line = [&camera](float x0, float y0, float x1, float y1, float depth, qlr::uint c) {
        qlr::Shape::CreateLine(GraphPoint(x0, y0, camera, depth), GraphPoint(x1, y1, camera, depth), c, GraphLineFlags);
    };
    line(curve.begin, 0.0f, p1, 1.0f, 0.99f, colour);
    line(p1, 1.0f, p2, 1.0f, 0.99f, colour);
    line(p2, 1.0f, curve.end, 0.0f, 0.99f, colour);
    const qlr::uint inverted = (~colour & 0x00FFFFFFu) | 0xFF000000u;
    line(curve.begin, curve.freqmin, curve.end, curve.freqmax, 0.98f, inverted);
    line(curve.end, curve.freqmax, curve.end, 0.0f, 0.98f, inverted);
}

void Vehicle::DrawSoundCurve(const SoundCurve& curve, qlr::uint colour)
{
    InteractiveSession* session = InteractiveSession::Get();
    GameEntity* camera = session ? session->GetControlledEntity() : nullptr;
    if (camera)
        DrawSoundCurve(curve, colour, camera->IGetMatrix());
}

} // namespace game
