// A cutscene: the timeline of an XML cutscene file played in a world by its
// cutscene point. Actors play animations, the point's camera model drives
// the camera (turned towards named targets), dialogs and sounds play and
// script fragments run at set moments. The timeline runs in hundredths of a
// second; the file's times are milliseconds.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Cutscene/CutsceneAction.h"
#include "models/qlr_cutscene.h"

class BusyJob;
class CutsceneStage;
class CutsceneEffects;

namespace qlr {
class BaseWorld;
class ScriptModule;
}

// What a load and a play create; freed by the unload.
struct CutsceneData {
    std::string ssaoMaterial;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    // The depth-of-field focus transition (hundredths of a second).
    float focusDuration = 0.0f, focusElapsed = 0.0f, focusFrom = 0.0f, focusTo = 0.0f;
    float startTime = 0.0f, endTime = 0.0f, currentTime = 0.0f;
    float resumeTime = 0.0f;
    float startOverride = 0.0f;
    float minimumStart = 0.0f;
    float fadeIn = 0.0f, fadeOut = 0.0f;
    std::string commandLine;
    int camera = 0;
    bool otherWorld = false;
    int targetCursor = -1;
    int uniqueId = 0;
    int state = 0;
    bool stopAfterDialogs = false;
    qlr::ScriptModule* module = nullptr;
    int loopMode = 0;
    std::vector<int> sounds;
    std::vector<std::string> actorNames;
    std::vector<qlr::Animation*> animations;
    std::vector<std::string> dialogKeys;
    std::vector<std::string> soundNames;
    std::vector<std::unique_ptr<CutsceneAction>> actions;
    std::vector<CutsceneAction*> active;
    std::vector<CutsceneTargetKey> targetKeys;
    int barHeight = 0;
    bool bars = false;
    int screenWidth = 0, screenHeight = 0;
    std::uint32_t nextSequence = 0;
};

class CCutscene : public qlr::Cutscene {
public:
    static constexpr unsigned LETTERBOX = 1, INGAME = 2, OPTION = 4, MAIN = 8, FINISHED = 16;
    enum State { IDLE = 0, STARTING = 1, RUNNING = 2 };

    CCutscene(CutsceneStage* stage, CutsceneEffects* post);
    ~CCutscene() override;
    CCutscene(const CCutscene&) = delete;
    CCutscene& operator=(const CCutscene&) = delete;

    // The engine's cutscene resource.
    void Unload() override;
    bool Load(qlr::CInputStream* stream) override;
    qlr::CStr GetOwnerName() const override;
    bool Play(int camera, int otherWorld, bool ingame, int loopMode, bool option) override;
    float Update(float timeSlice) override { return Process(timeSlice); }
    bool IsPlaying() const override { return m_data && m_data->state != IDLE; }
    const qlr::Matrix43& GetOwnerTransform() const override;
    void PlaceActors() override;

    // Loads a cutscene file from its text: the parse runs as a busy job on
    // the worker, the script fragments compile here afterwards. False when
    // the file fails (nothing of it stays).
    bool LoadText(const char* text, std::size_t length);
    bool IsLoaded() const { return m_loaded.load() != 0; }
    // What runs the parse job (the busy job runner unless set): a program
    // that loads many files without a loading screen runs them in place.
    using JobRunner = bool (*)(BusyJob& job, void* argument);
    static void SetJobRunner(JobRunner runner);
    bool HasData() const { return m_data != nullptr; }
    CutsceneData* GetData() { return m_data.get(); }
    CutsceneData& EnsureData();

    void Begin();
    float Process(float timeSlice);
    void Seek(float time, int camera, int flag);
    void Finish();
    int GetState() const { return m_data ? m_data->state : IDLE; }
    int GetUniqueId() const { return m_data ? m_data->uniqueId : 0; }
    void SetCommandLine(const char* text);
    bool AddDialogAction(const char* actor, float start, const char* key, float overtime);
    bool SetCameraTargetKey(int index, const char* target);
    float GetDialogTime() const;
    void PauseSounds();
    void ResumeSounds();

    unsigned GetFlags() const { return m_flags; }
    void SetFlag(unsigned flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
    bool IsMain() const { return (m_flags & MAIN) != 0; }
    bool IsIngame() const { return (m_flags & INGAME) != 0; }
    bool IsFinished() const { return (m_flags & FINISHED) != 0; }

    // The letterbox bars for the present screen (main cutscenes that are
    // not ingame and play no video).
    void CreateLetterbox();
    static int BarHeight(int width, int height);

    // The camera of the camera model at the current time: field of view,
    // near and far planes and the matrix; applied to the world when asked.
    // False without a camera model.
    bool UpdateCamera(bool apply, qlr::Matrix43& out);

    // Depth of field and the other post-process settings scripts change.
    void SetDOFFocus(float focus, float time);
    float GetDOFFocus() const;
    void SetDOFPower(float value);
    void SetDOFNearPower(float value);
    void SetDOFMaterial(const char* name);
    void SetDefaultDOFMaterial();
    void SetFilmGrainMaterial(const char* name);
    void SetDefaultFilmGrainMaterial();
    void SetSSAOMaterial(const char* name);
    void SetDefaultSSAOMaterial();
    void RestoreSSAOMaterial();
    void SetSmartGammaMaterial(const char* name);
    void SetSmartGammaLerp(float value);
    void SetCameraNearPlane(float value);
    void SetCameraFarPlane(float value);

    // The fade the UI manager shows at time c (−1 for no change).
    float FadeAt(float c) const;

private:
    struct ParseResult;
    bool Parse(const char* text, std::size_t length, ParseResult& out);
    // The file's elements, from a document or an element table.
    template <class E>
    bool ParseRoot(const E* root, ParseResult& out);
    void Adopt(ParseResult& parsed);
    void CompileScripts(ParseResult& parsed);
    void InsertAction(std::unique_ptr<CutsceneAction> action);
    void AddTargetKey(const std::string& target, float time);
    void BeginAction(CutsceneAction& action);
    // An action at a time: a seek shows it afresh (a dialog starts its
    // speaker's lip-sync), a frame carries it on.
    // An action at the time: by a seek, or by a frame of the time slice.
    void ShowAction(CutsceneAction& action, float time, bool seeking, float timeSlice);
    void ShowLipsync(const CutsceneAction& action, float time, bool seeking);
    void StepActive(float slice);
    void ApplyFade();
    int SoundGroup(const CutsceneAction& action) const;
    bool DialogRunning() const;
    bool Unloaded(const char* operation) const;
    bool Post() const;
    // The world of the cutscene point (null without one).
    qlr::BaseWorld* StageWorld() const;

    CutsceneStage* m_stage;
    CutsceneEffects* m_post;
    std::atomic<int> m_loaded{0};
    unsigned m_flags = 0;
    std::unique_ptr<CutsceneData> m_data;
    // The entities of the actor names, in the same order.
    std::vector<qlr::Entity*> m_actors;
    // The camera model's bones as last shown.
    bool m_hasCamera = false;
    qlr::Matrix43 m_fovBone;
    qlr::Matrix43 m_cameraBone;
    bool m_dofSaved = false;
    qlr::Matrix43 m_identity;
};
