#include "ZeveDed/Entities/Impacts/PerishEffects.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include "ZeveDed/Core/CurrentWorldScope.h"
#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Entities/DebrisPart.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/Entities/Impacts/AreaDamage.h"
#include "ZeveDed/Impacts/ImpactEffects.h"
#include "ZeveDed/Impacts/ImpactSource.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/RunTimeTables.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/TemplateBase.h"
#include "datalib/generated/TemplateLists.h"
#include "physicsapi/qlr_physics.h"
#include "sound/qlr_xsoundset.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_waterdecaldesc.h"
#include "world/qlr_worldrenderers.h"

namespace game {

namespace {

ImpactManager* Impacts(ImpactManager* given)
{
    return given ? given : GetImpactManager();
}

// The id of a linked row; -1 for none and for the dummy row.
template <class T> int LinkedId(const T* row)
{
    return row && !IsDummyRecord(*row) ? row->ID : -1;
}

// The game's world for the effects' duration (the current one stays
// without a game).
qlr::BaseWorld* GameWorld()
{
    GameSession* game = GetGame();
    return game ? game->GetGameWorld() : nullptr;
}

qlr::Vector3 BoxCenter(const qlr::AAB& box)
{
    return (box.min + box.max) * 0.5f;
}

// The entity's orientation at a point.
qlr::Matrix43 OrientedAt(const GameEntity* entity, const qlr::Vector3& position)
{
    qlr::Matrix43 matrix = entity ? entity->IGetMatrix() : qlr::Matrix43(true);
    matrix.m[3] = position;
    return matrix;
}

// The game's generator as a fraction in [0, 1).
float RandomFraction()
{
    return static_cast<float>(RandomValue()) / 32768.0f;
}

qlr::Vector3 NormalizedOrZero(const qlr::Vector3& v)
{
    const float length = v.Length();
    return length > 0.0f ? v * (1.0f / length) : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

const CComponentTemplate* ComponentRow(int id)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CComponentTemplateList* list = store ? store->GetComponentList() : nullptr;
    const CComponentTemplate* row = list ? list->Get(id) : nullptr;
    return row && !IsDummyRecord(*row) ? row : nullptr;
}

} // namespace

const CPerishTemplate* PerishEffects::PerishRowOf(const GameEntity* entity)
{
    const CPerishTemplate* row = entity ? entity->GetPerish() : nullptr;
    return row && !IsDummyRecord(*row) ? row : nullptr;
}

qlr::Entity* PerishEffects::StartOneShotParticle(int particleId, const qlr::Matrix43& matrix, ImpactManager* impacts)
{
    ImpactManager* manager = Impacts(impacts);
    ImpactEffects* effects = ImpactEffects::Get();
    if (particleId == -1 || !manager || !effects)
        return nullptr;
    qlr::Entity* entity = manager->NewEntity(ImpactEntity::PARTICLE_EFFECT);
    if (!entity)
        return nullptr;
    entity->SetMatrix(matrix);
    entity->Update();
    effects->SetParticle(entity, matrix, particleId, true);
    // It stops emitting at once: what it emitted plays out and it ends.
    effects->SetRepeat(entity, false);
    return entity;
}

void PerishEffects::Perish(GameEntity* entity, bool withSound, ImpactManager* impacts)
{
    const CPerishTemplate* row = PerishRowOf(entity);
    if (!row)
        return;
    // What the log tells of the death: the explosion's candidates and the
    // time its area damage took, the debris and the sound.
    char blast[96] = "no explosion";
    int debris = 0;
    {
        CurrentWorldScope scope(GameWorld());
        if (const int explode = LinkedId(row->PExplodeRef); explode != -1) {
            qlr::Entity* particle =
                StartOneShotParticle(explode, OrientedAt(entity, BoxCenter(entity->GetBBox())), impacts);
            // Without an ImpactDamage row at all there is no explosion.
            if (ImpactManager* manager = Impacts(impacts); manager && row->ImpactDamageRef) {
                const ImpactSource source(row->ImpactDamageRef, row->ImpactPhysicsRef);
                const auto started = std::chrono::steady_clock::now();
                const unsigned candidates = AreaDamage(*manager).PerishExplosion(
                    entity, &source, row, particle, BoxCenter(entity->ComputeBoundBox()));
                const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
                std::snprintf(blast, sizeof blast, "area damage over %u candidates in %.3f ms", candidates,
                              took.count());
            }
        }
        AddWaterDecalById(LinkedId(row->WDecalRef), entity->GetOrigin());
        debris = SpawnDebris(entity, impacts);
    }
    const char* sound = withSound ? PlayEntitySound(entity, "death", "deathfar", impacts) : nullptr;
    const char* name = entity->GetName();
    qlr::LogSeamF(0, "Perish of %s: %s, %d pieces of debris, %s%s%s", name && *name ? name : "an entity", blast,
                  debris, sound ? "sound \"" : "no sound", sound ? sound : "", sound ? "\"" : "");
}

void PerishEffects::Expire(GameEntity* entity, bool withSound, ImpactManager* impacts)
{
    const CPerishTemplate* row = PerishRowOf(entity);
    if (!row)
        return;
    {
        CurrentWorldScope scope(GameWorld());
        StartOneShotParticle(LinkedId(row->PExpireRef), entity->IGetMatrix(), impacts);
    }
    if (withSound)
        PlayEntitySound(entity, "expire", nullptr, impacts);
}

void PerishEffects::EnterWater(GameEntity* entity, const qlr::Vector3& position, bool withEffect,
                               ImpactManager* impacts)
{
    const CPerishTemplate* row = PerishRowOf(entity);
    if (!row)
        return;
    CurrentWorldScope scope(GameWorld());
    if (const int water = LinkedId(row->PWaterRef); withEffect && water != -1) {
        StartOneShotParticle(water, OrientedAt(entity, position), impacts);
        ImpactManager* manager = Impacts(impacts);
        if (auto* set = static_cast<qlr::XSoundset*>(entity->GetSoundSet()); set && manager)
            manager->PlayNamedSound(set, "liquid", position);
    }
    AddWaterDecalById(LinkedId(row->WDecalRef), position);
}

int PerishEffects::SpawnDebris(GameEntity* entity, ImpactManager* impacts)
{
    const CPerishTemplate* row = PerishRowOf(entity);
    const int type = row ? LinkedId(row->DebrisTypeRef) : -1;
    if (type == -1)
        return 0;
    qlr::PhysicsController* body = entity->GetPhysics();
    const qlr::Vector3 velocity = body ? body->GetVelocity() : qlr::Vector3(0.0f, 0.0f, 1.0f);
    return LaunchDebris(entity->GetOrigin(), velocity, type, DEBRIS_RADIUS, row->DebrisMin,
                        row->DebrisMax - row->DebrisMin, impacts);
}

int PerishEffects::LaunchDebris(const qlr::Vector3& position, const qlr::Vector3& velocity, int debrisType,
                                float radius, int minimum, int range, ImpactManager* impacts)
{
    // A range of 0 or less gives the minimum and draws nothing.
    const int count = minimum + (range > 0 ? RandomInt(range) : 0);
    if (count <= 0)
        return 0;
    const float speed = std::clamp(velocity.Length(), 0.0f, DEBRIS_MAX_SPEED);
    const qlr::Vector3 thrown = NormalizedOrZero(velocity) * speed;
    ImpactManager* manager = Impacts(impacts);
    int made = 0;
    for (int i = 0; i < count; ++i) {
        const float a = 0.5f + 0.5f * RandomFraction();
        const float b = 0.5f + 0.5f * RandomFraction();
        const float angle = static_cast<float>(i) * 360.0f * a / static_cast<float>(count) * (3.14159265358979f / 180.0f);
        const qlr::Vector3 offset(std::sin(angle) * radius, std::cos(angle) * radius, radius);
        const DebrisInfo* variant = GetSessionTables().PickDebris(debrisType);
        const CComponentTemplate* component = variant ? ComponentRow(variant->componentId) : nullptr;
        if (!component || !manager)
            continue;
        qlr::Entity* entity = manager->NewEntity(ImpactEntity::COMPONENT);
        auto* part = dynamic_cast<DebrisPart*>(entity);
        if (!part) {
            if (entity)
                entity->Delete();
            continue;
        }
        entity->SetFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID);
        part->InitFromComponent(variant->componentId);
        entity->SetOrigin(position + offset);
        entity->Update();
        part->SetExpire(variant->remain * (1.0f - b));
        part->CreatePhysicsBody(static_cast<float>(component->Weigth), true, DEBRIS_LAYER);
        part->SchedulePerish(NormalizedOrZero(offset) * b, thrown);
        part->SetOwner(nullptr);
        ++made;
    }
    return made;
}

