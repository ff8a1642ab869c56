// The hit and impact effects of a world: pools of hit effects, hit
// distortions, impact sound sources and "Component" entities, made when a
// world is loaded and reused until it is destroyed, so that frequent hits
// neither create nor destroy entities. An effect entity only moves between
// the free and the active list of its kind; the active lists are oldest
// first, and a kind with nothing free reuses its oldest active entity.
#pragma once

#include "ZeveDed/Impacts/ComponentPool.h"
#include "ZeveDed/Impacts/ImpactSound.h"
#include "common/qlr_containers.h"

namespace qlr {
class Entity;
}

// The entities the pools hold, made by the game's set-up (the bridge knows
// their classes).
enum class ImpactEntity { HIT_EFFECT, HIT_DISTORT, COMPONENT, PARTICLE_EFFECT };
// Makes an entity of a kind in the current world; null when it cannot.
using ImpactEntityMaker = qlr::Entity* (*)(ImpactEntity kind);

class ImpactManager {
public:
    static constexpr qlr::uint LIST_SIZE = 32;
    static constexpr qlr::uint POOL_COUNT = 2;
    // What a world's set-up puts into the lists.
    static constexpr qlr::uint HIT_EFFECTS = 32;
    static constexpr qlr::uint HIT_DISTORTS = 4;
    static constexpr qlr::uint SOUNDS = 32;

    using EntityList = qlr::SArray<qlr::Entity*, LIST_SIZE>;

    // The pools' entities come from the maker (none: the pools stay empty).
    explicit ImpactManager(ImpactEntityMaker maker = nullptr) : m_maker(maker) {}
    ~ImpactManager();
    ImpactManager(const ImpactManager&) = delete;
    ImpactManager& operator=(const ImpactManager&) = delete;

    // World set-up, with the world current: 32 hit effects, 4 hit
    // distortions, 32 impact sounds and 2 component pools of 64 components
    // (not active). Empties what an earlier world left first.
    void FillPools();
    // World teardown: deletes every pooled entity and sound source.
    void EmptyPools();

    // With makeNew, a new particle effect no pool keeps; otherwise the last
    // free hit effect, or the oldest active one, made the newest active.
    qlr::Entity* TakeHitEffect(bool makeNew);
    // The last free hit distortion, or the oldest active one, made the
    // newest active.
    qlr::Entity* TakeHitDistort();
    // Back from the active list to the end of the free list; an entity
    // that is not active changes nothing.
    void ReleaseHitEffect(qlr::Entity* entity);
    void ReleaseHitDistort(qlr::Entity* entity);
    // The pool of the component key: the first pool holding it, an
    // unclaimed pool taking it on the way; null when both hold other keys.
    ComponentPool* FindComponentPool(int key);

    const EntityList& FreeHitEffects() const { return m_freeHitEffects; }
    const EntityList& ActiveHitEffects() const { return m_activeHitEffects; }
    const EntityList& FreeHitDistorts() const { return m_freeHitDistorts; }
    const EntityList& ActiveHitDistorts() const { return m_activeHitDistorts; }
    qlr::uint GetSoundCount() const { return m_sounds.Count(); }
    qlr::uint GetPoolCount() const { return m_pools.Count(); }
    ComponentPool* GetPool(qlr::uint index) const { return m_pools[index]; }

    // Entries for tests and the fill: each false when the list is full.
    static bool Append(EntityList& list, qlr::Entity* entity);
    // Ordered removal: the entries behind move down one place.
    static bool Remove(EntityList& list, qlr::Entity* entity);
    bool AddPool(ComponentPool* pool);
    bool AddHitEffect(qlr::Entity* entity) { return Append(m_freeHitEffects, entity); }
    bool AddHitDistort(qlr::Entity* entity) { return Append(m_freeHitDistorts, entity); }

private:
    qlr::Entity* MakeEntity(ImpactEntity kind) const;
    static qlr::Entity* Take(EntityList& free, EntityList& active);
    static void DeleteAll(EntityList& list);

    ImpactEntityMaker m_maker;
    qlr::SArray<ComponentPool*, POOL_COUNT> m_pools;
    EntityList m_freeHitEffects;
    EntityList m_activeHitEffects;
    EntityList m_freeHitDistorts;
    EntityList m_activeHitDistorts;
    qlr::SArray<ImpactSound*, LIST_SIZE> m_sounds;
};

// The framework's impact manager; null without a framework.
ImpactManager* GetImpactManager();
