#include "terrain/qlr_grassmaterialmanager.h"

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

} // namespace qlr
