#include "ZeveDed/Entities/Impacts/AreaDamage.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ZeveDed/Core/CurrentWorldScope.h"
#include "ZeveDed/Core/ValueChecks.h"
#include "ZeveDed/Entities/DebrisPart.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/HitInfo.h"
#include "ZeveDed/Entities/Impacts/HitProcessing.h"
#include "ZeveDed/Entities/Impacts/ImpactTarget.h"
#include "ZeveDed/Impacts/ImpactEffects.h"
#include "ZeveDed/Impacts/ImpactSource.h"
#include "ZeveDed/Shell/GameSession.h"
#include "datalib/generated/TemplateRecords.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_brush.h"
#include "world/qlr_worldrenderers.h"

namespace game {

namespace {

// The world's query flags: static and dynamic entities.
constexpr qlr::uint kAreaQueryFlags = 3;
// The line-of-sight trace's entity mask (solid entities) and option word.
constexpr qlr::uint kAreaTraceMask = qlr::TFL_SOLID;
constexpr qlr::uint kAreaTraceOption = 512;

// The centre of the entity's own world box (not the looser box the world
// files it under).
qlr::Vector3 WorldBoxCenter(qlr::Entity& entity)
{
    const qlr::AAB box = entity.ComputeBoundBox();
    return (box.min + box.max) * 0.5f;
}

// The nearest entities the sphere query hands over, at most MAX_CANDIDATES
// of them, in a total order that does not depend on the order the world
// walks its tree: by distance of the box centre from the explosion, then
// entity id, then serial.
class NearestEntities : public qlr::EntityIterator {
public:
    struct Entry {
        float distanceSq;
        qlr::uint id;
        unsigned serial;
        qlr::Entity* entity;
    };

    explicit NearestEntities(const qlr::Vector3& center) : m_center(center) {}

    bool OnEntity(qlr::Entity* entity) override
    {
        const Entry entry{qlr::Vector3::DistanceSq(WorldBoxCenter(*entity), m_center), entity->GetID(),
                          entity->GetSerial(), entity};
        if (m_count < m_entries.size()) {
            m_entries[m_count++] = entry;
            std::push_heap(m_entries.begin(), m_entries.begin() + m_count, Before);
        } else if (Before(entry, m_entries[0])) {
            // The farthest kept goes for a nearer one.
            std::pop_heap(m_entries.begin(), m_entries.end(), Before);
            m_entries.back() = entry;
            std::push_heap(m_entries.begin(), m_entries.end(), Before);
        }
        return true;
    }
    // Nearest first.
    void Sort() { std::sort_heap(m_entries.begin(), m_entries.begin() + m_count, Before); }
    std::size_t Count() const { return m_count; }
    qlr::Entity* At(std::size_t i) const { return m_entries[i].entity; }

    static bool Before(const Entry& a, const Entry& b)
    {
        if (a.distanceSq != b.distanceSq)
            return a.distanceSq < b.distanceSq;
        if (a.id != b.id)
            return a.id < b.id;
        return a.serial < b.serial;
    }

private:
    qlr::Vector3 m_center;
    std::array<Entry, AreaDamage::MAX_CANDIDATES> m_entries{};
    std::size_t m_count = 0;
};

// Whether the entities the lines of one explosion pass are buildings, kept
// by their serials for the explosion's length: the same few dozen entities
// lie along most of its lines, and telling a game entity among the world's
// entities is dear next to the rest of a line's work.
class BuildingKinds {
public:
    bool IsBuilding(qlr::Entity* candidate)
    {
        const unsigned serial = candidate->GetSerial();
        std::size_t slot = (serial * 2654435761u) % kSlots;
        for (std::size_t probe = 0; probe < kSlots; ++probe, slot = (slot + 1) % kSlots) {
            Kind& kind = m_kinds[slot];
            if (kind.serial == serial)
                return kind.building;
            if (kind.serial == 0) {
                kind.serial = serial;
                kind.building = Tell(candidate);
                return kind.building;
            }
        }
        return Tell(candidate);
    }

private:
    struct Kind {
        unsigned serial; // 0: a free slot (no entity has serial 0)
        bool building;
    };
    static constexpr std::size_t kSlots = 256;

    static bool Tell(qlr::Entity* candidate)
    {
        auto* entity = dynamic_cast<GameEntity*>(candidate);
        return entity && entity->IsBuilding();
    }

