#include "ZeveDed/Impacts/ImpactManager.h"

#include <chrono>
#include <limits>

#include "ZeveDed/Impacts/ImpactDecoy.h"
#include "ZeveDed/Impacts/ImpactEffects.h"
#include "ZeveDed/Impacts/ImpactView.h"
#include "core/qlr_logseam.h"
#include "datalib/TemplateBase.h"
#include "datalib/generated/TemplateLists.h"
#include "datalib/generated/TemplateRecords.h"
#include "files/qlr_xml.h"
#include "sound/qlr_xsoundset.h"
#include "sound/qlr_xsoundsetref.h"
#include "sound/qlr_xsoundsystem.h"
#include "world/qlr_camera.h"
#include "world/qlr_entity.h"

namespace {

// Decoys this far away or farther are never answered.
constexpr float kDecoyReach = 8192.0f;

ImpactSurfaceEntry SurfaceEntryOf(const CImpactSurfaceTemplate& row)
{
    ImpactSurfaceEntry entry;
    entry.surfaceRow = &row;
    const CParticlesTemplate* particle =
        row.ParticleRef && !IsDummyRecord(*row.ParticleRef) ? row.ParticleRef : nullptr;
    const CDecalTemplate* decal = row.DecalRef && !IsDummyRecord(*row.DecalRef) ? row.DecalRef : nullptr;
    entry.particleId = particle ? particle->ID : -1;
    entry.decalRow = decal;
    entry.decalId = decal ? decal->ID : -1;
    std::uint32_t flags = 0;
    if (decal)
        flags |= decal->IsWaterDecal ? ImpactSurfaceEntry::WATER_DECAL : ImpactSurfaceEntry::DECAL;
    if (particle) {
        flags |= ImpactSurfaceEntry::PARTICLE;
        if (row.Standalone)
            flags |= ImpactSurfaceEntry::STANDALONE;
    }
    if (row.ParticleMatrix)
        flags |= ImpactSurfaceEntry::PARTICLE_MATRIX;
    if (row.DropWater > 0.0f)
        flags |= ImpactSurfaceEntry::DROP_WATER;
    if (row.DropDirt > 0.0f)
        flags |= ImpactSurfaceEntry::DROP_DIRT;
    entry.flags = flags;
    return entry;
}

float DecoyStrength(const qlr::Entity& decoy)
{
    const auto* face = dynamic_cast<const ImpactDecoy*>(&decoy);
    return face ? face->GetDecoyStrength() : 0.0f;
}

} // namespace

qlr::Entity* ImpactManager::MakeEntity(ImpactEntity kind) const
{
    return m_maker ? m_maker(kind) : nullptr;
}

ImpactManager::~ImpactManager()
{
    Shutdown();
}

void ImpactManager::ReleaseTables()
{
    m_surfaceTables.clear();
    m_projectiles.clear();
    m_weapons.clear();
    m_itemWeapons.clear();
}

