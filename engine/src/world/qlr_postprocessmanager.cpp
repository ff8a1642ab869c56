#include "world/qlr_postprocessmanager.h"

namespace qlr {

namespace {

PostProcessManager* g_pCurrent = nullptr;

} // namespace

PostProcessManager* PostProcessManager::GetCurrent()
{
    return g_pCurrent;
}

void PostProcessManager::SetCurrent(PostProcessManager* manager)
{
    g_pCurrent = manager;
}

} // namespace qlr
