// The carrier's wake and sails: four points of its hull lay water decals
// behind them as they move (each once it has gone far enough since its last
// decal), larger as the carrier runs faster and wider where a point slides
// sideways; the sail points run particle effects from a wake strength of
// 0.15 on until it falls below 0.1.
#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"

#include <algorithm>
#include <cmath>

#include "AILib/Pathfinding/GameRandom.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierViewServices.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/PathFollower.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Shell/RunTimeTables.h"
#include "datalib/generated/TemplateRecords.h"
#include "world/qlr_baseworld.h"

namespace game {

namespace {

// Template units: the table's lengths are in these.
constexpr float kUnit = 32.0f;

// One wake point: its place in the carrier's frame (x forward, y to the
// side), how far it moves between two decals, its decal's length, width
// and intensity, how much wider a sliding point's decal is, and how far
// back a sliding point's decal is set.
struct WakePoint {
    float x, y, z;
    float minimumMove;
    float length;
    float width;
    float intensity;
    float turnWidening;
    float backOffset;
};

// In the order they emit: bow, stern, the +y quarter, the -y quarter.
constexpr WakePoint kWakePoints[4] = {
    {2080.0f, 0.0f, 0.0f, 10.0f * kUnit, 55.0f * kUnit, 110.0f * kUnit, 5.0f, 0.5f, 20.0f * kUnit},
    {-2624.0f, 0.0f, 0.0f, 10.0f * kUnit, 70.0f * kUnit, 100.0f * kUnit, 10.0f, 1.0f, 0.0f},
    {-896.0f, 832.0f, 0.0f, 5.0f * kUnit, 30.0f * kUnit, 60.0f * kUnit, 4.0f, 1.5f, 20.0f * kUnit},
    {-896.0f, -832.0f, 0.0f, 5.0f * kUnit, 30.0f * kUnit, 60.0f * kUnit, 4.0f, 1.5f, 20.0f * kUnit},
};

// The random spread of a decal along world x and y, and its push along the
// point's motion (all scaled by half the strength).
constexpr float kSpreadX = 4.0f * kUnit;
constexpr float kSpreadY = 2.0f * kUnit;
constexpr float kPush = 4.0f * kUnit;
// A decal drifts against the motion at this speed; it fades over this
// pair and lies at this height.
constexpr float kDrift = 50.0f;
constexpr float kFadeStart = 0.0f;
constexpr float kFadeEnd = 0.4f;
constexpr float kDecalHeight = 7.5f;
// A stored point below this height has no position yet.
constexpr float kNoPosition = -1000.0f;
// Half the strength below this lays nothing.
constexpr float kLeastStrength = 0.000001f;

qlr::Material* WakeMaterial()
{
    const RunTimeTables* tables = GetRunTimeTables();
    const DecalInfo* decal = tables ? tables->FindDecal(Carrier::WakeDecalRow) : nullptr;
    return decal ? decal->material.GetMaterial() : nullptr;
}

// The world matrix of a point with its angles (elevation, heading, roll)
// in the frame.
qlr::Matrix43 InFrame(const qlr::Matrix43& frame, const qlr::Vector3& position, const qlr::Vector3& angles)
{
    const qlr::Matrix33 local = qlr::Matrix33::FromAngles(angles.z, angles.x, angles.y, 1.0f);
    qlr::Matrix43 out(true);
    for (int row = 0; row < 3; ++row)
        out.m[row] = frame.m[0] * local.m[row].x + frame.m[1] * local.m[row].y + frame.m[2] * local.m[row].z;
    out.m[3] = frame.TransformPoint(position);
    return out;
}

} // namespace

void Carrier::UpdateEngineAndWake()
{
    if (!GetOwner())
        return;
    InteractiveSession* session = InteractiveSession::Get();
    UnitOwner* controlled = session ? session->GetControlledOwner() : nullptr;
    if (!controlled || !controlled->GetCarrierBasic())
        return;
    EntityBasic* record = GetOwner();
    if (record->IsCruising())
        if (PathFollower* follower = record->GetPathFollower())
            follower->SetEngineFactor(GetEnginePowerRatio());
    UpdateWake(GetWakeStrength());
}

float Carrier::GetWakeStrength()
{
    const CNavalVehicleTemplate* naval = GetNavalRow();
    const CNavalVehicleWaveTemplate* wave = naval ? naval->WaveRef : nullptr;
    if (!wave || wave->ID == -1)
        return 0.0f;
    const float speed = GetSpeed();
    // A wave without a top speed makes no wake (and divides by nothing).
    if (!(speed >= wave->MinSpeed) || !(wave->MaxSpeed > 0.0f) || !std::isfinite(wave->MaxSpeed))
        return 0.0f;
    return std::clamp(speed, 0.0f, wave->MaxSpeed) / wave->MaxSpeed;
}

void Carrier::UpdateWake(float strength)
{
    const qlr::Matrix43& frame = IGetMatrix();
    qlr::Vector3 now[4];
    float distance[4] = {};
    qlr::Vector2 direction[4];
    bool fresh[4] = {};
    for (unsigned k = 0; k < 4; ++k) {
        const WakePoint& point = kWakePoints[k];
        now[k] = frame.TransformPoint(qlr::Vector3(point.x, point.y, point.z));
        const qlr::Vector3& last = m_wakePoints[k];
        direction[k] = qlr::Vector2(0.0f, 0.0f);
        if (last.z < kNoPosition) {
            fresh[k] = true;
            continue;
        }
        const float dx = now[k].x - last.x;
        const float dy = now[k].y - last.y;
        distance[k] = std::sqrt(dx * dx + dy * dy);
        if (distance[k] > 0.0f)
            direction[k] = qlr::Vector2(dx / distance[k], dy / distance[k]);
    }

    const float h = strength * 0.5f;
    qlr::Vector2 forward(frame.m[0].x, frame.m[0].y);
    const float forwardLength = std::sqrt(forward.x * forward.x + forward.y * forward.y);
    forward = forwardLength > 0.0f ? qlr::Vector2(forward.x / forwardLength, forward.y / forwardLength)
                                   : qlr::Vector2(0.0f, 0.0f);
    if (std::fabs(h) > kLeastStrength) {
        qlr::Material* material = WakeMaterial();
        for (unsigned k = 0; k < 4; ++k) {
            const WakePoint& point = kWakePoints[k];
            if (!(distance[k] >= point.minimumMove))
                continue;
            const qlr::Vector2 u = direction[k];
            const float c = std::clamp(u.x * forward.x + u.y * forward.y, 0.0f, 1.0f);
            // The side spread is drawn before the one along x.
            const float spreadY = RandomSigned(kSpreadY);
            const float spreadX = RandomSigned(kSpreadX);
            const float back = (1.0f - c) * point.backOffset;
            const float x = now[k].x + spreadX * h + u.x * kPush * h - forward.x * back;
            const float y = now[k].y + spreadY * h + u.y * kPush * h - forward.y * back;
            const float widening = (1.0f - c) * point.turnWidening + 1.0f;
            const float g = std::fabs(h) * 0.8f + 0.2f;
            const qlr::WaterDecalDesc desc(qlr::Vector3(x, y, kDecalHeight), qlr::Vector2(u.x * -kDrift, u.y * -kDrift),
                                           qlr::Vector2(u.y, u.x), qlr::Vector2(kFadeStart, kFadeEnd),
                                           g * widening * point.length, g * widening * point.width, material);
            LayWakeDecal(desc, g * point.intensity);
            ++m_wakeDecalCount;
        }
    }
    for (unsigned k = 0; k < 4; ++k)
        if (fresh[k] || distance[k] >= kWakePoints[k].minimumMove)
            m_wakePoints[k] = now[k];

    if (!m_sailEffectsOn && strength > SailStartStrength)
        StartSailEffects(-1);
    else if (strength < SailStopStrength)
        StopSailEffects(false);
    if (m_sailEffectsOn)
        UpdateSailEmitters();
}

void Carrier::LayWakeDecal(const qlr::WaterDecalDesc& desc, float intensity)
{
    if (qlr::BaseWorld* world = GetWorld())
        world->AddWaterDecal(&desc, intensity, nullptr);
}

// ---------------------------------------------------------------------------
// The sails

void Carrier::CreateSailEmitters()
{
    if (!m_sailEmitters.empty())
        return;
    const EntityStyleInfo* style = GetStyleInfo();
    const CEntityTemplate* entity = style ? style->entity : nullptr;
    if (!entity)
        return;
    for (const CEntityDustTemplate* row : entity->EntityDustByEntity) {
        if (!row || row->ID == -1)
            continue;
        SailEmitter emitter;
        emitter.particle = row->ParticleRef && row->ParticleRef->ID != -1 ? row->ParticleRef->ID : -1;
        emitter.position = qlr::Vector3(row->OX, row->OY, row->OZ);
        emitter.angles = qlr::Vector3(row->AX, row->AY, row->AZ);
        m_sailEmitters.push_back(emitter);
    }
}

void Carrier::StartSailEffects(int particle)
{
    CreateSailEmitters();
    CarrierViewServices& services = CarrierViewServices::Get();
    const qlr::Matrix43& frame = IGetMatrix();
    for (SailEmitter& emitter : m_sailEmitters) {
        if (emitter.effect != 0)
            continue;
        const int row = particle == -1 ? emitter.particle : particle;
        if (row == -1)
            continue;
        emitter.effect = services.StartParticle(this, row, InFrame(frame, emitter.position, emitter.angles));
    }
    m_sailEffectsOn = true;
}

void Carrier::StopSailEffects(bool remove)
{
    CarrierViewServices& services = CarrierViewServices::Get();
    for (SailEmitter& emitter : m_sailEmitters) {
        if (emitter.effect != 0)
            services.EndParticle(emitter.effect, remove);
        emitter.effect = 0;
    }
    if (remove)
        m_sailEmitters.clear();
    m_sailEffectsOn = false;
}

void Carrier::UpdateSailEmitters()
{
    CarrierViewServices& services = CarrierViewServices::Get();
    const qlr::Matrix43& frame = IGetMatrix();
    for (const SailEmitter& emitter : m_sailEmitters)
        if (emitter.effect != 0)
            services.PlaceParticle(emitter.effect, InFrame(frame, emitter.position, emitter.angles));
}

} // namespace game