void PerishEffects::SpawnEffectAt(GameEntity* entity, int particleId, int waterDecalId, const qlr::Vector3& position,
                                  ImpactManager* impacts)
{
    StartOneShotParticle(particleId, OrientedAt(entity, position), impacts);
    if (waterDecalId != -1)
        AddWaterDecalById(waterDecalId, position);
}

void PerishEffects::SpawnSurfaceEffect(GameEntity* entity, int impactId, int surfaceKind, const qlr::Vector3& position,
                                       ImpactManager* impacts)
{
    ImpactManager* manager = Impacts(impacts);
    const SurfaceTable* table = manager ? manager->GetSurfaceTable(impactId) : nullptr;
    const ImpactSurfaceEntry* entry = table ? table->Find(surfaceKind) : nullptr;
    if (entry)
        SpawnEffectAt(entity, entry->particleId, -1, position, manager);
}

bool PerishEffects::AddWaterDecalById(int decalId, const qlr::Vector3& position)
{
    qlr::BaseWorld* world = qlr::BaseWorld::Current();
    qlr::WaterSurfaceRenderer* water = world && decalId != -1 ? world->GetWaterSurfaceRenderer() : nullptr;
    if (!water)
        return false;
    const float level = water->GetWaterLevel();
    if (!(position.z < level))
        return false;
    const RunTimeTables* tables = GetRunTimeTables();
    const DecalInfo* decal = tables ? tables->FindDecal(decalId) : nullptr;
    if (!decal)
        return false;
    const qlr::Vector3 speed = water->GetWaterSpeed();
    const qlr::WaterDecalDesc desc(qlr::Vector3(position.x, position.y, level + WATER_DECAL_LIFT),
                                   qlr::Vector2(speed.x * decal->speed, speed.y * decal->speed), decal->minSize,
                                   decal->maxSize, decal->material.GetMaterial());
    world->AddWaterDecal(&desc, decal->time, nullptr);
    return true;
}