void ImpactManager::Init(const TemplateListSet& store, qlr::ScriptModule* module)
{
    const auto started = std::chrono::steady_clock::now();
    ReleaseTables();
    if (const CImpactTemplateList* impacts = store.GetImpactList()) {
        for (const CImpactTemplate* impact : impacts->GetRecords()) {
            if (!impact || IsDummyRecord(*impact))
                continue;
            auto table = std::make_unique<SurfaceTable>();
            // In list order: a later row of a kind replaces an earlier one.
            for (const CImpactSurfaceTemplate* surface : impact->ImpactSurfaceByImpact) {
                if (!surface)
                    continue;
                const int materialId = surface->MaterialRef ? surface->MaterialRef->ID : -1;
                table->Set(SurfaceTable::KindOfMaterial(materialId), SurfaceEntryOf(*surface));
            }
            m_surfaceTables[impact->ID] = std::move(table);
        }
    }
    if (const CProjectileTemplateList* projectiles = store.GetProjectileList()) {
        for (const CProjectileTemplate* row : projectiles->GetRecords()) {
            if (!row || IsDummyRecord(*row))
                continue;
            m_projectiles[row->ID] =
                std::make_unique<ProjectileImpactInfo>(*row, GetSurfaceTable(row->Impact), module);
        }
    }
    if (const CWeaponTemplateList* weapons = store.GetWeaponList()) {
        for (const CWeaponTemplate* row : weapons->GetRecords()) {
            if (!row || IsDummyRecord(*row))
                continue;
            m_weapons[row->ID] = std::make_unique<WeaponImpactInfo>(*row);
        }
    }
    if (const CItemTemplateList* items = store.GetItemList()) {
        for (const CItemTemplate* row : items->GetRecords()) {
            if (!row || IsDummyRecord(*row))
                continue;
            m_itemWeapons[row->ID] =
                std::make_unique<ItemWeaponInfo>(*row, GetProjectileInfo(row->ProjectileRef ? row->ProjectileRef->ID : -1), module);
        }
    }
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
    qlr::LogSeamF(0, "Impact tables: %zu surface tables, %zu projectile and %zu weapon records in %.3f ms",
                  m_surfaceTables.size(), m_projectiles.size(), m_weapons.size(), took.count());
}

void ImpactManager::Shutdown()
{
    ReleaseTables();
    ReleaseWorldPools();
    m_view = nullptr;
}

const SurfaceTable* ImpactManager::GetSurfaceTable(int impactId) const
{
    const auto found = m_surfaceTables.find(impactId);
    return found != m_surfaceTables.end() ? found->second.get() : nullptr;
}

const ProjectileImpactInfo* ImpactManager::GetProjectileInfo(int projectileId) const
{
    const auto found = m_projectiles.find(projectileId);
    return found != m_projectiles.end() ? found->second.get() : nullptr;
}

const WeaponImpactInfo* ImpactManager::GetWeaponInfo(int weaponId) const
{
    const auto found = m_weapons.find(weaponId);
    return found != m_weapons.end() ? found->second.get() : nullptr;
}

WeaponImpactInfo* ImpactManager::GetWeaponInfo(int weaponId)
{
    const auto found = m_weapons.find(weaponId);
    return found != m_weapons.end() ? found->second.get() : nullptr;
}

const ItemWeaponInfo* ImpactManager::GetItemWeaponInfo(int itemId) const
{
    const auto found = m_itemWeapons.find(itemId);
    return found != m_itemWeapons.end() ? found->second.get() : nullptr;
}

bool ImpactManager::AddDecoy(qlr::Entity* decoy)
{
    if (!decoy)
        return false;
    // Entries whose decoy went without being removed are let go of here.
    std::erase_if(m_decoys, [](const qlr::EntityRef& entry) { return !entry.Get(); });
    if (HasDecoy(decoy))
        return false;
    m_decoys.emplace_back(decoy);
    return true;
}

bool ImpactManager::RemoveDecoy(const qlr::Entity* decoy)
{
    if (!decoy)
        return false;
    for (std::size_t i = 0; i < m_decoys.size(); ++i) {
        if (m_decoys[i].GetSerial() != decoy->GetSerial())
            continue;
        m_decoys[i] = m_decoys.back();
        m_decoys.pop_back();
        return true;
    }
    return false;
}

bool ImpactManager::HasDecoy(const qlr::Entity* decoy) const
{
    if (!decoy)
        return false;
    for (const qlr::EntityRef& entry : m_decoys) {
        if (entry.GetSerial() == decoy->GetSerial() && entry.Get())
            return true;
    }
    return false;
}

qlr::Entity* ImpactManager::FindNearestDecoy(const qlr::Vector3& position, float minimumStrength) const
{
    qlr::Entity* nearest = nullptr;
    float best = kDecoyReach;
    for (const qlr::EntityRef& entry : m_decoys) {
        qlr::Entity* decoy = entry.Get();
        if (!decoy)
            continue;
        const float distanceSq = qlr::Vector3::DistanceSq(decoy->GetOrigin(), position);
        if (distanceSq < best * best) {
            nearest = decoy;
            best = qlr::Sqrt(distanceSq);
        }
    }
    // Only the nearest is asked for its strength.
    return nearest && DecoyStrength(*nearest) >= minimumStrength ? nearest : nullptr;
}

