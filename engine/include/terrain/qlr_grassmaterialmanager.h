// The engine module that keeps the grass of every terrain: the grass
// material sets, the shared grass index buffer, the highest plant and the
// registry of the terrains' grass managers (each registers itself when made
// and leaves when destroyed). The game makes it at start and destroys it at
// shutdown; SetCurrent publishes it as g_pGrassMaterialManager.
#pragma once

#include "common/qlr_containers.h"
#include "core/qlr_module.h"
#include "core/qlr_typeids.h"

namespace qlr {

class GrassManager;
class IndexBuffer;

class QLR_API GrassMaterialManager : public Module {
    QLR_TYPE_INFO(GrassMaterialManager, Module, MODULE_GRASSMATERIALMANAGER)
public:
    // One set of grass materials (filled by the grass drawing code).
    struct MaterialSet {
        uint first = 0;
        uint count = 0;
    };

    GrassMaterialManager() = default;
    // The module part, the sets, the values and the registry member-wise:
    // a copy's registry names the same managers.
    GrassMaterialManager(const GrassMaterialManager&) = default;
    GrassMaterialManager& operator=(const GrassMaterialManager&) = default;
    // Stops being the current manager when it is.
    ~GrassMaterialManager() override;

    void SetCurrent() override;
    IndexBuffer* GetIndexBuffer() const { return m_pIndexBuffer; }
    uint GetMaxPlansHeight() const { return m_iMaxPlantHeight; }
    const Array<MaterialSet>& GetMaterialSets() const { return m_MaterialSets; }

    // Appends the manager (a manager already listed is listed again).
    void Register(GrassManager* manager);
    // The first entry of the manager takes the last entry's place; a
    // manager that is not listed is ignored.
    void Unregister(GrassManager* manager);
    uint GetManagersCount() const { return m_Managers.Count(); }
    GrassManager* GetManager(uint i) const { return m_Managers[i]; }

private:
    Array<MaterialSet> m_MaterialSets;
    IndexBuffer* m_pIndexBuffer = nullptr;
    uint m_iMaxPlantHeight = 0;
    Array<GrassManager*> m_Managers;
};

// The current grass material manager (null before one is made current).
extern QLR_API GrassMaterialManager* g_pGrassMaterialManager;

} // namespace qlr
