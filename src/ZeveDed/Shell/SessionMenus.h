// What the front end asks of the session object: the menus (the game over,
// the current cutscene and its skip, saving now, the in-game menu, the
// multiplayer lobby's join flag, the message a failed load leaves, the
// controller preferred, the graphics options), the UI manager (the pointer
// the game's views choose, the cutscene video paused under the in-game
// menu, the actor whose bindings the input texts show, the time warp whose
// texts a change of language rewrites) and the save
// manager (writing the running game, its title, the loads running).
#pragma once

namespace qlr {
class Instance;
} // namespace qlr

class SaveInfo;
class TimeWarpController;

class SessionMenus {
public:
    virtual ~SessionMenus() = default;

    // The main menu's network games: hosting the world and joining a
    // server.
    virtual bool HostGame(const char* world) = 0;
    virtual bool JoinGame() = 0;

    // The controller preferred, the game over (its state set back to 0 by
    // the game-over menu, and the name given to the game over), whether a
    // cutscene runs, whether the current one may be skipped and skipping
    // it, whether the game may be saved now, the in-game menu toggled, and
    // the join flag of the multiplayer lobby.
    virtual bool PrefersController() const { return false; }
    virtual bool IsSessionOver() const { return false; }
    virtual void EndSessionOver() {}
    virtual const char* GetSessionOverText() const { return ""; }
    virtual bool InCutscene() const { return false; }
    virtual bool CanSkipCurrentCutscene() const { return false; }
    virtual void SkipCurrentCutscene() {}
    virtual bool CanSaveNow() const { return false; }
    virtual void ToggleInGameMenu() {}
    virtual bool IsJoinPending() const { return false; }
    // The session's time warp (its texts follow a change of language);
    // null without one.
    virtual TimeWarpController* GetTimeWarpController() const { return nullptr; }
    // The in-game menu, and the message a failed load leaves for the player.
    virtual void CloseInGameMenu() {}
    virtual const char* GetMessageCaption() const { return ""; }
    virtual const char* GetMessageText() const { return ""; }
    // The ambient-occlusion material of the game's worlds: name (empty:
    // the world manager's stored one), whether a cutscene asks, and the
    // high-quality flag (1 high, 0 medium, -1 kept).
    virtual void ApplySSAOMaterial(const char*, bool, int) {}
    // A playing cutscene's own SSAO material goes on again.
    virtual void ReapplyCutsceneSSAO() {}

    // The pointer index the session's views choose when no menu, screen or
    // dialog decides it (18: no pointer).
    virtual int GetPointerShape() { return 18; }
    // The current cutscene's video paused or resumed (the engine's pause).
    virtual void PauseCutsceneVideo(bool) {}
    // The script object the controlled player acts through; null without one.
    virtual qlr::Instance* GetControlledActor() const { return nullptr; }

    // What the save manager asks: writing the running game under the
    // record (false when nothing was written), the name of the current
    // island for a save's title (empty without one), whether the player is
    // in direct character control, whether the main save may be made now,
    // whether a save is being loaded, and a game event raised by name.
    virtual bool Save(SaveInfo&) { return false; }
    virtual const char* GetSaveIslandName() const { return ""; }
    virtual bool IsCharacterControl() const { return false; }
    virtual bool CanSaveMain() const { return false; }
    virtual bool IsLoadingGame() const { return false; }
    virtual void OnGameEvent(const char*) {}
};

// The process's session object as the front end sees it (GetGame()), null
// until the game script made it.
SessionMenus* GetSessionMenus();
