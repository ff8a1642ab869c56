#include "ZeveDed/Shell/SessionTables.h"

#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Shell/TableStorage.h"
#include "common/qlr_memory.h"
#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "models/qlr_animationsystem.h"
#include "resources/qlr_resourcemanager.h"
#include "resources/qlr_vobjectresource.h"

#include <type_traits>

const char* const SessionTables::BoneNames[BoneCount] = {
    "riz_fix_R",     "riz_ring_R",       "riz_thurster_0_R", "riz_scale_R",         "riz_fix_L",
    "riz_ring_L",    "riz_thurster_0_L", "riz_scale_L",      "riz_thurster",        "riz_leg1d_l",
    "riz_leg1d_r",   "riz_leg2g_r",      "riz_leg2g_l",      "mhk_roridu_position", "mhk_fr_l_rope",
    "mhk_fr_r_rope", "mhk_bck_l_rope",   "mhk_bck_r_rope",   "hack_rotate",         "hack_arm",
    "hack_beam"};

namespace {

const char* const kSessionSurfaceNames[SessionTables::SurfaceCount] = {"default", "metal",  "iron",  "glass",
                                                                       "plastic", "liquid", "slime", "beton",
                                                                       "rubber",  "flesh",  "stone", "gravel",
                                                                       "sand",    "grass",  "wood",  "snow",
                                                                       "lava",    "field"};

constexpr const char* kSessionSpriteFolder = "sprites/raindrops/";
// The numbered sprites of the first three arrays, 1 to 5 each.
const char* const kSessionNumberedSprites[3] = {"drop", "frost", "dust"};
constexpr int kSessionNumberedSpriteCount = 5;
// The edge arrays: each corner's three pieces, corners in this order.
const char* const kSessionEdgeSprites[2] = {"frostedge", "dustedge"};
const char* const kSessionEdgeCorners[4] = {"LB", "RB", "RU", "LU"};
const char* const kSessionEdgePieces[3] = {"up", "center", "right"};
const char* const kSessionSingleSprites[SessionTables::SingleSprites] = {"broken_window_ca", "broken_window_rf"};

// Empties the table, then enters what make builds of each row of the list
// under the row's ID (the table's dummy row left out).
template <class List, class Table, class Make> void RefillSessionTable(const List* list, Table& table, Make make)
{
    table.clear();
    if (!list)
        return;
    for (const auto* row : list->GetRecords())
        if (row && row->ID >= 0)
            table[row->ID] = make(*row);
}

// The rows of a list in the order read; none without the list.
template <class List> const std::vector<typename List::Record*>& SessionRowsOf(const List* list)
{
    static const std::vector<typename List::Record*> none;
    return list ? list->GetRecords() : none;
}

// The preload entry of a row naming its object, loaded at once when the
// row asks to be preloaded.
template <class Row> std::unique_ptr<PreloadInfo> MakeSessionObjectPreload(const Row& row)
{
    auto entry = std::make_unique<PreloadInfo>(row.ID, row.Object);
    if (row.Preload)
        entry->Load(false);
    return entry;
}

// The sprites are asked for quietly: the run's data may lack them, and one
// line then says so in place of one for each sprite.
struct SessionSpriteFetch {
    qlr::ResourceManager* resources;
    unsigned missing = 0;
    std::string firstMissing;

