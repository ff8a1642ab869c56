// The cutscene point: the entity a cutscene plays through. It names the
// cutscene file (or a video), owns the cutscene, answers what the cutscene
// asks of its world (actors, camera, dialogs, sounds, fades) and receives
// the cutscene's script events ("OnStart", "OnTimelineEvent", "OnStop",
// "OnEnd", then "OnFinish" or "OnSkip").
#pragma once

#include <memory>
#include <string>

#include "ZeveDed/Control/ActionCamera.h"
#include "ZeveDed/Cutscene/CCutscene.h"
#include "ZeveDed/Cutscene/CutsceneStage.h"
#include "ZeveDed/Entities/StandIns/StandInEntities.h"

class VideoPlayer;

namespace game {

class CutscenePoint : public NullObject, public CutsceneStage {
public:
    // Bits of the "flags" key: load the cutscene when the point initialises
    // (with its world's activation), and keep it loaded after it stops.
    static constexpr std::uint32_t LOAD_AT_START = 2;
    static constexpr std::uint32_t KEEP_LOADED = 4;
    // The states of the point's video.
    enum VideoState { VIDEO_NONE = 0, VIDEO_REQUESTED = 1, VIDEO_PLAYING = 2, VIDEO_PAUSED = 3 };

    CutscenePoint(const qlr::Class* cls, const qlr::EntitySource* source);
    ~CutscenePoint() override;

    void InitFromSource(const qlr::EntitySource* source) override;
    // A point deleted while it plays is stopped first.
    void BeforeDelete() override;
    using GameEntity::Serialize;
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;

    // ---- script operations
    int Play();
    int PlayIngame();
    void Stop();
    bool IsPlaying();
    bool SetCameraTargetKey(int index, const char* target);
    void SetDOFFocus(float focus, float time);
    float GetDOFFocus();
    void SetDOFPower(float value);
    void SetDOFNearPower(float value);
    void SetDOFMaterial(const char* name);
    void SetDefaultDOFMaterial();
    void SetFilmGrainMaterial(const char* name);
    void SetDefaultFilmGrainMaterial();
    void SetSSAOMaterial(const char* name);
    void SetDefaultSSAOMaterial();
    void SetSmartGammaMaterial(const char* name);
    void SetSmartGammaLerp(float value);
    void SetCameraNearPlane(float value);
    void SetCameraFarPlane(float value);

    // ---- playing
    bool LoadCutscene();
    void UnloadCutscene();
    void StopPlayback();
    int PlayCutscene(bool main, bool ingame, bool otherWorld, int loopMode, float startOverride, float minimumStart,
                     bool option, bool raiseStart, const char* commandLine);
    // One frame: the cutscene's step, then the video's.
    void Step(float seconds);
    void StepVideo(float seconds);
    void PauseVideo();
    void ResumeVideo();
    void PauseSounds() { m_cutscene.PauseSounds(); }
    void ResumeSounds() { m_cutscene.ResumeSounds(); }
    void SetCutsceneFile(const char* file);
    void SetVideoFile(const char* file) { m_videoFile = file ? file : ""; }

    CCutscene& GetCutscene() { return m_cutscene; }
    const std::string& GetCutsceneFile() const { return m_cutsceneFile; }
    const std::string& GetVideoFile() const { return m_videoFile; }
    std::uint32_t GetPointFlags() const { return m_flags; }
    void SetPointFlags(std::uint32_t flags) { m_flags = flags; }
    int GetVideoState() const { return m_videoState; }
    bool GetLetterbox() const { return m_letterbox; }
    void SetLetterbox(bool on) { m_letterbox = on; }

    // The script events.
    void RaiseEvent(const char* event);
    void RaiseStopEvents(bool finished);

    // ---- what the cutscene asks of its place
    const char* GetStageName() const override { return GetName(); }
    qlr::Entity* GetStageEntity() override { return this; }
    qlr::BaseWorld* GetStageWorld() override { return GetWorld(); }
    qlr::Entity* FindActor(const char* name) override;
    bool IsGameEntity(qlr::Entity* actor) override;
    LipsyncPlayer* GetLipsyncPlayer(qlr::Entity* actor) override;
    bool HasVideo() const override { return !m_videoFile.empty(); }
    bool IsVideoActive() const override
    {
        return m_videoState == VIDEO_REQUESTED || m_videoState == VIDEO_PLAYING || m_videoState == VIDEO_PAUSED;
    }
    qlr::ScriptModule* GetWorldScriptModule() override;
    void RaiseTimelineEvent(int event) override;
    qlr::Animation* LoadAnimation(const char* path, bool fromXml) override;
    void ReleaseAnimation(qlr::Animation* animation) override;
    void StartActorAnimation(qlr::Entity* actor, qlr::Animation* animation, int blendIn, unsigned blendOut, int fps,
                             int blendMode) override;
    void ShowActorFrame(qlr::Entity* actor, qlr::Animation* animation, float frame, float progress, bool byTime,
                        float timeSlice) override;
    void BeginActor(qlr::Entity* actor) override;
    void UpdateActor(qlr::Entity* actor) override;
    void EndActor(qlr::Entity* actor) override;
    void ResetActor(qlr::Entity* actor) override;
    void PlaceActors() override;
    bool ShowCameraFrame(qlr::Animation* animation, float frame, qlr::Matrix43& fov, qlr::Matrix43& camera) override;
    void ApplyCamera(int camera, float fov, float nearPlane, float farPlane, const qlr::Matrix43& matrix) override;
    bool FindTargetPosition(const std::string& name, float out[3]) override;
    int PlayDialog(const std::string& subtitle, qlr::Entity* speaker, int mode, int group, float overtime,
                   bool notPositional) override;
    void ClearDialogs(int mode) override;
    bool IsDialogPlaying(int sound) const override;
    bool HasDialogDisplay() const override;
    int PlaySound(const char* name, unsigned flags, qlr::Entity* source, int group) override;
    void PauseSound(int id) override;
    void ResumeSound(int id) override;
    void StopSound(int id) override;
    void StopCameraEffect() override;
    void SetCameraSmartGamma(const char* material) override;
    void SetCameraSmartGammaLerp(float value) override;
    float GetFade() const override;
    void SetFade(float fade) override;
    void GetScreenSize(int& width, int& height) const override;
    void ShowLetterbox(int width, int height, int bar) override;
    void RemoveLetterbox() override;
    bool IsListedByGame() const override;

    // The track the point's cutscene moves its actors along: the point's
    // matrix as the reference, with velocities.
    GameEntity::PlacementTrack GetPlacementTrack() const;
    // The game's current camera entity when it is a camera controller.
    ActionCamera* GetGameCamera() const;

private:
    std::string m_cutsceneFile;
    std::string m_videoFile;
    std::uint32_t m_flags = 1;
    int m_videoState = VIDEO_NONE;
    std::unique_ptr<VideoPlayer> m_video;
    bool m_letterbox = false;
    CCutscene m_cutscene;
};

} // namespace game
