#include "core/qlr_services.h"

namespace qlr {

namespace {
std::atomic<EngineService*> g_pEngineService{nullptr};
}

EngineService* GetEngineService()
{
    return g_pEngineService.load();
}

void SetEngineService(EngineService* engine)
{
    g_pEngineService.store(engine);
}

} // namespace qlr
