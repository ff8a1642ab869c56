// The engine module that prepares the grass materials the terrains use. A
// terrain layer names its grass material in "plantmat"; for each such
// material and cluster size the manager keeps one material set: the
// material's render description, and a vertex buffer with the blades of a
// pseudo-random plant layout covering one cluster, which every cluster
// showing that grass draws. One index buffer serves every set. It also keeps
// the registry of the terrains' grass managers (each registers itself when
// made and leaves when destroyed). The game makes it at start and destroys
// it at shutdown; SetCurrent publishes it as g_pGrassMaterialManager.
#pragma once

#include <cstdint>

#include "common/qlr_containers.h"
#include "core/qlr_module.h"
#include "core/qlr_typeids.h"
#include "terrain/qlr_grassmatrenderdesc.h"

namespace qlr {

class GrassManager;
class GrassMaterialClass;
class IndexBuffer;
class Material;
class Terrain;
class VertexBuffer;

// One vertex of a blade: four a blade, 12 bytes.
struct GrassPlantVertex {
    int16_t x, y;   // the plant's position in the cluster
    uint16_t phase; // 0 ... 32766, per blade
    int16_t side;   // +width on vertices 0 and 2, -width on 1 and 3
    uint8_t yaw;    // degrees
    uint8_t tilt;   // degrees
    uint8_t type;   // index into the distribution
    uint8_t height; // 0 at the blade's foot (vertices 0 and 1)
};
static_assert(sizeof(GrassPlantVertex) == 12, "the plant vertex is 12 bytes");

// The plant positions of one cluster, in shuffled order.
struct GrassPlantPosition {
    int16_t x, y;
};

class QLR_API GrassMaterialManager : public Module {
    QLR_TYPE_INFO(GrassMaterialManager, Module, MODULE_GRASSMATERIALMANAGER)
public:
    static constexpr uint MAX_LAYOUT = 250000;

    struct MaterialSet {
        QLR_RELOCATABLE
        int refs = 0;
        Material* material = nullptr;
        GrassMatRenderDesc desc;
        VertexBuffer* geometry = nullptr;
        uint vertexCount = 0;
        uint generation = 0xFFFFFFFFu;
    };
    struct MaterialSetGroup {
        QLR_RELOCATABLE
        Array<MaterialSet*> sets;
        uint key = 0;
    };

    GrassMaterialManager() = default;
    GrassMaterialManager(const GrassMaterialManager&) = delete;
    GrassMaterialManager& operator=(const GrassMaterialManager&) = delete;
    // Stops being the current manager when it is. Sets still present are
    // not released (their terrains release them first).
    ~GrassMaterialManager() override;

    void SetCurrent() override;

    // Prepares the grass materials of all the terrain's layers for clusters
    // of side `key`; true when one could be, the index buffer then built.
    bool LoadMaterials(const Terrain* terrain, uint key);
    // A use of the layer's grass material for the key; false, with a line,
    // when the layer names none or no grass material.
    bool InsertMaterial(Material* layer, uint key);
    MaterialSet* FindTerrMaterial(const Material* layer, uint key) const;
    MaterialSet* FindGrassMaterial(const Material* grass, uint key) const;
    // Drop one use; the last frees the set and its geometry.
    void DeleteTerrMaterial(const Material* layer, uint key);
    void DeleteGrassMaterial(const Material* grass, uint key);
    // The class of the first set's material, or null.
    GrassMaterialClass* GetGrassMaterialClass() const;
    // A grass material was edited: sets using it take its new description
    // and rebuild what changed.
    void RebuildMaterial(const Material* grass);
    // Buffers the device lost are built again.
    void TestBuffers();
    // Memory trimming: 100 frees everything, 0 trims when over 256 bytes
    // are spare, other levels trim to the length.
    void Flush(uint level);

    IndexBuffer* GetIndexBuffer() const { return m_pIndexBuffer; }
    uint GetMaxPlansHeight() const { return m_iMaxPlantHeight; }
    const Array<MaterialSetGroup>& GetGroups() const { return m_Groups; }

    // Appends the manager (a manager already listed is listed again).
    void Register(GrassManager* manager);
    // The first entry of the manager takes the last entry's place; a
    // manager that is not listed is ignored.
    void Unregister(GrassManager* manager);
    uint GetManagersCount() const { return m_Managers.Count(); }
    GrassManager* GetManager(uint i) const { return m_Managers[i]; }

    // The plants of a cluster of side `side`: `plants` a square metre (32
    // units) in cells, shuffled, at most MAX_LAYOUT; those with both
    // coordinates at or past side - edge are left out.
    static void GeneratePlantLayout(float side, int plants, int edge, Array<GrassPlantPosition>& out);
    // The two steps of a layout, drawing from `state`: the positions cell
    // by cell, then as many random swaps as there are positions.
    static void GeneratePlantPositions(float side, int plants, int edge, Array<GrassPlantPosition>& out,
                                       uint32_t& state);
    static void ShufflePlantLayout(Array<GrassPlantPosition>& layout, uint32_t& state);
    // The blades of the layout's plants, four vertices each, into `out`
    // (blades x positions x 4 vertices).
    static void BuildPlantVertices(const GrassMatRenderDesc& desc, const Array<GrassPlantPosition>& layout,
                                   GrassPlantVertex* out);

private:
    MaterialSetGroup* FindGroup(uint key) const;
    MaterialSet* InsertSet(uint key);
    void AddUse(MaterialSet& set, uint key);
    void BuildGeometry(MaterialSet& set, uint key);
    void ReleaseGeometry(MaterialSet& set);
    void RemoveSet(MaterialSet* set, uint key);
    void InitIndexBuffer();

    Array<MaterialSetGroup> m_Groups;
    IndexBuffer* m_pIndexBuffer = nullptr;
    uint m_iMaxPlantHeight = 0;
    uint m_iIndexGeneration = 0xFFFFFFFFu;
    Array<GrassManager*> m_Managers;
};

// The current grass material manager (null before one is made current).
extern QLR_API GrassMaterialManager* g_pGrassMaterialManager;

} // namespace qlr
