// Set-up of the cutscene tests: the script context and an animation system
// (with the bones "camera" and "fov") of the animation tests, and a stage
// that records what a cutscene asks of its place: actors are named
// addresses that are never touched, animations have the frame counts the
// test gives, and the dialogs, sounds, fades and camera are written to one
// log.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Cutscene/CCutscene.h"
#include "ZeveDed/Cutscene/CutsceneStage.h"
#include "models/models_fixture.h"
#include "models/qlr_animation.h"
#include "models/qlr_animationsystem.h"

namespace cutscene_test {

class RecordingStage : public CutsceneStage {
public:
    explicit RecordingStage(std::string name = "Intro") : m_name(std::move(name)) {}

    const char* GetStageName() const override { return m_name.c_str(); }
    qlr::Entity* GetStageEntity() override { return Address(0); }
    qlr::Entity* FindActor(const char* name) override
    {
        if (std::string(name) == "cutscene")
            return Address(0);
        for (std::size_t i = 0; i < actors.size(); ++i)
            if (actors[i] == name)
                return Address(i + 1);
        return nullptr;
    }
    // The actor's name for an address FindActor gave.
    std::string NameOf(const qlr::Entity* actor) const
    {
        if (actor == Address(0))
            return "cutscene";
        for (std::size_t i = 0; i < actors.size(); ++i)
            if (actor == Address(i + 1))
                return actors[i];
        return "?";
    }
    bool IsGameEntity(qlr::Entity* actor) override { return gameEntities && actor != Address(0); }
    bool HasVideo() const override { return video; }
    bool IsVideoActive() const override { return videoActive; }
    qlr::ScriptModule* GetWorldScriptModule() override { return nullptr; }
    void RaiseTimelineEvent(int event) override { Note("OnTimelineEvent " + std::to_string(event)); }
    qlr::Animation* LoadAnimation(const char* path, bool) override
    {
        auto it = frames.find(path);
        if (it == frames.end())
            return nullptr;
        qlr::AnimationSource source;
        qlr::AnimChannelSource* channel = source.AddChannel("camera");
        qlr::AnimChannelSource* fov = source.AddChannel("fov");
        // Built animations count frames up to their last key's.
        for (unsigned f = 0; f <= it->second; ++f) {
            qlr::QKey key;
            key.SetIdentity();
            key.translation = qlr::Vector3(static_cast<float>(f), 0.0f, 0.0f);
            channel->AddKeyframe(key, f);
            key.translation = qlr::Vector3(1.0f, 0.0f, 14.4f);
            fov->AddKeyframe(key, f);
        }
        auto* animation = new qlr::Animation();
        animation->Build(&source);
        ++loaded;
        return animation;
    }
    void ReleaseAnimation(qlr::Animation* animation) override
    {
        --loaded;
        animation->Release();
    }
    void StartActorAnimation(qlr::Entity* actor, qlr::Animation*, int blendIn, unsigned blendOut, int fps,
                             int blendMode) override
    {
        char line[160];
        std::snprintf(line, sizeof line, "anim %s in %d out %u fps %d mode %d", NameOf(actor).c_str(), blendIn,
                      blendOut, fps, blendMode);
        Note(line);
    }
    void ShowActorFrame(qlr::Entity* actor, qlr::Animation*, float frame, float progress, bool byTime,
                        float timeSlice) override
    {
        lastFrame[NameOf(actor)] = frame;
        if (gameEntities) {
            char line[160];
            if (byTime)
                std::snprintf(line, sizeof line, "advance %s by %.2f to %.2f", NameOf(actor).c_str(), timeSlice,
                              progress);
            else
                std::snprintf(line, sizeof line, "frame %s %.1f", NameOf(actor).c_str(), frame);
            Note(line);
        }
    }
    // With game-entity actors their own steps are written too.
    void BeginActor(qlr::Entity* actor) override { Note("begin " + NameOf(actor)); }
    void UpdateActor(qlr::Entity* actor) override { Note("update " + NameOf(actor)); }
    void EndActor(qlr::Entity* actor) override { Note("end " + NameOf(actor)); }
    bool ShowCameraFrame(qlr::Animation* animation, float frame, qlr::Matrix43& fov, qlr::Matrix43& camera) override
    {
        if (!animation)
            return false;
        fov = qlr::Matrix43(1, 0, 0, 0, 1, 0, 0, 0, 1, fovX, 0.0f, 14.4f);
        camera = qlr::Matrix43(1, 0, 0, 0, 1, 0, 0, 0, 1, frame, 0, 0);
        return true;
    }
    void ApplyCamera(int camera, float fov, float nearPlane, float farPlane, const qlr::Matrix43& matrix) override
    {
        char line[200];
        std::snprintf(line, sizeof line, "camera %d fov %.2f near %.2f far %.0f dir %.2f %.2f %.2f", camera, fov,
                      nearPlane, farPlane, matrix.m[2].x, matrix.m[2].y, matrix.m[2].z);
        Note(line);
    }
    bool FindTargetPosition(const std::string& name, float out[3]) override
    {
        auto it = targets.find(name);
        if (it == targets.end())
            return false;
        out[0] = it->second[0], out[1] = it->second[1], out[2] = it->second[2];
        return true;
    }
    int PlayDialog(const std::string& subtitle, qlr::Entity* speaker, int mode, int group, float, bool show) override
    {
        char line[200];
        std::snprintf(line, sizeof line, "dialog %s by %s mode %d group %d show %d", subtitle.c_str(),
                      speaker ? NameOf(speaker).c_str() : "none", mode, group, show ? 1 : 0);
        Note(line);
        return dialogSound;
    }
    void ClearDialogs(int mode) override { Note("clear dialogs " + std::to_string(mode)); }
    bool IsDialogPlaying(int sound) const override { return sound == playingSound; }
    int PlaySound(const char* name, unsigned flags, qlr::Entity* source, int group) override
    {
        char line[200];
        std::snprintf(line, sizeof line, "sound %s flags 0x%x at %s group %d", name, flags, NameOf(source).c_str(),
                      group);
        Note(line);
        return ++sounds;
    }
    void StopSound(int id) override { Note("stop sound " + std::to_string(id)); }
    float GetFade() const override { return fade; }
    void SetFade(float value) override
    {
        fade = value;
        char line[40];
        std::snprintf(line, sizeof line, "fade %.2f", value);
        Note(line);
    }
    void GetScreenSize(int& width, int& height) const override
    {
        width = 1280;
        height = 1024;
    }
    void PlaceActors() override { Note("place actors"); }
    void StopCameraEffect() override { Note("camera effect stop"); }
    void SetCameraSmartGamma(const char* material) override { Note(std::string("camera gamma ") + material); }
    void SetCameraSmartGammaLerp(float value) override
    {
        char line[40];
        std::snprintf(line, sizeof line, "camera gamma lerp %.2f", value);
        Note(line);
    }

