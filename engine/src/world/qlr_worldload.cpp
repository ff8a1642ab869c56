// Loading and unloading a world: the tree from the world entity's keys and
// the terrains' obstacle boxes, the terrains, the entities; and the
// terrains' links into the tree.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/qlr_logseam.h"
#include "resources/qlr_resourcemanager.h"
#include "world/qlr_entitydata.h"
#include "world/qlr_entitymanager.h"
#include "terrain/qlr_terrain.h"
#include "world/qlr_entityterrainkeys.h"
#include "terrain/qlr_terrainblock.h"
#include "world/qlr_world.h"

namespace qlr {

namespace {

constexpr float MIN_BLOCK = 64.0f;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The world's bounds from "_bounds": six finite values, each minimum at
// most its maximum; anything else gives the default bounds and a line.
AAB ReadBounds(const EntitySource* world, CStr name)
{
    const AAB fallback(-World::DEFAULT_EXTENT, -World::DEFAULT_EXTENT, -World::DEFAULT_EXTENT, World::DEFAULT_EXTENT,
                       World::DEFAULT_EXTENT, World::DEFAULT_EXTENT);
    const CStr text = world->GetStringDef(CStr("_bounds"), CStr(""));
    if (text.IsEmpty())
        return fallback;
    AAB box(0, 0, 0, 0, 0, 0);
    const int read = std::sscanf(text.cstr(), "%f %f %f %f %f %f", &box.min.x, &box.min.y, &box.min.z, &box.max.x,
                                 &box.max.y, &box.max.z);
    bool valid = read == 6 && Finite(box.min) && Finite(box.max);
    for (int k = 0; k < 3 && valid; ++k)
        valid = box.min[k] <= box.max[k];
    if (!valid) {
        LogSeamF(4, "World '%s': \"_bounds\" needs six finite values, minimum before maximum; using the defaults",
                 name.cstr() ? name.cstr() : "");
        return fallback;
    }
    return box;
}

// The obstacle of one terrain source, or false (with a line) when its size
// is unusable: coordinates not finite, width or height not in 1 to the
// largest terrain, unit scale not positive and finite, or a box that leaves
// the finite range.
bool MakeObstacle(const EntitySource* source, const AAB& bounds, BSPCreateObstacleInfo& o)
{
    const Vector3 coords = source->GetVectorDef(CStr("coords"), Vector3(0, 0, 0));
    const int width = source->GetIntDef(CStr("width"), 0);
    const int height = source->GetIntDef(CStr("height"), 0);
    const float scale = source->GetFloatDef(CStr("unitscale"), 0.0f);
    const float ex = coords.x + scale * static_cast<float>(width);
    const float ey = coords.y + scale * static_cast<float>(height);
    const bool valid = Finite(coords) && width > 0 && height > 0 && width <= static_cast<int>(Terrain::MAX_SIZE) &&
                       height <= static_cast<int>(Terrain::MAX_SIZE) && std::isfinite(scale) && scale > 0.0f && std::isfinite(ex) &&
                       std::isfinite(ey) && std::isfinite(ex + 32000.0f) && std::isfinite(ey + 16000.0f);
    if (!valid) {
        const CStr name = source->GetName();
        LogSeamF(4, "Terrain '%s': bad size (width %d, height %d, unitscale %g), skipped",
                 name.cstr() ? name.cstr() : "", width, height, static_cast<double>(scale));
        return false;
    }
    o.innerMin = Vector3(coords.x, coords.y, bounds.min.z);
    o.innerMax = Vector3(ex, ey, bounds.max.z);
    o.innerLimit = Vector3(scale * 32.0f, scale * 32.0f, 65536.0f);
    o.outerMin = Vector3(coords.x - 32000.0f, coords.y - 32000.0f, bounds.min.z);
    o.outerMax = Vector3(ex + 32000.0f, ey + 16000.0f, bounds.max.z);
    o.outerLimit = Vector3(32000.0f, 32000.0f, 65536.0f);
    return true;
}

// Undoes the locks World::Load takes, on every way out.
class LoadGuard {
public:
    explicit LoadGuard(World* world) : m_pWorld(world)
    {
        if (g_pResources)
            g_pResources->Lock();
        world->DisableRender();
    }
    ~LoadGuard()
    {
        m_pWorld->EnableRender();
        if (g_pResources)
            g_pResources->Unlock();
    }
    LoadGuard(const LoadGuard&) = delete;
    LoadGuard& operator=(const LoadGuard&) = delete;

private:
    World* m_pWorld;
};

} // namespace

bool World::Load(CStr name, EntityData* data, bool createPhysics)
{
    LoadGuard guard(this);
    SetName(name.cstr() ? name.cstr() : "");
    MemoryManager::AddUsage(MEMUSAGE_LEVELDATA, -MemoryManager::GetUsage(MEMUSAGE_LEVELDATA));

    const EntitySource* worldSource = nullptr;
    if (data) {
        const uint at = data->FindEntityByClass(0, CStr("World"));
        if (at == 0xFFFFFFFFu) {
            LogSeamF(4, "Entity file of World '%s' do not contain world entity!", name.cstr() ? name.cstr() : "");
            return false;
        }
        worldSource = data->GetEntity(at);
    }

    Lock();
    BaseWorld* previous = m_pCurrent;
    SetCurrent();
    Progress(0, true);
    DestroyDLights();
    if (createPhysics && !GetPhysics())
        if (PhysicsManager* physics = PhysicsManager::GetEngineManager())
            SetPhysics(physics->CreatePhysicsWorld(CStr("")));

    Array<const EntitySource*> terrainSources;
    bool failed = false;
    if (m_Model.GetNumModels()) {
        // A reload: the tree and its bounds stay, no terrain is loaded.
        m_BoundBox = m_Model.GetModel(0)->GetOriginalBoundingBox();
    } else if (!worldSource) {
        LogSeamF(4, "Can't found world entity");
        failed = true;
    } else {
        AAB bounds = ReadBounds(worldSource, name);
        Vector3 block((bounds.max.x - bounds.min.x) / 32.0f, (bounds.max.y - bounds.min.y) / 32.0f,
                      (bounds.max.z - bounds.min.z) / 8.0f);
        for (int k = 0; k < 3; ++k)
            block[k] = std::max(block[k], MIN_BLOCK);
        const Vector3 given = worldSource->GetVectorDef(CStr("blocksize"), block);
        // A block size must be finite and at least 64 on each axis.
        for (int k = 0; k < 3; ++k)
            block[k] = std::isfinite(given[k]) ? std::max(given[k], MIN_BLOCK) : block[k];

        Array<BSPCreateObstacleInfo> obstacles;
        EntityManager* manager = data->GetEntityManager();
        const EntityDef* terrainDef = manager ? manager->GetEntityDef(CStr("func_terrain")) : nullptr;
        const uint count = data->GetNumEntities();
        if (terrainDef && count > 1) {
            for (uint i = 0;;) {
                const uint hit = data->FindEntityByClass(i, terrainDef);
                if (hit == 0xFFFFFFFFu || hit >= count)
                    break;
                const EntitySource* source = data->GetEntity(hit);
                BSPCreateObstacleInfo obstacle;
                if (source && MakeObstacle(source, bounds, obstacle)) {
                    terrainSources.Insert(source);
                    obstacles.Insert(obstacle);
                }
                // The search goes on while an entity follows the hit.
                if (!(hit + 1 < count))
                    break;
                i = hit + 1;
            }
        }
        uint flags = 15;
        if (obstacles.Count()) {
            block = Vector3(DEFAULT_EXTENT, DEFAULT_EXTENT, DEFAULT_EXTENT);
            bounds.min.x = std::min(bounds.min.x, -DEFAULT_EXTENT);
            bounds.min.y = std::min(bounds.min.y, -DEFAULT_EXTENT);
            bounds.max.x = std::max(bounds.max.x, DEFAULT_EXTENT);
            bounds.max.y = std::max(bounds.max.y, DEFAULT_EXTENT);
            flags |= 2u << 24;
        } else {
            flags |= 3u << 24;
        }
        Create(name, bounds, block, flags, &obstacles, createPhysics);
    }

    if (!failed && GetPhysics() && !GetPhysics()->InitWorld(this, false, m_BoundBox))
        LogSeamFatal("Can't create world collision model");

    if (data && !failed) {
        ClearNamedEntities();
        if (terrainSources.Count())
            LoadTerrains(data->GetEntityManager(), terrainSources.GetData(), terrainSources.Count());
        SetWorldEntity(nullptr);
        failed = !LoadEntities(*data);
    }
    if (failed) {
        Unlock();
        Unload();
        if (previous && previous != this)
            MakeCurrent(previous);
        return false;
    }
    if (data)
        Progress(1000, true);
    m_dTime = 0.0;
    m_dTimeSlice = 0.0;
    if (previous && previous != this)
        MakeCurrent(previous);
    Unlock();
    return true;
}

bool World::LoadEntities(EntityData& data)
{
    m_dTime = 0.0;
    m_dTimeSlice = 0.0;
    const EntityData* before = SetLoadingEntityData(&data);
    EntityManager* manager = data.GetEntityManager();
    if (!manager || !manager->LoadEntities(this, data)) {
        SetLoadingEntityData(before);
        return false;
    }
    m_Model.CreateAreaPortals();
    AfterEntityLoad(data);
    SetLoadingEntityData(before);
    return true;
}

bool World::AfterEntityLoad(EntityData&)
{
    for (CLink* at = m_EntityList.next; at != &m_EntityList; at = at->next) {
        Entity* entity = Entity::FromEntityChain(at);
        if (entity->GetFlags() & 0x80000000u)
            continue;
        if (VObjectInstance* instance = entity->GetInstance())
            instance->RemoveAllInteractions(true);
    }
    m_Model.AfterEntityLoad();
    return true;
}

// The terrain reads its description from its entity's keys and its files
// from the world's folder; one that fails to load is not kept.
Terrain* World::LoadTerrain(const EntitySource* source)
{
    if (!source)
        return nullptr;
    Terrain* terrain = Terrain::Create(this, IsEditMode() ? TERRAIN_MODE_EDIT : TERRAIN_MODE_GAME);
    if (!terrain)
        return nullptr;
    char directory[256] = {};
    const CStr worldName = GetName();
    if (worldName.cstr() && std::strlen(worldName.cstr()) < sizeof(directory))
        GetWorldDirectory(directory);
    const EntityTerrainKeys keys(*source);
    if (!terrain->Load(&keys, CStr(directory), source->GetName())) {
        Terrain::Release(&terrain);
        return nullptr;
    }
    m_Terrains.Insert(terrain);
    terrain->SetEntityID(source->GetID());
    return terrain;
}

bool World::LoadTerrains(EntityManager* manager, const EntitySource* const* sources, uint count)
{
    for (uint i = 0; i < count; ++i) {
        Terrain* terrain = LoadTerrain(sources[i]);
        // The manager refuses a class the scripts do not hold or that is no
        // entity class; an entity whose terrain failed is made all the same.
        Entity* entity = manager ? manager->CreateEntity(this, sources[i], CStr()) : nullptr;
        if (terrain && entity)
            terrain->SetEntity(entity);
        if (terrain && GetPhysics())
            GetPhysics()->InitTerrain(terrain);
    }
    return m_Terrains.Count() != 0;
}

bool World::RemoveTerrainFromList(Terrain* terrain)
{
    const int at = m_Terrains.Find(terrain);
    if (at < 0)
        return false;
    const uint last = m_Terrains.Count() - 1;
    m_Terrains[static_cast<uint>(at)] = m_Terrains[last];
    m_Terrains.RemoveAt(last);
    // A body made over the terrain may outlive it (its entity stays).
    if (PhysicsWorld* physics = GetPhysics())
        physics->ReleaseTerrain(terrain);
    return true;
}

void World::UnloadTerrain(Terrain* terrain)
{
    if (!RemoveTerrainFromList(terrain))
        return;
    // Destroyed whatever else holds it: the entity's instance is left
    // without an object.
    delete terrain;
}

void World::UnloadTerrains()
{
    // The list's terrains go with it, shown by an entity or not.
    Array<Terrain*> terrains(m_Terrains);
    for (Terrain* terrain : terrains)
        UnloadTerrain(terrain);
    for (uint i = 0; i < m_Model.GetNumLeafs(); ++i) {
        MLeaf* leaf = m_Model.GetLeaf(i);
        uint kept = 0;
        for (uint k = 0; k < leaf->objects.Count(); ++k)
            if (leaf->objects[k].kind != LOBJ_TERRAIN)
                leaf->objects[kept++] = leaf->objects[k];
        while (leaf->objects.Count() > kept)
            leaf->objects.RemoveAt(leaf->objects.Count() - 1);
    }
}

void World::Unload()
{
    // The entities leave the tree first (their links point into it) and
    // link again at their next update into whatever tree follows.
    for (CLink* at = m_EntityList.next; at != &m_EntityList; at = at->next) {
        Entity* entity = Entity::FromEntityChain(at);
        if (entity->GetSceneTreeLink()) {
            Unlink(entity, true);
            entity->DirtyFlags(TFL_RELINK);
        }
    }
    for (MEnvMap* map : m_EnvMaps)
        map->leaf = nullptr;
    // Terrains unlink themselves while the leaves still exist.
    for (Terrain* terrain : m_Terrains)
        terrain->UnlinkFromBSP();
    m_Model.Unload();
    SetSkyRenderer(nullptr);
    SetWaterSurfaceRenderer(nullptr);
    UnloadTerrains();
    if (PhysicsWorld* physics = GetPhysics()) {
        // The entities' bodies (the terrains' among them) live in the
        // physics world: they go before it, so that none is left on a
        // deleted world.
        for (CLink* at = m_EntityList.next; at != &m_EntityList; at = at->next) {
            Entity* entity = Entity::FromEntityChain(at);
            if (entity->GetPhysics())
                physics->DestroyBody(entity);
        }
        physics->Destroy();
        SetPhysics(nullptr);
    }
    m_dTime = 0.0;
    m_dElapsedTime = 0.0;
    m_dTimeSlice = 0.0;
}

} // namespace qlr
