#include "ZeveDed/Entities/Impacts/HitProcessing.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Core/ValueChecks.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/HitInfo.h"
#include "ZeveDed/Entities/Impacts/AreaDamage.h"
#include "ZeveDed/Entities/Impacts/ImpactNoiseListener.h"
#include "ZeveDed/Entities/Impacts/ImpactTarget.h"
#include "ZeveDed/Impacts/ImpactEffects.h"
#include "ZeveDed/Impacts/ImpactLens.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/Impacts/SurfaceTable.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/RunTimeTables.h"
#include "datalib/generated/TemplateRecords.h"
#include "materials/qlr_material.h"
#include "physicsapi/qlr_physics.h"
#include "script/qlr_scriptclass.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terraininstance.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_waterdecaldesc.h"
#include "world/qlr_worldrenderers.h"

namespace game {

namespace {

// A decal surface parameter: the material takes no hit decals.
constexpr qlr::uint kHitNoDecalsParm = 0x20;
// Effects of a hit are looked for within this far plane.
constexpr float kHitViewReach = 32000.0f;
// The hit's height on water other than a water model.
constexpr float kHitWaterHeight = 7.5f;

bool IsOfScriptClass(const qlr::Entity* entity, const char* name)
{
    const qlr::Class* cls = entity ? entity->GetClass() : nullptr;
    return cls && cls->IsInherited(name);
}

bool IsDummyDamageRow(const CImpactDamageTemplate* row)
{
    return !row || row->ID == -1;
}

// The effect's axes about up (its third axis) and its position.
qlr::Matrix43 HitEffectPlacement(const qlr::Vector3& up, const qlr::Vector3& position)
{
    const qlr::Vector3 ax(1.0f, 0.0f, 0.0f), ay(0.0f, 1.0f, 0.0f), az(0.0f, 0.0f, 1.0f);
    qlr::Vector3 p;
    if (std::fabs(qlr::Vector3::Dot(up, ax)) < 0.5f)
        p = qlr::Vector3::Cross(up, ax);
    else if (std::fabs(qlr::Vector3::Dot(up, ay)) < 0.5f)
        p = qlr::Vector3::Cross(up, ay);
    else
        p = qlr::Vector3::Cross(up, az);
    const qlr::Vector3 x = qlr::Vector3::Cross(p, up).Normalized();
    qlr::Matrix43 m(true);
    m.m[0] = x;
    m.m[1] = qlr::Vector3::Cross(up, x);
    m.m[2] = up;
    m.m[3] = position;
    return m;
}

} // namespace

void HitProcessing::ProcessHit(HitInfo& hit)
{
    // A hit without a place can show nothing and push nothing anywhere.
    if (!IsFinite(hit.position))
        return;
    if (!IsFinite(hit.direction))
        hit.direction = qlr::Vector3(0.0f, 0.0f, 0.0f);
    if (!IsFinite(hit.normal))
        hit.normal = qlr::Vector3(0.0f, 0.0f, 0.0f);

    if (hit.entity && hit.entity->IsInteractive()) {
        if (auto* target = dynamic_cast<ImpactTarget*>(hit.entity))
            target->MoveHitOntoShield(hit);
    }

    if (const ImpactSurfaceEntry* entry = hit.GetSurfaceEntry()) {
        const bool visible = hit.indirectDepth == 0 && IsHitVisible(hit, *entry);
        const ImpactFalloff* damage = hit.source ? hit.source->GetDamage() : nullptr;
        if (visible && (entry->flags & (ImpactSurfaceEntry::DROP_WATER | ImpactSurfaceEntry::DROP_DIRT)))
            ApplyLensDrops(hit, *entry);
        if (visible && damage && damage->sphere && hit.entity) {
            if (auto* instance = qlr::TerrainInstance::SafeCast(hit.entity->GetInstance())) {
                if (qlr::Terrain* terrain = instance->GetTerrain())
                    terrain->FlattenGrass(qlr::Vector2(hit.position.x, hit.position.y), damage->rangeA * 0.1f, true);
            }
        }
        if (visible && (entry->flags & ImpactSurfaceEntry::PARTICLE))
            ShowParticle(hit, *entry);
        if (hit.soundSet) {
            m_impacts.PlayImpactSound(hit.soundSet, hit.surface, hit.position, 1.0f);
            if (hit.weapon)
                NotifyImpactNoise(hit.weapon, hit.position);
        }
        const RunTimeTables* tables = GetRunTimeTables();
        const DecalInfo* decal = tables && entry->decalId != -1 ? tables->FindDecal(entry->decalId) : nullptr;
        if (visible && decal && hit.entity && (entry->flags & ImpactSurfaceEntry::DECAL)) {
            qlr::Material* material =
                IsOfScriptClass(hit.entity, "TreeModel") ? decal->material.GetAltMaterial() : decal->material.GetMaterial();
            if (material)
                CreateHitDecal(hit.entity, material, GetDecalSize(*entry, hit.entity->IsUnit()), decal->minSize,
                               decal->maxSize, DECAL_TIME, hit.position, hit.direction, hit.normal);
        }
        if (visible && decal && (entry->flags & ImpactSurfaceEntry::WATER_DECAL) &&
            hit.surface == SurfaceTable::WATER_KIND)
            AddHitWaterDecal(hit.entity, decal->material.GetMaterial(), decal->minSize, decal->maxSize, decal->time,
                             hit.position, decal->speed);
    }

    ApplyDamage(hit);
}

void HitProcessing::ShowParticle(const HitInfo& hit, const ImpactSurfaceEntry& entry)
{
    ImpactEffects* effects = ImpactEffects::Get();
    qlr::Entity* fx = m_impacts.AcquireHitEffect((entry.flags & ImpactSurfaceEntry::STANDALONE) != 0);
    if (!fx)
        return;
    const CProjectileTemplate* row = hit.source ? hit.source->GetTemplate() : nullptr;
    if (row && !IsDummyDamageRow(row->ImpactDamageRef))
        AreaDamage::ApplyWind(fx, row->ImpactDamageRef);

    qlr::Vector3 at = hit.position;
    const CLightsTemplate* light = hit.source ? hit.source->GetLight() : nullptr;
    if (light && light->ID != -1 && hit.surface != SurfaceTable::WATER_KIND)
        at = at + hit.normal * hit.source->GetIndirectOffset();

    qlr::Vector3 up(0.0f, 0.0f, 1.0f);
    if (entry.flags & ImpactSurfaceEntry::PARTICLE_MATRIX) {
        const qlr::Vector3& n = hit.normal;
        const qlr::Vector3& d = hit.direction;
        const qlr::Vector3 reflected = d - n * (2.0f * qlr::Vector3::Dot(d, n));
        qlr::Vector3 turned = reflected + n;
        // A hit that leaves along the normal turns nowhere: it stays upright.
        if (turned.Normalize() > 0.0f)
            up = turned;
    }
    if (effects) {
        effects->SetParticle(fx, HitEffectPlacement(up, at), entry.particleId, true);
        effects->SetRepeat(fx, false);
    }
    if (const CHitDistortTemplate* distort = hit.source ? hit.source->GetDistort() : nullptr)
        m_impacts.StartDistortion(distort, at);
}

void HitProcessing::ApplyDamage(HitInfo& hit)
{
    const GameSession* game = GetGame();
    const ImpactFalloff* damage = hit.source ? hit.source->GetDamage() : nullptr;
    if ((game && game->IsClient()) || !damage)
        return;
    GameEntity* target = hit.entity;
    if (target) {
        if (GameEntity* owner = target->GetOwnerEntity())
            target = owner;
    }
    if (target) {
        if (hit.indirectDepth == 0)
            hit.damage = damage->valueC;
        if (const CShakeTemplate* shake = hit.source->GetShake())
            target->ApplyShake(shake, 1.0f);
        // Damage that is no number reaches no health.
        if (std::isfinite(hit.damage))
            target->Hurt(hit, 1.0f);
    }
    if (hit.indirectDepth == 0 && damage->sphere)
        AreaDamage(m_impacts).ApplyAreaDamage(hit, target);
}

bool HitProcessing::IsHitVisible(const HitInfo& hit, const ImpactSurfaceEntry&) const
{
    const CProjectileTemplate* row = hit.source ? hit.source->GetTemplate() : nullptr;
    if (row && !row->EffectOnStatic && hit.entity) {
        qlr::PhysicsController* body = hit.entity->GetPhysics();
        if (body && !body->IsDynamic())
            return false;
    }
    float radius = 32.0f;
    if (const ImpactFalloff* damage = hit.source ? hit.source->GetDamage() : nullptr)
        radius = std::max(damage->rangeA, 32.0f);
    return m_impacts.IsInView(hit.position, radius * 10.0f, kHitViewReach);
}

void HitProcessing::ApplyLensDrops(const HitInfo& hit, const ImpactSurfaceEntry& entry) const
{
    ImpactLens* lens = ImpactLens::Get();
    qlr::Vector3 camera;
    if (!lens || !lens->GetCameraPosition(camera) || !entry.surfaceRow)
        return;
    const bool water = (entry.flags & ImpactSurfaceEntry::DROP_WATER) != 0;
    const float range = 32.0f * (water ? entry.surfaceRow->DropWater : entry.surfaceRow->DropDirt);
    if (!(range > 0.0f) || !m_impacts.IsInView(hit.position, 64.0f, range))
        return;
    const float d = qlr::Vector3::Distance(hit.position, camera);
    if (d > range)
        return;
    const float strength = 1.0f - d / range;
    if (water)
        lens->AddLensWater(strength, true);
    else
        lens->AddLensDirt(strength, true);
}

HitProcessing::DecalShape HitProcessing::ShapeHitDecal(GameEntity& entity, float size, float minimum, float maximum,
                                                       const qlr::Vector3& direction, const qlr::Vector3& normal)
{
    DecalShape shape;
    const float r = float(RandomValue()) / 32768.0f;
    shape.size = (minimum + r * (maximum - minimum)) * size;
    qlr::Vector3 along = direction - normal;
    if (!(along.Normalize() > 0.0f))
        along = qlr::Vector3(0.0f, 0.0f, -1.0f);
    shape.depth = std::max(shape.size, 16.0f);
    if (IsOfScriptClass(&entity, "Character"))
        shape.depth = std::min(shape.depth, 8.0f);
    shape.projection = along * shape.depth;
    return shape;
}

void HitProcessing::CreateHitDecal(GameEntity* entity, qlr::Material* material, float size, float minimum,
                                   float maximum, float time, const qlr::Vector3& position,
                                   const qlr::Vector3& direction, const qlr::Vector3& normal)
{
    if (!entity)
        return;
    const DecalShape shape = ShapeHitDecal(*entity, size, minimum, maximum, direction, normal);
    qlr::BaseWorld* world = entity->GetWorld();
    if (!material || material->IsSurfParmSet(kHitNoDecalsParm) || !world || !std::isfinite(shape.size))
        return;
    world->CreateDecal(entity, position, shape.projection, shape.depth, 0.0f, shape.size, material, time, 0);
}

void HitProcessing::AddHitWaterDecal(GameEntity* entity, qlr::Material* material, float minimum, float maximum,
                                     float time, const qlr::Vector3& position, float speed)
{
    qlr::BaseWorld* world = qlr::BaseWorld::Current();
    qlr::WaterSurfaceRenderer* water = world ? world->GetWaterSurfaceRenderer() : nullptr;
    if (!water)
        return;
    const float height = IsOfScriptClass(entity, "WaterModel") ? position.z : kHitWaterHeight;
    const qlr::Vector3 flow = water->GetWaterSpeed();
    const qlr::WaterDecalDesc desc(qlr::Vector3(position.x, position.y, height),
                                   qlr::Vector2(flow.x * speed, flow.y * speed), minimum, maximum, material);
    world->AddWaterDecal(&desc, time, nullptr);
}

float HitProcessing::GetDecalSize(const ImpactSurfaceEntry& entry, bool isUnit)
{
    if (!entry.surfaceRow)
        return 0.0f;
    return isUnit ? entry.surfaceRow->DecalSizeUnit : entry.surfaceRow->DecalSize;
}

void HitProcessing::NotifyImpactNoise(GameEntity* weapon, const qlr::Vector3& position)
{
    if (auto* listener = dynamic_cast<ImpactNoiseListener*>(weapon))
        listener->NotifyImpactNoise(position);
}

} // namespace game
