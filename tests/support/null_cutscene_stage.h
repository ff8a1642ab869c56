// A stage that answers every order of a cutscene with nothing: no actor, no
// animation, no video, no sound. Benchmarks and fuzz programs derive from it
// and answer only what they look at.
#pragma once

#include <string>

#include "ZeveDed/Cutscene/CutsceneStage.h"

class NullCutsceneStage : public CutsceneStage {
public:
    const char* GetStageName() const override { return "Intro"; }
    qlr::Entity* GetStageEntity() override { return nullptr; }
    qlr::Entity* FindActor(const char*) override { return nullptr; }
    bool IsGameEntity(qlr::Entity*) override { return false; }
    bool HasVideo() const override { return false; }
    bool IsVideoActive() const override { return false; }
    qlr::ScriptModule* GetWorldScriptModule() override { return nullptr; }
    void RaiseTimelineEvent(int) override {}
    qlr::Animation* LoadAnimation(const char*, bool) override { return nullptr; }
    void ReleaseAnimation(qlr::Animation*) override {}
    void StartActorAnimation(qlr::Entity*, qlr::Animation*, int, unsigned, int, int) override {}
    void ShowActorFrame(qlr::Entity*, qlr::Animation*, float, float, bool, float) override {}
    bool ShowCameraFrame(qlr::Animation*, float, qlr::Matrix43&, qlr::Matrix43&) override { return false; }
    void ApplyCamera(int, float, float, float, const qlr::Matrix43&) override {}
    bool FindTargetPosition(const std::string&, float*) override { return false; }
    int PlayDialog(const std::string&, qlr::Entity*, int, int, float, bool) override { return 0; }
    void ClearDialogs(int) override {}
    bool IsDialogPlaying(int) const override { return false; }
    int PlaySound(const char*, unsigned, qlr::Entity*, int) override { return 0; }
    void StopSound(int) override {}
    float GetFade() const override { return 0.0f; }
    void SetFade(float) override {}
    void GetScreenSize(int& width, int& height) const override { width = height = 0; }
};