void PerishEffects::ShakePlayerUnit(int shakeId)
{
    InteractiveSession* session = InteractiveSession::Get();
    GameEntity* unit = session ? session->GetLocalCurrentUnit() : nullptr;
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CShakeTemplateList* list = store ? store->GetShakeList() : nullptr;
    const CShakeTemplate* row = list ? list->Get(shakeId) : nullptr;
    if (unit && row && !IsDummyRecord(*row))
        unit->ApplyShake(row, 1.0f);
}

const char* PerishEffects::PlayEntitySound(GameEntity* entity, const char* nearName, const char* farName,
                                    ImpactManager* impacts)
{
    ImpactManager* manager = Impacts(impacts);
    auto* set = entity ? static_cast<qlr::XSoundset*>(entity->GetSoundSet()) : nullptr;
    qlr::Vector3 listener;
    if (!manager || !set || !manager->GetControlledPosition(listener))
        return nullptr;
    float range = std::numeric_limits<float>::infinity();
    if (const qlr::XSoundSetRef* nearSound = nearName ? set->GetSound(qlr::CStr(nearName)) : nullptr)
        range = ImpactManager::GetSoundRange(*nearSound);
    const float distanceSq = qlr::Vector3::DistanceSq(listener, entity->GetOrigin());
    const bool near = !farName || distanceSq < range * range;
    const char* name = near ? nearName : farName;
    return manager->PlayNamedSound(set, name, entity->GetOrigin()) ? name : nullptr;
}

} // namespace game