    void Note(const std::string& line) { log.push_back(line); }

    std::vector<std::string> actors{"Hero", "Villain"};
    std::map<std::string, unsigned> frames;
    std::map<std::string, std::vector<float>> targets;
    std::map<std::string, float> lastFrame;
    std::vector<std::string> log;
    bool gameEntities = false;
    bool video = false;
    bool videoActive = false;
    int dialogSound = 0;
    int playingSound = -1;
    int sounds = 0;
    int loaded = 0;
    float fade = 0.0f;
    float fovX = 0.0f;

private:
    qlr::Entity* Address(std::size_t i) const
    {
        return reinterpret_cast<qlr::Entity*>(const_cast<char*>(&m_addresses[i]));
    }
    std::string m_name;
    char m_addresses[16] = {};
};

class CutsceneTest : public qlr_test::AnimTest {
protected:
    void SetUp() override
    {
        AnimTest::SetUp();
        system->FindOrCreateBone(qlr::CStr("camera"))->externIndex = 0;
        system->FindOrCreateBone(qlr::CStr("fov"))->externIndex = 1;
    }
    void TearDown() override
    {
        cutscene.reset();
        AnimTest::TearDown();
    }
    // A fresh cutscene over the stage, loaded from the text.
    bool LoadFile(const std::string& text)
    {
        cutscene = std::make_unique<CCutscene>(&stage, nullptr);
        return cutscene->LoadText(text.data(), text.size());
    }
    // Plays and begins: main or not, ingame or not, with the loop mode.
    void Start(bool main, bool ingame, int loop = 0)
    {
        cutscene->SetFlag(CCutscene::MAIN, main);
        cutscene->Play(0, 0, ingame, loop, false);
        cutscene->Begin();
    }
    // The file text of a cutscene: its times (milliseconds) and its
    // resources and actors elements.
    static std::string File(const std::string& times, const std::string& resources, const std::string& actors)
    {
        return "<cutscene " + times + "><resources>" + resources + "</resources><actors>" + actors +
               "</actors></cutscene>";
    }
    const CutsceneData& Data() { return *cutscene->GetData(); }

    RecordingStage stage;
    std::unique_ptr<CCutscene> cutscene;
};

} // namespace cutscene_test
