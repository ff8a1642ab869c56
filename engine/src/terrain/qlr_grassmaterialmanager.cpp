#include "terrain/qlr_grassmaterialmanager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "core/qlr_logseam.h"
#include "core/qlr_modulemakers.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_terraingenmaterial.h"
#include "math/qlr_random.h"
#include "math/qlr_roundtoint.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "terrain/qlr_grassmanager.h"
#include "terrain/qlr_grassmaterialclass.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainmaterial.h"

namespace qlr {

GrassMaterialManager* g_pGrassMaterialManager = nullptr;

namespace {

// The layer's grass material name, or null.
const char* PlantName(const Material* layer)
{
    if (!layer || !layer->IsVariableSet(TerrainGenMaterial::MV_GRASS_MAT))
        return nullptr;
    const char* name = layer->GetString(TerrainGenMaterial::MV_GRASS_MAT);
    return name && name[0] ? name : nullptr;
}

// The layer's grass material without a reference for the caller, or null.
Material* PlantMaterial(const Material* layer)
{
    const char* name = PlantName(layer);
    MaterialSystem* system = name ? GetMaterialSystem() : nullptr;
    Material* grass = system ? system->FindMaterial(CStr(name)) : nullptr;
    if (grass)
        grass->Release();
    return grass;
}

float Unit(int r)
{
    return static_cast<float>(r) / 32767.0f;
}

} // namespace

GrassMaterialManager::~GrassMaterialManager()
{
    if (m_pIndexBuffer)
        m_pIndexBuffer->Release();
    m_pIndexBuffer = nullptr;
    if (g_pGrassMaterialManager == this)
        g_pGrassMaterialManager = nullptr;
}

void GrassMaterialManager::SetCurrent()
{
    g_pGrassMaterialManager = this;
}

void GrassMaterialManager::Register(GrassManager* manager)
{
    m_Managers.Insert(manager);
}

void GrassMaterialManager::Unregister(GrassManager* manager)
{
    const int at = m_Managers.Find(manager);
    if (at >= 0)
        m_Managers.RemoveAtSwap(static_cast<uint>(at));
}

// --- sets

GrassMaterialManager::MaterialSetGroup* GrassMaterialManager::FindGroup(uint key) const
{
    for (const MaterialSetGroup& group : m_Groups)
        if (group.key == key)
            return const_cast<MaterialSetGroup*>(&group);
    return nullptr;
}

GrassMaterialManager::MaterialSet* GrassMaterialManager::InsertSet(uint key)
{
    MaterialSetGroup* group = FindGroup(key);
    if (!group) {
        MaterialSetGroup* added = m_Groups.Append();
        if (!added)
            return nullptr;
        group = added;
        group->sets.Clear();
        group->key = key;
    }
    auto* set = new MaterialSet();
    if (group->sets.Insert(set) < 0) {
        delete set;
        return nullptr;
    }
    return set;
}

GrassMaterialManager::MaterialSet* GrassMaterialManager::FindGrassMaterial(const Material* grass, uint key) const
{
    const MaterialSetGroup* group = grass ? FindGroup(key) : nullptr;
    if (group)
        for (MaterialSet* set : group->sets)
            if (set->material == grass)
                return set;
    return nullptr;
}

GrassMaterialManager::MaterialSet* GrassMaterialManager::FindTerrMaterial(const Material* layer, uint key) const
{
    return FindGrassMaterial(PlantMaterial(layer), key);
}

bool GrassMaterialManager::InsertMaterial(Material* layer, uint key)
{
    const char* name = PlantName(layer);
    if (!name)
        return false;
    if (MaterialSet* set = FindTerrMaterial(layer, key)) {
        AddUse(*set, key);
        return true;
    }
    MaterialSystem* system = GetMaterialSystem();
    Material* grass = system ? system->FindMaterial(CStr(name)) : nullptr;
    if (!grass) {
        LogSeamF(0, "GrassManager::LoadMaterials -> undefined grass material %s", name);
        return false;
    }
    grass->Release();
    const MaterialClass* cls = grass->GetMaterialClass();
    if (!cls || std::strcmp(cls->GetName(), "Grass") != 0) {
        LogSeamF(0, "GrassManager::LoadMaterials -> defined grass material %s is NOT grass material", name);
        return false;
    }
    MaterialSet* set = InsertSet(key);
    if (!set)
        return false;
    set->material = grass;
    GrassMatRenderDesc::ParseGrassMaterial(set->desc, grass);
    AddUse(*set, key);
    const float top = set->desc.minHeight + set->desc.heightRange;
    if (top > static_cast<float>(m_iMaxPlantHeight))
        m_iMaxPlantHeight = static_cast<uint>(top);
    return true;
}

void GrassMaterialManager::AddUse(MaterialSet& set, uint key)
{
    if (set.refs == 0) {
        set.material->Load();
        set.material->AddRef();
        BuildGeometry(set, key);
    }
    ++set.refs;
}

bool GrassMaterialManager::LoadMaterials(const Terrain* terrain, uint key)
{
    const TerrainMaterial* materials = terrain ? terrain->GetMaterials() : nullptr;
    if (!materials)
        return false;
    bool any = false;
    for (uint i = 0; i < materials->GetLayersCount(); ++i)
        any = InsertMaterial(materials->GetLayerMaterial(i), key) || any;
    if (any)
        InitIndexBuffer();
    return any;
}

void GrassMaterialManager::RemoveSet(MaterialSet* set, uint key)
{
    MaterialSetGroup* group = FindGroup(key);
    if (!group)
        return;
    const int at = group->sets.Find(set);
    if (at >= 0)
        group->sets.RemoveAtSwap(static_cast<uint>(at));
}

void GrassMaterialManager::DeleteGrassMaterial(const Material* grass, uint key)
{
    MaterialSet* set = FindGrassMaterial(grass, key);
    if (!set)
        return;
    if (--set->refs > 0)
        return;
    ReleaseGeometry(*set);
    set->material->Unload();
    set->material->Release();
    RemoveSet(set, key);
    delete set;
}

void GrassMaterialManager::DeleteTerrMaterial(const Material* layer, uint key)
{
    DeleteGrassMaterial(PlantMaterial(layer), key);
}

GrassMaterialClass* GrassMaterialManager::GetGrassMaterialClass() const
{
    if (m_Groups.Count() == 0 || m_Groups[0].sets.Count() == 0)
        return nullptr;
    const Material* material = m_Groups[0].sets[0]->material;
    MaterialClass* cls = material ? material->GetMaterialClass() : nullptr;
    return cls && std::strcmp(cls->GetName(), "Grass") == 0 ? static_cast<GrassMaterialClass*>(cls) : nullptr;
}

// --- plants

void GrassMaterialManager::GeneratePlantLayout(float side, int plants, int edge, Array<GrassPlantPosition>& out)
{
    uint32_t state = 1;
    GeneratePlantPositions(side, plants, edge, out, state);
    ShufflePlantLayout(out, state);
}

void GrassMaterialManager::GeneratePlantPositions(float side, int plants, int edge, Array<GrassPlantPosition>& out,
                                                  uint32_t& state)
{
    out.Clear();
    const float sideWhole = std::trunc(side);
    if (!(sideWhole >= 0.0f) || sideWhole > 32767.0f || plants <= 0)
        return;
    const int cells = static_cast<int>(sideWhole / 32.0f) + 1;
    const int limit = static_cast<int>(sideWhole) - edge;
    const uint64_t wanted = static_cast<uint64_t>(plants) * static_cast<uint64_t>(cells * cells) + 1;
    out.SetCapacity(static_cast<uint>(std::min<uint64_t>(wanted, MAX_LAYOUT)));
    // Drawing stops once the layout is full, or after as many draws as a
    // full layout would take four times over (plants far beyond the
    // editor's range, most of them outside the limit).
    uint64_t draws = 0;
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j)
            for (int k = 0; k < plants; ++k) {
                if (out.Count() >= MAX_LAYOUT || ++draws > 4ull * MAX_LAYOUT)
                    return;
                const int a = NextRandom(state);
                const int b = NextRandom(state);
                const auto x = static_cast<int16_t>(32 * j + ((b * 32) >> 15));
                const auto y = static_cast<int16_t>(32 * i + ((a * 32) >> 15));
                if (x < limit || y < limit)
                    out.Insert(GrassPlantPosition{x, y});
            }
}