bool ImpactManager::IsInView(const qlr::Vector3& position, float radius, float farDistance) const
{
    qlr::CameraParams camera;
    if (!m_view || !m_view->GetViewCamera(camera))
        return false;
    return camera.SetupFrustum(1.0f, farDistance).TestSphere(position, radius);
}

bool ImpactManager::Append(EntityList& list, qlr::Entity* entity)
{
    if (!entity || list.Count() >= EntityList::Capacity())
        return false;
    list.Add(entity);
    return true;
}

bool ImpactManager::Remove(EntityList& list, qlr::Entity* entity)
{
    for (qlr::uint i = 0; i < list.Count(); ++i) {
        if (list[i] != entity)
            continue;
        for (qlr::uint k = i + 1; k < list.Count(); ++k)
            list[k - 1] = list[k];
        list.RemoveAtSwap(list.Count() - 1);
        return true;
    }
    return false;
}

bool ImpactManager::AddPool(ComponentPool* pool)
{
    if (!pool || m_pools.Count() >= POOL_COUNT)
        return false;
    m_pools.Add(pool);
    return true;
}

void ImpactManager::CreateWorldPools()
{
    ReleaseWorldPools();
    for (qlr::uint i = 0; i < HIT_EFFECTS; ++i)
        AddHitEffect(MakeEntity(ImpactEntity::HIT_EFFECT));
    for (qlr::uint i = 0; i < HIT_DISTORTS; ++i)
        AddHitDistort(MakeEntity(ImpactEntity::HIT_DISTORT));
    for (qlr::uint i = 0; i < SOUNDS; ++i)
        m_sounds.Add(new ImpactSound(false));
    for (qlr::uint p = 0; p < POOL_COUNT; ++p) {
        auto* pool = new ComponentPool();
        for (qlr::uint i = 0; i < ComponentPool::SIZE; ++i) {
            qlr::Entity* component = MakeEntity(ImpactEntity::COMPONENT);
            if (!component)
                break;
            component->ClearFlags(qlr::TFL_ACTIVE);
            pool->Add(component);
        }
        AddPool(pool);
    }
}

void ImpactManager::DeleteAll(EntityList& list)
{
    for (qlr::uint i = 0; i < list.Count(); ++i) {
        if (list[i])
            list[i]->Delete();
    }
    list.Clear();
}

void ImpactManager::ReleaseWorldPools()
{
    for (qlr::uint i = 0; i < m_pools.Count(); ++i)
        delete m_pools[i];
    m_pools.Clear();
    DeleteAll(m_freeHitEffects);
    DeleteAll(m_activeHitEffects);
    DeleteAll(m_freeHitDistorts);
    DeleteAll(m_activeHitDistorts);
    // Each source ends the sounds still playing from it as it goes.
    for (qlr::uint i = 0; i < m_sounds.Count(); ++i)
        delete m_sounds[i];
    m_sounds.Clear();
    m_decoys.clear();
}

qlr::Entity* ImpactManager::Take(EntityList& free, EntityList& active)
{
    qlr::Entity* entity = nullptr;
    if (free.Count()) {
        entity = free[free.Count() - 1];
        free.RemoveAtSwap(free.Count() - 1);
    } else if (active.Count()) {
        entity = active[0];
        Remove(active, entity);
    }
    if (entity)
        Append(active, entity);
    return entity;
}

qlr::Entity* ImpactManager::AcquireHitEffect(bool standalone)
{
    if (standalone)
        return MakeEntity(ImpactEntity::PARTICLE_EFFECT);
    qlr::Entity* effect = Take(m_freeHitEffects, m_activeHitEffects);
    if (effect) {
        if (ImpactEffects* effects = ImpactEffects::Get())
            effects->ResetHitEffect(effect);
    }
    return effect;
}

