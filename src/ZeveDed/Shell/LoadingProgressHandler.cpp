#include "ZeveDed/Shell/LoadingProgressHandler.h"

#include <algorithm>

#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/UIManager.h"
#include "shell/qlr_engine.h"
#include "world/qlr_worldevents.h"

LoadingProgressHandler::LoadingProgressHandler()
{
    ++s_count;
    if (s_registered)
        return;
    s_registered = this;
    if (qlr::Engine* engine = qlr::GetEngine())
        engine->AddEventHandler(this);
}

LoadingProgressHandler::~LoadingProgressHandler()
{
    --s_count;
    // Handlers end in the reverse order of their making, so the registered
    // one is the last; should one outlive it, the engine still keeps no
    // handler that is gone.
    if (s_registered != this)
        return;
    s_registered = nullptr;
    if (qlr::Engine* engine = qlr::GetEngine())
        engine->RemoveEventHandler(this);
}

int LoadingProgressHandler::HandleEvent(const qlr::Event& event)
{
    const auto* progress = qlr::LoadWorldProgressEvent::SafeCast(&event);
    if (!progress)
        return 0;
    const float step = static_cast<float>(std::clamp(progress->m_iMilliseconds, 10u, 50u)) * 0.1f;
    if (UIManager* ui = GetUIManager())
        ui->UpdateLoadingAnimation(step);
    if (GameApplication* application = GetGameApplication())
        application->RenderLoadingFrame();
    return 0;
}
