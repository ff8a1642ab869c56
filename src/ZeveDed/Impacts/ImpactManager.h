// The one object that turns hits into what is seen, heard and felt of
// them. Its tables, built once the static data is loaded and kept until it
// shuts down: a surface table per Impact row, an impact record per
// Projectile and per Weapon row. Per world: pools of hit effects, hit
// distortions, impact sound sources and "Component" entities (the shell
// rings that weapons eject casings from), made when a world is loaded and
// reused until it is destroyed, so that frequent hits neither create nor
// destroy entities; and the list of live decoys. An effect entity only
// moves between the free and the active list of its kind; the active lists
// are oldest first, and a kind with nothing free reuses its oldest active
// entity.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "ZeveDed/Impacts/ComponentPool.h"
#include "ZeveDed/Impacts/ImpactSound.h"
#include "ZeveDed/Impacts/ItemWeaponInfo.h"
#include "ZeveDed/Impacts/ProjectileImpactInfo.h"
#include "ZeveDed/Impacts/SurfaceTable.h"
#include "ZeveDed/Impacts/WeaponImpactInfo.h"
#include "common/qlr_containers.h"
#include "math/qlr_vector.h"
#include "world/qlr_entityref.h"

class TemplateListSet;
struct CHitDistortTemplate;
class ImpactView;