qlr::Entity* ImpactManager::StartDistortion(const CHitDistortTemplate* row, const qlr::Vector3& position)
{
    if (!row)
        return nullptr;
    if (!m_freeHitDistorts.Count()) {
        // All busy: the oldest goes to the end of the list as it runs on.
        if (m_activeHitDistorts.Count())
            Take(m_freeHitDistorts, m_activeHitDistorts);
        return nullptr;
    }
    qlr::Entity* distortion = Take(m_freeHitDistorts, m_activeHitDistorts);
    if (ImpactEffects* effects = ImpactEffects::Get()) {
        effects->SetUpDistortion(distortion, row->MaxTime, row->MaxSize, row->MaxRefraction, row->Sprite.c_str());
        effects->StartDistortion(distortion, position);
    }
    return distortion;
}

void ImpactManager::ReleaseHitEffect(qlr::Entity* entity)
{
    if (Remove(m_activeHitEffects, entity))
        Append(m_freeHitEffects, entity);
}

void ImpactManager::ReleaseHitDistort(qlr::Entity* entity)
{
    if (Remove(m_activeHitDistorts, entity))
        Append(m_freeHitDistorts, entity);
}

ComponentPool* ImpactManager::FindShellRing(int shellId)
{
    for (qlr::uint i = 0; i < m_pools.Count(); ++i) {
        ComponentPool* pool = m_pools[i];
        if (pool->m_key == -1)
            pool->m_key = shellId;
        if (pool->m_key == shellId)
            return pool;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Impact sounds

bool ImpactManager::PlayPooledSound(qlr::XSoundShader* shader, const qlr::Vector3& position, float volume)
{
    qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent();
    const qlr::uint count = m_sounds.Count();
    if (!shader || !sounds || count == 0)
        return false;
    if (m_soundCursor >= count)
        m_soundCursor = 0;
    ImpactSound* source = m_sounds[m_soundCursor];
    source->SetPosition(position);
    const qlr::uint handle = sounds->Play(0, shader, IMPACT_SOUND_FLAGS, source, 0.0f);
    if (handle == qlr::SOUND_NOT_PLAYING || handle == qlr::SOUND_NO_SHADER)
        return false;
    if (volume < 1.0f)
        sounds->SetVolume(handle, volume);
    m_soundCursor = m_soundCursor + 1 == count ? 0 : m_soundCursor + 1;
    return true;
}

float ImpactManager::GetSoundRange(const qlr::XSoundSetRef& sound)
{
    const qlr::TiXmlElement* element = sound.GetXMLElement();
    if (!element)
        return std::numeric_limits<float>::infinity();
    float metres = 0.0f;
    if (element->QueryFloatAttribute("distance", &metres) != qlr::XML_SUCCESS)
        metres = 0.0f;
    return metres * 32.0f;
}

bool ImpactManager::GetControlledPosition(qlr::Vector3& position) const
{
    return m_view && m_view->GetControlledPosition(position);
}

void ImpactManager::PlayImpactSound(qlr::XSoundset* set, int kind, const qlr::Vector3& position, float volume)
{
    if (!set)
        return;
    const qlr::XSoundSetRef* sound = set->GetSound(qlr::CStr("far"));
    qlr::Vector3 listener;
    if (sound && GetControlledPosition(listener) &&
        GetSoundRange(*sound) > qlr::Vector3::Distance(listener, position))
        sound = nullptr;
    if (!sound) {
        const char* name = SurfaceTable::KindName(kind);
        sound = name ? set->GetSound(qlr::CStr(name)) : nullptr;
    }
    if (sound)
        PlayPooledSound(sound->GetShader(), position, volume);
}

bool ImpactManager::PlayNamedSound(qlr::XSoundset* set, const char* name, const qlr::Vector3& position)
{
    if (!set || !name)
        return false;
    const qlr::XSoundSetRef* sound = set->GetSound(qlr::CStr(name));
    return sound && PlayPooledSound(sound->GetShader(), position, 1.0f);
}
