#include "core/qlr_services.h"

namespace qlr {

namespace {
std::atomic<EngineService*> g_pEngineService{nullptr};
std::atomic<bool> g_bRecordingVideo{false};
} // namespace

EngineService* GetEngineService()
{
    return g_pEngineService.load();
}

void SetEngineService(EngineService* engine)
{
    g_pEngineService.store(engine);
}

bool IsRecordingVideo()
{
    return g_bRecordingVideo.load();
}

void SetRecordingVideo(bool recording)
{
    g_bRecordingVideo.store(recording);
}

} // namespace qlr