void GrassMaterialManager::ShufflePlantLayout(Array<GrassPlantPosition>& layout, uint32_t& state)
{
    const uint n = layout.Count();
    for (uint k = 0; k < n; ++k) {
        const uint a = static_cast<uint>(NextRandom(state));
        const uint b = static_cast<uint>(NextRandom(state));
        std::swap(layout[static_cast<uint>((static_cast<uint64_t>(a) * n) >> 15)],
                  layout[static_cast<uint>((static_cast<uint64_t>(b) * n) >> 15)]);
    }
}

void GrassMaterialManager::BuildPlantVertices(const GrassMatRenderDesc& desc, const Array<GrassPlantPosition>& layout,
                                              GrassPlantVertex* out)
{
    uint32_t state = 1;
    const int blades = desc.blades;
    if (blades <= 0)
        return;
    const int step = 180 / blades;
    const float spread = blades == 1 ? 180.0f : static_cast<float>(step) * 0.5f;
    const Array<uint>& amounts = desc.distribution;
    const uint types = amounts.Count();
    uint type = 0;
    uint given = 0;
    const auto tilt = [&](int r) { return std::max(0, RoundToInt(desc.maxTilt - Unit(r) * desc.tiltRange)); };
    const auto phase = [](int r) { return static_cast<uint16_t>((r * 32767) >> 15); };
    const auto write = [&](GrassPlantVertex* v, const GrassPlantPosition& p, uint16_t ph, int width, int yaw, int tl,
                           uint t, int height) {
        for (int i = 0; i < 4; ++i) {
            v[i].x = p.x;
            v[i].y = p.y;
            v[i].phase = ph;
            v[i].side = static_cast<int16_t>((i & 1) ? -width : width);
            v[i].yaw = static_cast<uint8_t>(yaw);
            v[i].tilt = static_cast<uint8_t>(tl);
            v[i].type = static_cast<uint8_t>(t);
            v[i].height = static_cast<uint8_t>(i < 2 ? 0 : height);
        }
    };
    for (const GrassPlantPosition& p : layout) {
        const int yaw = static_cast<int>(Unit(NextRandom(state)) * spread);
        const int tl = tilt(NextRandom(state));
        const uint16_t ph = phase(NextRandom(state));
        // Types are dealt in runs; a type with amount 0 still gets the
        // plant it started with.
        const uint t = type;
        if (types > 0 && ++given >= amounts[type]) {
            given = 0;
            for (uint k = 0; k < types; ++k) {
                type = (type + 1) % types;
                if (amounts[type] >= 1)
                    break;
            }
        }
        const Array<float>& scales = desc.scaleDistribution;
        const float scale = scales.Count() == 0 ? 1.0f : scales[std::min(t, scales.Count() - 1)];
        const int height = RoundToInt((Unit(NextRandom(state)) * desc.heightRange + desc.minHeight) * scale);
        const int width = RoundToInt((Unit(NextRandom(state)) * desc.widthRange + desc.minWidth) * scale);
        write(out, p, ph, width, yaw, tl, t, height);
        out += 4;
        for (int k = 1; k < blades; ++k) {
            const int bladeTilt = tilt(NextRandom(state));
            const int bladeYaw = RoundToInt(Unit(NextRandom(state)) * spread + static_cast<float>(k * step));
            const int bladeWidth =
                RoundToInt((Unit(NextRandom(state)) * desc.widthRange + desc.minWidth) * scale);
            const uint16_t bladePhase = phase(NextRandom(state));
            write(out, p, bladePhase, bladeWidth, bladeYaw, bladeTilt, t, height);
            out += 4;
        }
    }
}

