#include "ZeveDed/Cutscene/SplashCutscene.h"

#include "ZeveDed/Cutscene/CutscenePoint.h"
#include "script/qlr_scriptcontext.h"

SplashCutscene::~SplashCutscene()
{
    Stop();
}

bool SplashCutscene::Start(const char* video, const char* cutscene)
{
    Stop();
    qlr::ScriptContext* context = qlr::ScriptContext::m_pCurrent;
    qlr::Instance* instance = context ? context->New("CutscenePoint", true, nullptr) : nullptr;
    m_point = dynamic_cast<game::CutscenePoint*>(instance);
    if (!m_point) {
        if (instance)
            instance->Delete();
        return false;
    }
    m_point->SetCutsceneFile(cutscene);
    m_point->SetVideoFile(video);
    if (m_point->PlayCutscene(false, true, false, 0, 0.0f, 0.0f, false, false, "") <= 0 || !m_point->LoadCutscene()) {
        Stop();
        return false;
    }
    m_point->GetCutscene().Begin();
    return true;
}

bool SplashCutscene::Update(float seconds)
{
    if (!m_point)
        return false;
    m_point->Step(seconds);
    return m_point->GetCutscene().IsPlaying() || m_point->GetVideoState() != game::CutscenePoint::VIDEO_NONE;
}

void SplashCutscene::Stop()
{
    if (!m_point)
        return;
    game::CutscenePoint* point = m_point;
    m_point = nullptr;
    point->StopPlayback();
    point->UnloadCutscene();
    point->Delete();
}
