#include "world/qlr_postprocessmanagerbase.h"

namespace qlr {

namespace {

PostProcessManagerBase* g_pCurrentPostProcessManager = nullptr;

} // namespace

PostProcessManagerBase* PostProcessManagerBase::GetCurrent()
{
    return g_pCurrentPostProcessManager;
}

void PostProcessManagerBase::SetCurrent(PostProcessManagerBase* manager)
{
    g_pCurrentPostProcessManager = manager;
}

} // namespace qlr