void GrassMaterialManager::ReleaseGeometry(MaterialSet& set)
{
    if (set.geometry)
        set.geometry->Release();
    set.geometry = nullptr;
    set.vertexCount = 0;
    set.generation = 0xFFFFFFFFu;
}

void GrassMaterialManager::BuildGeometry(MaterialSet& set, uint key)
{
    ReleaseGeometry(set);
    Array<GrassPlantPosition> layout;
    const int edge = set.material->GetInteger(GrassMaterialClass::MV_EDGE_CENTER);
    GeneratePlantLayout(static_cast<float>(key), set.desc.plants, edge, layout);
    const uint64_t count = static_cast<uint64_t>(std::max(set.desc.blades, 0)) * layout.Count() * 4;
    if (count == 0 || count > 0xFFFFFFFFu || !g_pRender)
        return;
    VertexBuffer* buffer = g_pRender->CreateVertexBuffer(BUFFERUSAGE_WRITEONLY, static_cast<uint>(count),
                                                         GrassMaterialClass::VERTEX_STRIDE,
                                                         CStr("GrassMaterialGeometry"));
    if (!buffer)
        return;
    set.geometry = buffer;
    set.vertexCount = static_cast<uint>(count);
    if (auto* vertices = static_cast<GrassPlantVertex*>(buffer->Lock(0, 0, 0))) {
        BuildPlantVertices(set.desc, layout, vertices);
        buffer->Unlock();
        set.generation = buffer->GetID();
    }
}