    qlr::VObjectResource* Fetch(const std::string& file)
    {
        const std::string name = kSessionSpriteFolder + file + ".spr";
        qlr::VObjectResource* sprite =
            resources ? resources->GetVObject(qlr::CStr(name.c_str()), qlr::VOBJ_ASYNC | qlr::VOBJ_QUIET) : nullptr;
        // Without a resource manager nothing is missing: nothing is loaded.
        if (!sprite && resources && missing++ == 0)
            firstMissing = name;
        return sprite;
    }
};

// A table's entry under the key, null when the key is absent.
template <class Table> auto FindSessionEntry(const Table& table, int32_t key)
{
    const auto it = table.find(key);
    if constexpr (std::is_pointer_v<typename Table::mapped_type>)
        return it == table.end() ? typename Table::mapped_type{} : it->second;
    else
        return it == table.end() ? nullptr : it->second.get();
}

void ReleaseSessionObject(qlr::VObjectResource*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

} // namespace

SessionTables::SessionTables()
{
    qlr::MemoryManager::RegisterFlushableObject(this);
}

SessionTables::~SessionTables()
{
    qlr::MemoryManager::UnregisterFlushableObject(this);
    ReleaseSprites();
    ReleaseImpactParticles();
}

void SessionTables::Flush(unsigned)
{
    // The maps keep no spare storage.
    for (std::vector<qlr::VObjectResource*>& sprites : m_sprites)
        ReleaseSpareTableStorage(sprites);
    ReleaseSpareTableStorage(m_surfaceNames);
    ReleaseSpareTableStorage(m_boneIndices);
}

void SessionTables::PreloadSession(const DataTemplateStore* store, const SoundSetLoader& loadSoundSet)
{
    // The loader thread waits until every table has queued its loads.
    qlr::ResourceManager* resources = qlr::g_pResources;
    if (resources)
        resources->DisableLoad();
    RefillSessionTable(store ? store->GetParticlesList() : nullptr, m_particles,
                       [](const CParticlesTemplate& row) { return MakeSessionObjectPreload(row); });
    RefillSessionTable(store ? store->GetExquisiteObjectList() : nullptr, m_exquisite,
                       [](const CExquisiteObjectTemplate& row) { return MakeSessionObjectPreload(row); });
    RefillSessionTable(store ? store->GetAnimationList() : nullptr, m_animations,
                       [](const CAnimationTemplate& row) { return MakeSessionObjectPreload(row); });
    RefillSessionTable(store ? store->GetDebrisesList() : nullptr, m_debris, [](const CDebrisesTemplate& row) {
        DebrisInfo info;
        info.objectTypeId = row.ObjectTypeRef ? row.ObjectTypeRef->ID : row.ObjectType;
        info.componentId = row.ComponentRef ? row.ComponentRef->ID : row.Component;
        info.remain = row.Remain;
        return info;
    });
    RefillSessionTable(store ? store->GetComponentList() : nullptr, m_components, [](const CComponentTemplate& row) {
        const int32_t impact = row.ImpactRef ? row.ImpactRef->ID : row.Impact;
        auto entry = std::make_unique<PreloadComponent>(row.ID, row.Object, row.Alternative, impact);
        if (row.Preload)
            entry->Load(false);
        return entry;
    });

    m_damage.clear();
    const CEntityTemplateList* entities = store ? store->GetEntityList() : nullptr;
    for (const CEntityTemplate* entity : SessionRowsOf(entities)) {
        // The first row of an entity ID keeps its effects.
        if (!entity || entity->ID < 0 || entity->DamageByEntityType.empty() || m_damage.count(entity->ID))
            continue;
        auto effects = std::make_unique<DamageEffects>(entity->ID);
        for (const CDamageTemplate* row : entity->DamageByEntityType) {
            if (!row)
                continue;
            const CSoundSetTemplate* set = row->SoundSetRef;
            qlr::XSoundset* sounds =
                set && set->ID != -1 && loadSoundSet ? loadSoundSet(set->SetName.c_str()) : nullptr;
            effects->Append(row, sounds);
        }
        m_damage[entity->ID] = std::move(effects);
    }

    ReleaseSprites();
    SessionSpriteFetch sprites{resources, 0, {}};
    for (unsigned array = SpriteDrops; array <= SpriteDust; ++array)
        for (int n = 1; n <= kSessionNumberedSpriteCount; ++n)
            m_sprites[array].push_back(sprites.Fetch(kSessionNumberedSprites[array] + std::to_string(n)));
    for (unsigned edge = 0; edge < 2; ++edge)
        for (const char* corner : kSessionEdgeCorners)
            for (const char* piece : kSessionEdgePieces)
                m_sprites[SpriteFrostEdges + edge].push_back(
                    sprites.Fetch(std::string(kSessionEdgeSprites[edge]) + corner + "_" + piece));
    for (unsigned single = 0; single < SingleSprites; ++single)
        m_singleSprites[single] = sprites.Fetch(kSessionSingleSprites[single]);
    if (sprites.missing)
        qlr::LogSeamF(3, "!!! %u of the session's sprites could not be loaded, the first \"%s\"", sprites.missing,
                      sprites.firstMissing.c_str());

    m_surfaceNames.assign(kSessionSurfaceNames, kSessionSurfaceNames + SurfaceCount);

    ReleaseImpactParticles();
    const CImpactSurfaceTemplateList* surfaces = store ? store->GetImpactSurfaceList() : nullptr;
    for (const CImpactSurfaceTemplate* surface : SessionRowsOf(surfaces)) {
        const CParticlesTemplate* particle = surface ? surface->ParticleRef : nullptr;
        if (!particle || particle->ID < 0 || m_impactParticles.count(particle->ID))
            continue;
        m_impactParticles[particle->ID] =
            resources && !particle->Object.empty()
                ? resources->GetVObject(qlr::CStr(particle->Object.c_str()), qlr::VOBJ_ASYNC)
                : nullptr;
    }

    m_boneIndices.clear();
    for (const char* bone : BoneNames)
        m_boneIndices.push_back(
            qlr::g_pAnimationSystem ? qlr::g_pAnimationSystem->GetBoneExternIndex(qlr::CStr(bone)) : 0xFFFFFFFFu);
    if (resources)
        resources->EnableLoad();
}

void SessionTables::FreeSessionPreloads()
{
    m_damage.clear();
    m_particles.clear();
    m_exquisite.clear();
    m_animations.clear();
    m_debris.clear();
    m_components.clear();
    ReleaseSprites();
    ReleaseImpactParticles();
}

void SessionTables::ReleaseSprites()
{
    for (std::vector<qlr::VObjectResource*>& sprites : m_sprites) {
        while (!sprites.empty()) {
            ReleaseSessionObject(sprites.back());
            sprites.pop_back();
        }
    }
    for (qlr::VObjectResource*& sprite : m_singleSprites)
        ReleaseSessionObject(sprite);
}

void SessionTables::ReleaseImpactParticles()
{
    for (auto& [id, particle] : m_impactParticles)
        ReleaseSessionObject(particle);
    m_impactParticles.clear();
}

PreloadInfo* SessionTables::FindParticlePreload(int32_t particleId) const
{
    return FindSessionEntry(m_particles, particleId);
}

PreloadInfo* SessionTables::FindPreloadComponent(int32_t exquisiteObjectId) const
{
    return FindSessionEntry(m_exquisite, exquisiteObjectId);
}

const DamageEffects* SessionTables::FindDamageEffects(int32_t entityTemplateId) const
{
    return FindSessionEntry(m_damage, entityTemplateId);
}

qlr::VObjectResource* SessionTables::FindImpactParticle(int32_t particleId) const
{
    return FindSessionEntry(m_impactParticles, particleId);
}

PreloadInfo* SessionTables::FindAnimationPreload(int32_t animationId) const
{
    return FindSessionEntry(m_animations, animationId);
}

PreloadComponent* SessionTables::FindPreloadInfo(int32_t componentId) const
{
    return FindSessionEntry(m_components, componentId);
}

const DebrisInfo* SessionTables::PickDebris(int32_t objectTypeId) const
{
    int count = 0;
    for (const auto& [id, info] : m_debris)
        count += info.objectTypeId == objectTypeId;
    if (count == 0)
        return nullptr;
    int n = count * RandomValue() / 32768;
    for (const auto& [id, info] : m_debris)
        if (info.objectTypeId == objectTypeId && n-- == 0)
            return &info;
    return nullptr;
}

const char* SessionTables::GetSurfaceName(unsigned index) const
{
    return index < m_surfaceNames.size() ? m_surfaceNames[index].c_str() : nullptr;
}

std::uint32_t SessionTables::GetBoneNameId(unsigned index) const
{
    return index < m_boneIndices.size() ? m_boneIndices[index] : 0xFFFFFFFFu;
}

SessionTables& GetSessionTables()
{
    static SessionTables tables;
    return tables;
}
