// The game's API module: the process entry's start-up (engine creation,
// engine set-up with the definition files and the main script, the game's
// command-line parameters), the frame state machine, the main loop and the
// end of the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/Core/ScriptedInput.h"
#include "ZeveDed/Core/StartupParams.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/StepTimes.h"
#include "core/qlr_module.h"
#include "sound/qlr_listenerparameters.h"

namespace qlr {
class BaseWorld;
class Engine;
class WinEngine;
class EntityManager;
class AnimationSystem;
class MaterialSourceCollection;
} // namespace qlr

namespace plat {
class ScriptedInputSource;
}

// The result of a start-up step: a flag and a message of at most 511
// characters.
struct InitResult {
    bool ok = false;
    char message[512] = {};

    void Clear() { Set(false, nullptr); }
    void Set(bool flag, const char* text);
    void Set(bool flag, const std::string& text) { Set(flag, text.c_str()); }
    const char* Message() const { return message; }
};

// Build-time field an installer may patch: the profile folder name. A field
// counts as patched when its first character is not '$'.
extern char g_profileField[256];
const char* GetProfileFolderName();
// Build-time field: the product identifier, hexadecimal once patched.
extern char g_productIdField[64];
// The identifier of a patched field; false for an unpatched field or one
// that does not read as hexadecimal.
bool ReadProductIdField(const char* field, unsigned& id);

class Achievements;
class CpuInfo;
class LoadingAnimation;
class SplashScreens;
class RunTimeTables;
class SoundScenes;

class CQuellarAPI : public qlr::Module, public GameApplication {
    QLR_TYPE_INFO(CQuellarAPI, qlr::Module, 123456)
public:
    enum State { STATE_SPLASH = 0, STATE_BEGINLOADING, STATE_LOADING, STATE_PRESSKEY, STATE_RELEASEKEY,
                 STATE_RUNNING, STATE_QUITSPLASH };

    CQuellarAPI();
    ~CQuellarAPI() override;

    bool CheckCPU(InitResult& result);
    // The processor's feature bits as the check sees them.
    void SetCpuFeatures(unsigned features);
    bool CreateEngine(const char* commandLine, void* parent, const char* title, bool flag);
    // root: the data root (null: the program's folder).
    void InitEngine(InitResult& result, const char* commandLine, const char* root, bool headless);
    bool RunStartupSequence();
    void StartGame();

    void RunMainLoop();
    bool IsActive() const;
    bool IsQuitRequested() const;
    void RequestQuit() override { m_quitRequested = true; }
    // The quit of a step that failed (a flag change of the game manager, a
    // world request): when it ends the main loop, the run has failed.
    void RequestQuitOnFailure() override
    {
        m_quitRequested = true;
        m_quitOnFailure = true;
    }
    // The main loop ended on a failure's quit.
    bool HasRunFailed() const { return m_runFailed; }
    void CancelQuit();
    void UpdateStateMachine();
    void RenderFrame() override;
    // In a run in step (headless, "aisync") nothing is drawn: no one sees
    // the loading animation, and the engine's frame would move the game's
    // clock by as many frames as the load took reports. Otherwise the whole
    // frame.
    void RenderLoadingFrame() override;
    // Headless with "aisync": the game's frames, its clocks and its AI's
    // threads are to follow the frame count alone, never the wall clock.
    bool KeepsFramesInStep() const { return m_headless && m_options.aiSync; }
    bool IsAnyInputPressed() override;
    // The quit splash screens (once a run); false when none shows.
    bool ShowQuitSplashScreens() override { return InitQuitGameSplashScreens(false); }
    bool InitStartGameSplashScreens() override;
    bool InitQuitGameSplashScreens(bool argument);
    // One step of the splash states 0 and 6 by t seconds.
    void UpdateSplashes(float seconds);
    int GetFrameState() const override { return m_state; }
    // 0 while the last quit splash shows, else 18.
    int GetSplashPointer() const override;
    void BeginLoadingAnimation() override;
    void EndLoadingAnimation() override;
    void UpdateLoadingAnimation(float step) override;
    void SetLoadingText(const char* text) override;
    void RenderScreenOnly() override;
    SplashScreens* GetSplashScreens() override;
    std::vector<std::string> ListProfiles() override;
    bool CreateProfile(const std::string& name) override;
    bool DeleteProfile(const std::string& name) override;
    void SwitchProfile(const std::string& name) override;
    // The profile root's folder; empty without a file system.
    std::string GetProfileRoot() const;
    LoadingAnimation* GetLoadingAnimation();
    void SetState(int state)
    {
        m_state = state;
        m_stateTime = 0;
    }
    int GetState() const { return m_state; }
    void Shutdown();

