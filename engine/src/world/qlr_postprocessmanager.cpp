#include "world/qlr_postprocessmanager.h"

namespace qlr {

namespace {

PostProcessManager* g_pCurrentPostProcessManager = nullptr;

} // namespace

PostProcessManager* PostProcessManager::GetCurrent()
{
    return g_pCurrentPostProcessManager;
}

void PostProcessManager::SetCurrent(PostProcessManager* manager)
{
    g_pCurrentPostProcessManager = manager;
}

} // namespace qlr
