// Run-time tables a session builds from the static data: the particle,
// exquisite-object, animation and component preloads by row, the debris by
// object type, the damage effects of the entity templates, the sprites of
// rain, frost and dust on the screen, the names of the surface kinds, the
// particles of the impact surfaces and the engine's indices of the bones
// the units move. Used from the main thread only (where the memory
// manager's flushes run too).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Shell/DamageEffects.h"
#include "ZeveDed/Shell/PreloadComponent.h"
#include "ZeveDed/Shell/PreloadInfo.h"
#include "common/qlr_refcount.h"

class DataTemplateStore;

namespace qlr {
class VObjectResource;
class XSoundset;
} // namespace qlr

// One row of the debris table.
struct DebrisInfo {
    int32_t objectTypeId = 0;
    int32_t componentId = 0;
    float remain = 0.0f;
};

// On the memory manager's flush list while it exists.
class SessionTables : public qlr::FlushableObject {
public:
    static constexpr unsigned SurfaceCount = 18;
    static constexpr unsigned BoneCount = 21;
    // The sprite arrays, in the order they are loaded: five rain drops,
    // five frost and five dust patches, then the twelve frost edges and the
    // twelve dust edges (each corner's up, centre and right piece).
    enum SpriteArray : unsigned {
        SpriteDrops,
        SpriteFrost,
        SpriteDust,
        SpriteFrostEdges,
        SpriteDustEdges,
        SpriteArrays
    };
    // The two single sprites of a broken window.
    enum SingleSprite : unsigned { SpriteBrokenWindowCa, SpriteBrokenWindowRf, SingleSprites };
    // The bone an index of the bone table stands for (0 to 20).
    static const char* const BoneNames[BoneCount];

    // The game's sound set of a name, with a reference for the caller; null
    // when there is none.
    using SoundSetLoader = std::function<qlr::XSoundset*(const char* name)>;

    SessionTables();
    ~SessionTables() override;
    SessionTables(const SessionTables&) = delete;
    SessionTables& operator=(const SessionTables&) = delete;

    // Gives back the storage the tables do not use, at any level: the
    // entries stay until the session's end.
    void Flush(unsigned level) override;

    // The session's start, with the resource manager's loading held until
    // every request is queued: the particle, exquisite-object and
    // animation preloads, the debris rows, the component preloads (a row
    // marked Preload loaded at once), the damage effects (their sound sets
    // from the loader; none without one), the sprites, the surface names,
    // the impact particles and the bone indices. Each table is emptied
    // first, so a second session keeps one entry a row.
    void PreloadSession(const DataTemplateStore* store, const SoundSetLoader& loadSoundSet = {});
    // The session's end: every table but the surface names and the bone
    // indices is left empty, every object and sound set let go of (the
    // sprites of each array from the last to the first).
    void FreeSessionPreloads();

    // The entries below are null for an absent key and stay valid until
    // the next free.
    PreloadInfo* FindParticlePreload(int32_t particleId) const;
    size_t GetParticlePreloadCount() const { return m_particles.size(); }
    // The preload entry of an ExquisiteObject row.
    PreloadInfo* FindPreloadComponent(int32_t exquisiteObjectId) const;
    size_t GetExquisitePreloadCount() const { return m_exquisite.size(); }
    PreloadInfo* FindAnimationPreload(int32_t animationId) const;
    size_t GetAnimationPreloadCount() const { return m_animations.size(); }
    // The preload entry of a Component row.
    PreloadComponent* FindPreloadInfo(int32_t componentId) const;
    size_t GetComponentPreloadCount() const { return m_components.size(); }
    // The damage effects of an entity template (none for a template
    // without damage rows).
    const DamageEffects* FindDamageEffects(int32_t entityTemplateId) const;
    size_t GetDamageEffectsCount() const { return m_damage.size(); }
    // The particle effect of a Particles row that an impact surface names.
    qlr::VObjectResource* FindImpactParticle(int32_t particleId) const;
    size_t GetImpactParticleCount() const { return m_impactParticles.size(); }

    // Adds or replaces the debris entry of a row.
    void SetDebris(int32_t rowId, const DebrisInfo& info) { m_debris[rowId] = info; }
    size_t GetDebrisCount() const { return m_debris.size(); }
    // One of the entries of that object type, drawn with the game's random
    // generator, in row order; null when none has it.
    const DebrisInfo* PickDebris(int32_t objectTypeId) const;

    // A sprite array in its order; a sprite that could not be had is null
    // in its place.
    const std::vector<qlr::VObjectResource*>& GetSprites(SpriteArray array) const { return m_sprites[array]; }
    qlr::VObjectResource* GetSprite(SingleSprite sprite) const { return m_singleSprites[sprite]; }

    // The name of a surface kind; null at or beyond the table's size.
    const char* GetSurfaceName(unsigned index) const;
    // The engine's index of the bone at that index of BoneNames;
    // 0xFFFFFFFF for a bone the animation system does not know, and for
    // an index beyond the table.
    std::uint32_t GetBoneNameId(unsigned index) const;

private:
    void ReleaseSprites();
    void ReleaseImpactParticles();

    std::map<int32_t, std::unique_ptr<PreloadInfo>> m_particles;
    std::map<int32_t, std::unique_ptr<PreloadInfo>> m_exquisite;
    std::map<int32_t, std::unique_ptr<PreloadInfo>> m_animations;
    std::map<int32_t, DebrisInfo> m_debris;
    std::map<int32_t, std::unique_ptr<PreloadComponent>> m_components;
    std::map<int32_t, std::unique_ptr<DamageEffects>> m_damage;
    std::vector<qlr::VObjectResource*> m_sprites[SpriteArrays];
    qlr::VObjectResource* m_singleSprites[SingleSprites] = {};
    std::vector<std::string> m_surfaceNames;
    // Each Particles row's object, null when it could not be had.
    std::map<int32_t, qlr::VObjectResource*> m_impactParticles;
    std::vector<std::uint32_t> m_boneIndices;
};

// The process's tables.
SessionTables& GetSessionTables();
