// What the game manager and the main loop ask of the session object (the
// game object the game script creates): the steps of entering and leaving
// the top-level states, and the per-frame work of a running game.
#pragma once

#include <map>
#include <vector>

#include "ZeveDed/Shell/CustomObjectSet.h"

namespace qlr {
class BaseWorld;
class CallQueue;
class Entity;
class Instance;
class NetHost;
} // namespace qlr

class DialogPlayer;
class SaveInfo;

class GameSession {
public:
    virtual ~GameSession() = default;

    // Leaving states.
    virtual void StopNetwork() = 0;
    virtual bool HasMenuWorld() = 0;
    virtual void LeaveMainMenu() = 0;
    virtual void UnloadMenuWorld() = 0;
    virtual void DestroyWorld() = 0;
    virtual bool ClearSessionState() = 0;
    virtual bool ResetSession() = 0;
    // Takes back the answers the session gave the entities' service faces.
    // The framework calls it when it lets go of the game, which then ends.
    virtual void WithdrawServices() {}

    // Entering states.
    virtual bool LoadMenuWorld() = 0;
    virtual void EnterMainMenu() = 0;
    virtual void MarkNewGamePending() = 0;
    virtual bool StartNewGame() = 0;
    virtual bool InitStrategic() = 0;
    // The campaign script object's "OnEnterCampaign" / "OnActivateCampaign"
    // with the island whose template names the world (none when the world
    // is no island or the start is into the menus).
    virtual bool EnterCampaign(const char* world, bool menuStart) = 0;
    virtual bool ActivateCampaign(const char* world, bool menuStart) = 0;
    virtual bool ActivateStrategic() = 0;
    virtual void LoadCustomWorld(const char* world) = 0;
    virtual bool HasWorldRequest() = 0;
    virtual bool ProcessWorldRequest() = 0;
    virtual bool LoadGame(const char* name) = 0;
    virtual bool HostGame(const char* world) = 0;
    virtual bool JoinGame() = 0;
    virtual void RequestWorld(const char* world, bool fromStart) = 0;
    virtual bool IsMainMenuShown() = 0;

    // The running frame.
    virtual bool HasActionWorld() = 0;
    virtual void MakeActionWorldCurrent() = 0;
    virtual bool IsWorldActive() = 0;
    // One frame of the shown game: worlds, session update, the debug
    // manager's step. Answers the game object's time slice (seconds).
    virtual void UpdateFrame(double engineSliceSeconds, double engineTime) = 0;
    virtual double GetTimeSlice() = 0;
    // The time slice of the action world, else of the menu world; 0 with
    // neither.
    virtual double GetWorldTimeSlice() { return 0.0; }
    // The game object's script instance (its "OnUpdate" follows each
    // running frame); null without one.
    virtual qlr::Instance* GetScript() const { return nullptr; }
    // For the run's closing report: the action world's file name (empty
    // without one) and how many frames the game ran.
    virtual const char* GetActionWorldName() const { return ""; }
    virtual unsigned GetFrameCount() const { return 0; }
    // The session frame's own time in milliseconds: mean and slowest.
    virtual double GetMeanFrameMs() const { return 0.0; }
    virtual double GetSlowestFrameMs() const { return 0.0; }
    // For the same report: one line per side (its unit records, incomes
    // and mined resources).
    virtual void LogPlayers() const {}

    // The screen's new size.
    virtual void OnResize(unsigned, unsigned) {}
    // Which worlds draw, decided again (the loading screen shown or
    // hidden); a step of the loading animation (hundredths of a second).
    virtual void UpdateWorldRendering() {}
    virtual void AdvanceLoadingStep(float) {}
    // The pointer index the session's views choose when no menu, screen or
    // dialog decides it (18: no pointer).
    virtual int GetPointerShape() { return 18; }
    // Whether the strategic map is the view shown.
    virtual bool IsMapShown() const { return false; }
    // The calls back into the session: the strategic display's end of an
    // animated view change, and the map target's press and release.
    virtual bool FinishSwitchToAction(bool) { return false; }
    virtual void FinishSwitchToMap() {}
    virtual bool HandleMapPress(bool) { return false; }
    virtual void HandleMapClick() {}
    // The switch between the strategic map and the action view that the
    // player's map control asks for; false when refused.
    virtual bool SwitchView() { return false; }
    // The ambient-occlusion material of the game's worlds: name (empty:
    // the world manager's stored one), whether a cutscene asks, and the
    // high-quality flag (1 high, 0 medium, -1 kept).
    virtual void ApplySSAOMaterial(const char*, bool, int) {}
    // A playing cutscene's own SSAO material goes on again.
    virtual void ReapplyCutsceneSSAO() {}
    // The fade-in from black over a duration in hundredths of a second.
    virtual void FadeIn(float) {}
    // Cutscenes: whether one plays, pausing or resuming them all (the
    // application losing or regaining the focus), and the current one's
    // video (the engine's pause).
    virtual bool IsCutsceneRunning() { return false; }
    virtual void PauseCutscenes(bool) {}
    virtual void PauseCutsceneVideo(bool) {}