namespace qlr {
class Entity;
class ScriptModule;
class XSoundSetRef;
class XSoundShader;
class XSoundset;
} // namespace qlr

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
    // Shuts down.
    ~ImpactManager();
    ImpactManager(const ImpactManager&) = delete;
    ImpactManager& operator=(const ImpactManager&) = delete;

    // Builds the tables from the static data, the ones of an earlier call
    // released first: a surface table for every Impact row, then a record
    // for every Projectile, every Weapon and every Item row (the dummy rows,
    // which name none, get none). The projectiles' classes are looked up in the module
    // (none without one). The rows must outlive the tables.
    void Init(const TemplateListSet& store, qlr::ScriptModule* module);
    // Releases the tables and the pools.
    void Shutdown();

    // Null for an id no row has.
    const SurfaceTable* GetSurfaceTable(int impactId) const;
    const ProjectileImpactInfo* GetProjectileInfo(int projectileId) const;
    const WeaponImpactInfo* GetWeaponInfo(int weaponId) const;
    // The record weapons of the row share: what one of them changes (its
    // recoil flags) holds for all of them.
    WeaponImpactInfo* GetWeaponInfo(int weaponId);
    const ItemWeaponInfo* GetItemWeaponInfo(int itemId) const;
    std::size_t GetItemWeaponInfoCount() const { return m_itemWeapons.size(); }
    std::size_t GetSurfaceTableCount() const { return m_surfaceTables.size(); }
    std::size_t GetProjectileInfoCount() const { return m_projectiles.size(); }
    std::size_t GetWeaponInfoCount() const { return m_weapons.size(); }

    // The live decoys, which guided projectiles may chase. A decoy is
    // listed once (false for one listed already or for null); removing
    // takes it out wherever it stands (the last one moves into its place).
    // The list keeps each decoy with its serial: one that went without
    // being removed is never answered.
    bool AddDecoy(qlr::Entity* decoy);
    bool RemoveDecoy(const qlr::Entity* decoy);
    bool HasDecoy(const qlr::Entity* decoy) const;
    // The nearest live decoy closer than 8192 units (of two as near, the
    // earlier listed), when its strength (ImpactDecoy) is at least the
    // minimum; else null, even where a farther one would be strong enough.
    qlr::Entity* FindNearestDecoy(const qlr::Vector3& position, float minimumStrength) const;
    std::size_t GetDecoyCount() const { return m_decoys.size(); }

    // What the view test asks for the camera (null: no camera, every test
    // false). Not owned; the game object sets it and clears it as it goes.
    void SetView(const ImpactView* view) { m_view = view; }
    const ImpactView* GetView() const { return m_view; }
    // True when the sphere is at least partly inside the view of the
    // player's camera, with the horizontal field of view as wide as the
    // vertical one and the far plane at farDistance (the camera's own when
    // that is not above 0).
    bool IsInView(const qlr::Vector3& position, float radius, float farDistance) const;

    // World set-up, with the world current: 32 hit effects, 4 hit
    // distortions, 32 impact sounds and 2 component pools of 64 components
    // (not active). Releases what an earlier world left first.
    void CreateWorldPools();
    // World teardown: deletes every pooled entity and sound source, and
    // empties the decoy list.
    void ReleaseWorldPools();

    // The particle effect of one hit. Standalone: a new particle effect no
    // pool keeps. Otherwise the last free hit effect, or with none free the
    // oldest active one (a running effect is reused), made the newest
    // active and reset for reuse. Null when there is none (no world).
    qlr::Entity* AcquireHitEffect(bool standalone);
    // A heat distortion of the HitDistort row at the position: the last
    // free distortion gets the row's values and sprite, starts there and
    // becomes the newest active one (and is answered). With none free the
    // oldest active one only moves to the end of the list: nothing new
    // starts (null).
    qlr::Entity* StartDistortion(const CHitDistortTemplate* row, const qlr::Vector3& position);
    // Back from the active list to the end of the free list; an entity
    // that is not active changes nothing.
    void ReleaseHitEffect(qlr::Entity* entity);
    void ReleaseHitDistort(qlr::Entity* entity);
    // The shell ring (component pool) of a dropped shell's component id:
    // the first pool holding it, an unclaimed pool taking it on the way;
    // null when both hold other ids.
    ComponentPool* FindShellRing(int shellId);

    // ---- impact sounds: one-shot sounds at a point, played from the 32
    // sources the world's fill made, in ring order (the 33rd sound starts
    // on the first source again, which moves to its point).
    // How they play: once, positional, discardable.
    static constexpr qlr::uint IMPACT_SOUND_FLAGS = 0x190000;
    // The shader from the source at the cursor, moved to the position; a
    // volume below 1 is set on the sound. The cursor moves on only when
    // the sound started. Nothing without a shader, a sound system or
    // sources. Answers whether the sound started.
    bool PlayPooledSound(qlr::XSoundShader* shader, const qlr::Vector3& position, float volume);
    // The set's "far" sound while the controlled entity is out of its
    // range (always without a controlled entity), else the sound named
    // after the surface kind (no fall-back to "default"; none for a kind
    // outside 0 to 17).
    void PlayImpactSound(qlr::XSoundset* set, int kind, const qlr::Vector3& position, float volume);
    // The set's sound of that name at full volume, when the set has it.
    // Answers whether it started.
    bool PlayNamedSound(qlr::XSoundset* set, const char* name, const qlr::Vector3& position);
    // The range of a set's sound in world units: its element's "distance"
    // (metres, 0 when absent) times 32; unlimited without an element.
    static float GetSoundRange(const qlr::XSoundSetRef& sound);
    // Where the controlled entity stands (the view's answer); false
    // without one.
    bool GetControlledPosition(qlr::Vector3& position) const;
    qlr::uint GetSoundCursor() const { return m_soundCursor; }
    const ImpactSound* GetSound(qlr::uint index) const { return index < m_sounds.Count() ? m_sounds[index] : nullptr; }
    // A new entity of a kind from the maker, in the current world, that no
    // pool keeps; null without a maker.
    qlr::Entity* NewEntity(ImpactEntity kind) const { return MakeEntity(kind); }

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
    void ReleaseTables();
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
    qlr::uint m_soundCursor = 0;
    std::map<int, std::unique_ptr<SurfaceTable>> m_surfaceTables;
    std::map<int, std::unique_ptr<ProjectileImpactInfo>> m_projectiles;
    std::map<int, std::unique_ptr<WeaponImpactInfo>> m_weapons;
    std::map<int, std::unique_ptr<ItemWeaponInfo>> m_itemWeapons;
    std::vector<qlr::EntityRef> m_decoys;
    const ImpactView* m_view = nullptr;
};

// The framework's impact manager; null without a framework.
ImpactManager* GetImpactManager();