    // The application gained or lost the focus: music, cutscenes and the
    // volume follow.
    void OnActivate(bool active) override;
    // Scenes 0, 1 and 2 hear the action, bridge and menu worlds from their
    // listener cameras (each world current for its step); then the sounds
    // of scenes 0 to 4 are updated. Nothing without a sound system.
    void UpdateSoundListeners() override;
    // The listener of a world: the defaults, placed at its listener
    // camera's position and turned as the camera faces.
    static qlr::ListenerParameters ListenerOf(const qlr::BaseWorld& world);
    void BeginLoadingState() override { SetState(STATE_BEGINLOADING); }
    bool SkipsSplash() const override { return m_options.noSplash; }
    bool CallScript(const char* name) override { return CallScriptFunction(name); }
    void SetVolume(int index, float value) override { SetVolumeFactor(index, value); }
    // Stores the factor clamped to 0..1 and sets the product of the factors
    // as the scenes' volume.
    void SetVolumeFactor(int index, float value);
    float GetVolumeFactor(int index) const { return index >= 0 && index < 2 ? m_volumeFactors[index] : 0.0f; }
    void OnResize(qlr::uint width, qlr::uint height, bool flag) override;
    int GetScreenWidth() const { return m_screenWidth; }
    int GetScreenHeight() const { return m_screenHeight; }

    qlr::WinEngine* GetWinEngine() const { return m_engine; }
    const StartupOptions& GetOptions() const { return m_options; }
    const char* GetGameMode() const override { return m_gameMode.c_str(); }
    bool IsHeadless() const override { return m_headless; }
    uint64_t GetFrameCount() const { return m_frames; }
    bool CallScriptFunction(const char* name);

    // The parameters as the engine parsed them, in its order.
    std::vector<std::pair<std::string, std::string>> GetParams() const;

private:
    bool SetUpEngine(InitResult& result, const char* commandLine);
    // The "inputscript" file becomes the keyboard; false when it cannot be
    // read (logged).
    bool StartScriptedInput();
    void StopScriptedInput();
    void UpdateRunningGame();

    qlr::WinEngine* m_engine = nullptr;
    // The splash screens and the loading animation, made on first use over
    // the engine's widget manager.
    SplashScreens* m_splashScreens = nullptr;
    LoadingAnimation* m_loadingAnimation = nullptr;
    bool m_quitSplashesDone = false;
    bool m_quitSplashArgument = false;
    qlr::EntityManager* m_entityManager = nullptr;
    qlr::AnimationSystem* m_animations = nullptr;
    // The material sources read at start-up, on the engine's material system.
    qlr::MaterialSourceCollection* m_materialSources = nullptr;
    int m_screenWidth = 0, m_screenHeight = 0;
    bool m_quitRequested = false;
    bool m_quitOnFailure = false;
    bool m_runFailed = false;
    bool m_headless = false;
    bool m_crashTest = false;
    bool m_inserted = false;
    int m_state = STATE_RUNNING;
    int m_stateTime = 0;
    std::string m_gameMode = "full";
    StartupOptions m_options;
    uint64_t m_frames = 0;
    // The key presses of the "inputscript" option and the input source
    // that plays them while the program runs.
    ScriptedInput m_scriptedInput;
    std::unique_ptr<plat::ScriptedInputSource> m_inputSource;
    unsigned m_cpuFeatures = 0;
    float m_volumeFactors[2] = {1.0f, 1.0f};
    // The parts the API module makes when it is created (GameParts).
    CpuInfo* m_cpuInfo = nullptr;
    SoundScenes* m_soundScenes = nullptr;
    Achievements* m_achievements = nullptr;
    RunTimeTables* m_tables = nullptr;
};

CQuellarAPI* GetQuellarAPI();

// Processor features as bits (0 time-stamp counter, 1 conditional move,
// 2 page attribute table, 3 SSE, 4 SSE2, 5 3DNow!, 6 MMX): the engine needs
// the first three and MMX.
bool IsCpuCompatible(unsigned features);

// One frame drawn while a busy job waits: the loading animation only, with
// no time step, script frame or world update; nothing is drawn headless.
void DrawBusyFrame(qlr::Engine* engine, bool headless);

// The program: start-up, main loop, teardown; answers the exit code (0, or
// -1 after a failed start). `root` as for InitEngine.
int RunApplication(const char* commandLine, const char* root, bool headless);

// Signals: the first quit signal requests the quit, a second forces the
// game manager's exit.
void NoteQuitSignal();
