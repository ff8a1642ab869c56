#include "world/qlr_postprocessmanager.h"

namespace qlr {

namespace {

PostProcessManager* g_pCurrentPostProcess = nullptr;

} // namespace

PostProcessManager* PostProcessManager::GetCurrent()
{
    return g_pCurrentPostProcess;
}

void PostProcessManager::SetCurrent(PostProcessManager* manager)
{
    g_pCurrentPostProcess = manager;
}

} // namespace qlr
