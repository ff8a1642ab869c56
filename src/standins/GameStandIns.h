// Stand-ins for the parts of the game that are not built yet: the game
// object (a world request loads the action world and runs "OnStart"; its
// update plays the world and steps the debug manager), the UI manager, the
// save manager, achievements, the controls module, the AI set-up, the
// processor information, the game constants and equipment tables, the
// environment manager, the music player and the preloaded fonts. Each
// records what it was asked in the step log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZeveDed/Shell/DebugManager.h"
#include "ZeveDed/Shell/GameSession.h"

namespace qlr {
class ScriptModule;
class QuellarScriptContext;
class Instance;
class World;
class EntityManager;
} // namespace qlr

namespace gamestandins {

// Processor features as bits: 0 time-stamp counter, 1 conditional move,
// 2 page attribute table, 3 SSE, 4 SSE2, 5 3DNow!, 6 MMX.
unsigned GetCpuFeatures();

// What the stand-ins were asked, in order.
std::vector<std::string>& StepLog();

void CreateControlsModule();
// The local player's control state and the controls module's controller
// list, advanced by a time slice once a frame.
void UpdateControls(float timeSlice);
unsigned GetControlSteps();
float GetLastControlSlice();
// The achievements' native record that instances of the script class
// "VHAchievements" hold: the stand-in keeps whether they are loaded.
struct AchievementsRecord {
    int32_t loaded = 0;
    int32_t reserved = 0;
};
void InitAchievements();
void CreateUIManager();
// The UI manager: the screen fade (1.0 black), the loading screen's wait for
// a key after loading, the main menu's in-game flag and whether it is open.
void SetFade(float value);
// The screen goes black and the game (when there is one) fades in over 200.
void FadeInFromBlack(GameSession* game);
void SetLoadingScreenWaitForKey(bool wait);
bool LoadingScreenWantsKey();
void SetMainMenuInGame(bool inGame);
bool IsMainMenuOpen();
// The start splash screens; false when there are none to show (the
// program then goes straight to the game).
bool BeginStartSplashes();
// The loading animation of the frame state machine.
void BeginLoadingAnimation();
void UpdateLoadingAnimation(float step);
void EndLoadingAnimation();
// The save manager's list must be read from its folder again.
void MarkSaveListDirty();
// The achievements: the profile they belong to (compared without case) and
// reading their statistics again.
void SelectAchievementsProfile(const std::string& profile);
bool AchievementsBelongTo(const std::string& profile);
void ReloadAchievementStatistics();
// The music player: pauses a playing track, or resumes a paused one.
void PauseMusic(bool pause);
// The sound scenes' effects and music volume.
void SetSceneVolumes(float volume);
void CreateSaveManagerAndMusic();
void LoadGameConstants();
void BuildEquipmentTables();
void CreateEnvironmentManager();
void DeleteEnvironmentManager();
void PreloadFonts();
void ReleasePreloadedFonts();
// Calls the game module's "CreateGame"; false when it made no object.
bool CreateGame(qlr::ScriptModule* module);
void ReleaseGame();
// Compiles "scripts/AI.c" into its own module and starts the path finder
// as a busy job; false when the script does not compile.
bool SetUpAI(qlr::QuellarScriptContext* context);
void UpdateAI();
// The entity manager the game object loads worlds through.
void SetEntityManager(qlr::EntityManager* manager);

// The game object: bound alone, its world request loads the action world.
class StandInGame : public GameSession, public DebugManager::Host {
public:
    explicit StandInGame(qlr::Instance* script);
    ~StandInGame() override;

    void StopNetwork() override { Note("StopNetwork"); }
    bool HasMenuWorld() override { return false; }
    void LeaveMainMenu() override { Note("LeaveMainMenu"); }
    void UnloadMenuWorld() override { Note("UnloadMenuWorld"); }
    void DestroyWorld() override;
    bool ClearSessionState() override { return Note("ClearSessionState"); }
    bool ResetSession() override { return Note("ResetSession"); }
    bool LoadMenuWorld() override { return Note("LoadMenuWorld"); }
    void EnterMainMenu() override { Note("EnterMainMenu"); }
    void MarkNewGamePending() override { Note("MarkNewGamePending"); }
    bool StartNewGame() override { return Note("StartNewGame"); }
    bool InitStrategic() override { return Note("InitStrategic"); }
    bool EnterCampaign(const char*, bool) override { return Note("EnterCampaign"); }
    bool ActivateCampaign(const char*, bool) override { return Note("ActivateCampaign"); }
    bool ActivateStrategic() override { return Note("ActivateStrategic"); }
    void LoadCustomWorld(const char*) override { Note("LoadCustomWorld"); }
    bool HasWorldRequest() override { return !m_request.empty(); }
    bool ProcessWorldRequest() override;
    bool LoadGame(const char*) override { return Note("LoadGame"); }
    bool HostGame(const char*) override { return Note("HostGame"); }
    bool JoinGame() override { return Note("JoinGame"); }
    void RequestWorld(const char* world, bool) override { m_request = world ? world : ""; }
    bool IsMainMenuShown() override { return false; }
    bool HasActionWorld() override { return m_world != nullptr; }
    void MakeActionWorldCurrent() override;
    bool IsWorldActive() override { return m_world != nullptr; }
    void UpdateFrame(double engineSliceSeconds, double engineTime) override;
    double GetTimeSlice() override { return m_timeSlice; }
    double GetWorldTimeSlice() override;
    void OnResize(unsigned width, unsigned height) override;
    void FadeIn(float duration) override;
    void PauseCutscenes(bool pause) override { Note(pause ? "PauseCutscenes" : "ResumeCutscenes"); }

    bool HasNetHost() override { return false; }
    int GetControlledPlayerId() override { return m_player; }
    void SetControlledPlayer(int id) override { m_player = id; }
    bool GetSetPos(float out[3]) override;
    void ClearSetPos() override;
    void MoveCurrentCamera(const float pos[3]) override;

    qlr::Instance* GetScript() const { return m_script; }
    qlr::World* GetActionWorld() const { return m_world; }
    const std::string& GetWorldName() const { return m_worldName; }
    unsigned GetFrames() const { return m_frames; }

private:
    bool Note(const char* step);

    qlr::Instance* m_script;
    qlr::World* m_world = nullptr;
    std::string m_request, m_worldName;
    DebugManager m_debug;
    int m_player = 0;
    double m_timeSlice = 0.0;
    unsigned m_frames = 0;
};

} // namespace gamestandins