    // What the game's entity manager asks while a world creates its
    // entities: a network client, and a save being loaded.
    virtual bool IsClient() const { return false; }
    virtual bool IsLoadingGame() const { return false; }
    // While an action world's activation runs.
    virtual bool IsActivating() const { return false; }
    // The in-game menu, and the message a failed load leaves for the player.
    virtual void CloseInGameMenu() {}
    virtual const char* GetMessageCaption() const { return ""; }
    virtual const char* GetMessageText() const { return ""; }
    // The custom objects of the game's current world; null without one.
    virtual CustomObjectSet* GetWorldCustomObjects() { return nullptr; }
    // The spawn layer the game runs now (0: the entities of every layer).
    virtual int GetSpawnLayer() const { return 0; }

    // What the game's entities ask of the session: a game event raised by
    // name, whether a cutscene runs, the mission's time in seconds, a
    // network server, its host, the game's world (where the session's
    // entities live), the queue of calls run after the frame's script
    // calls, and the indoor state a scripted entity switches.
    virtual void OnGameEvent(const char*) {}
    virtual bool InCutscene() const { return false; }
    // What the controlled player's islands mined since the last call (the
    // counter starts again at 0).
    virtual float TakeMinedResources() { return 0.0f; }
    virtual float GetMissionTime() const { return 0.0f; }
    // What the AI asks of the session: the controlled player's unit (null
    // without one) and the carriers of the players that lie at the current
    // island.
    virtual qlr::Entity* GetControlledUnit() const { return nullptr; }
    virtual void CollectCarriersAtCurrentIsland(std::vector<qlr::Entity*>&) const {}
    virtual bool IsServer() const { return false; }
    virtual qlr::NetHost* GetNetHost() const { return nullptr; }
    virtual qlr::BaseWorld* GetGameWorld() const { return nullptr; }
    // The carrier's control room and the main menu's world; null while
    // they are not loaded.
    virtual qlr::BaseWorld* GetBridgeWorld() const { return nullptr; }
    virtual qlr::BaseWorld* GetMenuWorld() const { return nullptr; }
    virtual qlr::CallQueue* GetDeferredCalls() { return nullptr; }
    virtual void SetIndoorState(bool) {}
    // The script object the controlled player acts through; null without one.
    virtual qlr::Instance* GetControlledActor() const { return nullptr; }
    // The display that plays dialog lines; null without one.
    virtual DialogPlayer* GetDialogPlayer() const { return nullptr; }

    // What the front end asks of the session: the controller preferred, the
    // game over (its state set back to 0 by the game-over menu, and the
    // name given to the game over), whether the current cutscene may be
    // skipped and skipping it, whether the game may be saved now, the
    // in-game menu toggled, and the join flag of the multiplayer lobby.
    virtual bool PrefersController() const { return false; }
    virtual bool IsSessionOver() const { return false; }
    virtual void EndSessionOver() {}
    virtual const char* GetSessionOverText() const { return ""; }
    virtual bool CanSkipCurrentCutscene() const { return false; }
    virtual void SkipCurrentCutscene() {}
    virtual bool CanSaveNow() const { return false; }
    virtual void ToggleInGameMenu() {}
    virtual bool IsJoinPending() const { return false; }

    // What the save manager asks of the session: writing the running game
    // under the record (false when nothing was written), the name of the
    // current island for a save's title (empty without one), whether the
    // player is in direct character control, and whether the main save may
    // be made now.
    virtual bool Save(SaveInfo&) { return false; }
    virtual const char* GetSaveIslandName() const { return ""; }
    virtual bool IsCharacterControl() const { return false; }
    virtual bool CanSaveMain() const { return false; }

    // Cleared by the game manager's exit; the first running pass sets it.
    bool m_started = false;
    // Set while an interactive entity creates the sub-entities of its own
    // entity data during a load.
    bool m_creatingSubEntities = false;
    // While a save loads: the identifiers of the entities the save restores
    // itself.
    std::map<unsigned, qlr::Entity*> m_saveEntityIds;
};

// The process's session object, null until the game script made it.
GameSession* GetGame();
void SetGame(GameSession* game);
// Counts the calls of SetGame (never 0): what is worked out from the
// session object holds while the count stays the same.
unsigned GetGameChanges();