void GrassMaterialManager::InitIndexBuffer()
{
    uint largest = 0;
    for (const MaterialSetGroup& group : m_Groups)
        for (const MaterialSet* set : group.sets)
            largest = std::max(largest, set->vertexCount);
    const uint quads = largest / 4;
    const uint format = largest <= 65535 ? INDEXFORMAT_16 : INDEXFORMAT_32;
    if (m_pIndexBuffer && m_pIndexBuffer->GetSize() == quads * 6 && m_pIndexBuffer->GetFormat() == format &&
        m_pIndexBuffer->GetID() == m_iIndexGeneration)
        return;
    if (m_pIndexBuffer)
        m_pIndexBuffer->Release();
    m_pIndexBuffer = nullptr;
    m_iIndexGeneration = 0xFFFFFFFFu;
    if (quads == 0 || !g_pRender)
        return;
    m_pIndexBuffer =
        g_pRender->CreateIndexBuffer(format, BUFFERUSAGE_WRITEONLY, quads * 6, CStr("GrassMaterialManager"));
    if (!m_pIndexBuffer)
        return;
    void* data = m_pIndexBuffer->Lock(0, 0, 0);
    if (!data)
        return;
    const auto fill = [&](auto* out) {
        using T = std::remove_reference_t<decltype(*out)>;
        for (uint q = 0; q < quads; ++q, out += 6) {
            const uint v = 4 * q;
            out[0] = static_cast<T>(v);
            out[1] = static_cast<T>(v + 1);
            out[2] = static_cast<T>(v + 2);
            out[3] = static_cast<T>(v + 2);
            out[4] = static_cast<T>(v + 1);
            out[5] = static_cast<T>(v + 3);
        }
    };
    if (format == INDEXFORMAT_16)
        fill(static_cast<uint16_t*>(data));
    else
        fill(static_cast<uint32_t*>(data));
    m_pIndexBuffer->Unlock();
    m_iIndexGeneration = m_pIndexBuffer->GetID();
}

void GrassMaterialManager::RebuildMaterial(const Material* grass)
{
    bool geometry = false;
    bool positions = false;
    for (MaterialSetGroup& group : m_Groups)
        for (MaterialSet* set : group.sets) {
            if (set->material != grass)
                continue;
            GrassMatRenderDesc fresh;
            GrassMatRenderDesc::ParseGrassMaterial(fresh, grass);
            const bool rebuild = set->desc.GeometryDiffers(fresh);
            if (std::fabs(set->desc.overlap - fresh.overlap) > 0.001f)
                positions = true;
            set->desc = fresh;
            if (rebuild && set->refs > 0) {
                BuildGeometry(*set, group.key);
                geometry = true;
            }
        }
    if (geometry)
        InitIndexBuffer();
    if (positions)
        for (GrassManager* manager : m_Managers)
            manager->RebuildPosition();
}

void GrassMaterialManager::TestBuffers()
{
    if (m_pIndexBuffer && m_pIndexBuffer->GetID() != m_iIndexGeneration)
        InitIndexBuffer();
    for (MaterialSetGroup& group : m_Groups)
        for (MaterialSet* set : group.sets)
            if (set->refs > 0 && set->geometry && set->geometry->GetID() != set->generation)
                BuildGeometry(*set, group.key);
}

void GrassMaterialManager::Flush(uint level)
{
    const auto trim = [level](auto& list) {
        using T = std::remove_reference_t<decltype(list[0])>;
        const uint spare = (list.Capacity() - list.Count()) * static_cast<uint>(sizeof(T));
        if (level == 100 || (list.Count() == 0 && list.Capacity() != 0))
            list.SetCapacity(list.Count());
        else if (level != 0 || spare > 256)
            list.SetCapacity(list.Count());
    };
    for (MaterialSetGroup& group : m_Groups) {
        for (MaterialSet* set : group.sets) {
            trim(set->desc.distribution);
            if (level == 100) {
                ReleaseGeometry(*set);
                set->desc.scaleDistribution.SetCapacity(0);
                if (set->material && set->refs > 0) {
                    set->material->Unload();
                    set->material->Release();
                }
                delete set;
            }
        }
        if (level == 100) {
            group.sets.Clear();
            group.sets.SetCapacity(0);
        }
    }
    if (level == 100) {
        m_Groups.Clear();
        m_Groups.SetCapacity(0);
    } else {
        trim(m_Groups);
    }
}

namespace {

// The programs make the module through its type id (MakeModule).
[[maybe_unused]] const bool g_bGrassMaterialManagerChosen =
    SetModuleMaker(MODULE_GRASSMATERIALMANAGER, []() -> Module* { return new GrassMaterialManager(); });

} // namespace

} // namespace qlr
