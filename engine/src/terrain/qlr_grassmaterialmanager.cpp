#include "terrain/qlr_grassmaterialmanager.h"

#include "core/qlr_modulemakers.h"

namespace qlr {

GrassMaterialManager* g_pGrassMaterialManager = nullptr;

GrassMaterialManager::~GrassMaterialManager()
{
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

namespace {

// The programs make the module through its type id (MakeModule).
[[maybe_unused]] const bool g_bGrassMaterialManagerChosen =
    SetModuleMaker(MODULE_GRASSMATERIALMANAGER, []() -> Module* { return new GrassMaterialManager(); });

} // namespace

} // namespace qlr