    std::array<Kind, kSlots> m_kinds{};
};

// The line from the explosion to a victim: it passes the direct target,
// and every building unless buildings stop it.
class SightTrace : public qlr::MTrace {
public:
    SightTrace(GameEntity* directTarget, bool buildingsStop, BuildingKinds& kinds)
        : m_directTarget(directTarget), m_buildingsStop(buildingsStop), m_kinds(kinds)
    {
        flags = AreaDamage::TRACE_FLAGS;
        entityMask = kAreaTraceMask;
        value = kAreaTraceOption;
    }
    bool Filter(qlr::Entity* candidate) override
    {
        if (!qlr::MTrace::Filter(candidate) || (m_directTarget && candidate == m_directTarget))
            return false;
        if (m_buildingsStop)
            return true;
        return !m_kinds.IsBuilding(candidate);
    }

private:
    GameEntity* m_directTarget;
    bool m_buildingsStop;
    BuildingKinds& m_kinds;
};

void PushAreaVictim(GameEntity& entity, const qlr::Vector3& impulse)
{
    if (IsFinite(impulse))
        entity.ApplyImpulse(impulse);
}

// The candidates of an explosion of the source at center, in the current
// world: what the sphere of 1.66 times the larger outer radius keeps.
void QueryCandidates(const qlr::Vector3& center, const ImpactFalloff& damage, const ImpactFalloff* physics,
                     NearestEntities& found)
{
    const float reach = physics && physics->rangeA > damage.rangeA ? physics->rangeA : damage.rangeA;
    if (qlr::BaseWorld* world = qlr::BaseWorld::Current(); world && reach > 0.0f)
        world->QueryEntitiesBySphere(nullptr, center, AreaDamage::QUERY_SCALE * reach, &found, kAreaQueryFlags);
}

} // namespace

unsigned AreaDamage::ApplyAreaDamage(HitInfo& hit, GameEntity* directTarget)
{
    const ImpactSource* source = hit.source;
    const ImpactFalloff* damageFalloff = source ? source->GetDamage() : nullptr;
    if (!damageFalloff || !IsFinite(hit.position))
        return 0;
    const GameSession* game = GetGame();
    CurrentWorldScope scope(game ? game->GetGameWorld() : nullptr);
    qlr::BaseWorld* world = qlr::BaseWorld::Current();

    ++hit.indirectDepth;
    const qlr::Vector3 center = hit.position;
    const ImpactFalloff* physics = source->GetPhysics();
    // The direction the hit travelled, for the direct target's push.
    const qlr::Vector3 travel = hit.direction;

    NearestEntities found(center);
    QueryCandidates(center, *damageFalloff, physics, found);
    found.Sort();

    HitProcessing processing(m_impacts);
    BuildingKinds kinds;
    for (std::size_t i = 0; i < found.Count(); ++i) {
        auto* e = dynamic_cast<GameEntity*>(found.At(i));
        if (!e || e->IsDeleted() || !(e->IsInteractive() || e->IsPart()))
            continue;
        // A part fixed to an owner is reached through its owner.
        if (e->IsPart()) {
            GameEntity* owner = e->GetOwnerEntity();
            if (owner && owner != e)
                continue;
        }
        if (directTarget && e == directTarget)
            continue;

        qlr::Vector3 aim = WorldBoxCenter(*e);
        if (auto* target = dynamic_cast<ImpactTarget*>(e)) {
            qlr::Vector3 item;
            if (target->GetAimItemPosition(center, item) && IsFinite(item))
                aim = item;
        }
        const float sphere = e->GetDSphere();
        const float damage = damageFalloff->Evaluate(center, aim, sphere);
        const float push = physics ? physics->Evaluate(center, aim, sphere) : 0.0f;
        qlr::Vector3 away = aim - center;
        away.Normalize();
        qlr::Vector3 direction = away * 2.0f + qlr::Vector3(0.0f, 0.0f, 1.0f);
        direction.Normalize();
        hit.direction = direction;

        if (damage > 0.0f && std::isfinite(damage) && world) {
            qlr::Vector3 start = center;
            if (source->GetLight())
                start = start + hit.normal * source->GetIndirectOffset();
            SightTrace trace(directTarget, damageFalloff->buildingIndirect, kinds);
            if (world->TraceMove(nullptr, start, aim, &trace) && trace.fraction <= 1.0f) {
                auto* met = dynamic_cast<GameEntity*>(trace.hitEntity);
                if (met && (met == e || met->GetOwnerEntity() == e)) {
                    aim = start + (aim - start) * trace.fraction;
                    // The victim's share goes as a hit of its own: a shield
                    // it is moved onto leaves the explosion where it is.
                    HitInfo share = hit;
                    share.damage = damage;
                    share.entity = e;
                    processing.ProcessHit(share);
                }
            }
        }
        if (push > 0.0f && physics)
            PushAreaVictim(*e, direction * physics->Evaluate(center, aim, 0.0f));
    }

    if (hit.indirectDepth == 1 && physics && directTarget) {
        qlr::Vector3 along = travel;
        if (along.Normalize() > 0.0f)
            PushAreaVictim(*directTarget, along * physics->Evaluate(center, directTarget->IGetTranslation(), 0.0f));
        if (directTarget->IsPart()) {
            if (auto* part = dynamic_cast<DebrisPart*>(directTarget))
                part->ScheduleFall(qlr::Vector3(0.0f, 0.0f, 0.0f));
        }
    }
    return static_cast<unsigned>(found.Count());
}

unsigned AreaDamage::CountCandidates(const HitInfo& hit)
{
    const ImpactFalloff* damageFalloff = hit.source ? hit.source->GetDamage() : nullptr;
    if (!damageFalloff || !IsFinite(hit.position))
        return 0;
    const GameSession* game = GetGame();
    CurrentWorldScope scope(game ? game->GetGameWorld() : nullptr);
    NearestEntities found(hit.position);
    QueryCandidates(hit.position, *damageFalloff, hit.source->GetPhysics(), found);
    return unsigned(found.Count());
}

unsigned AreaDamage::PerishExplosion(GameEntity* dying, const ImpactSource* source, const CPerishTemplate* perish,
                                 qlr::Entity* effect, const qlr::Vector3& center)
{
    HitInfo hit(0.0f, false);
    hit.surface = 0;
    hit.damage = 1.0f;
    hit.source = source;
    hit.position = center;
    hit.indirectDepth = 2;
    const CImpactDamageTemplate* row = perish ? perish->ImpactDamageRef : nullptr;
    if (effect && row && row->ID != -1)
        ApplyWind(effect, row);
    return ApplyAreaDamage(hit, dying);
}

void AreaDamage::ApplyWind(qlr::Entity* effect, const CImpactDamageTemplate* row)
{
    ImpactEffects* effects = ImpactEffects::Get();
    if (!effect || !row || !(row->WindRange > 0.0f) || !effects)
        return;
    effects->AddWind(effect, row->WindRange * 32.0f, row->WindStrength, row->WindTime * 1000.0f);
}

} // namespace game
