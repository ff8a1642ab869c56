// What the game manager asks of the session object (the game object the
// game script creates): the steps of entering and leaving the top-level
// states; what the game's entities, the AI and the input ask of it; and,
// through its two narrower faces, what the main loop (SessionFrame) and
// the front end (SessionMenus) ask. A caller that needs no more than one
// of those takes that face.
#pragma once

#include <map>
#include <vector>

#include "ZeveDed/Shell/CustomObjectSet.h"
#include "ZeveDed/Shell/SessionFrame.h"
#include "ZeveDed/Shell/SessionMenus.h"

namespace qlr {
class CallQueue;
class Entity;
class NetHost;
} // namespace qlr

class DialogPlayer;

class GameSession : public SessionFrame, public SessionMenus {
public:
    ~GameSession() override = default;

    // Leaving states.
    virtual void StopNetwork() = 0;
    virtual bool HasMenuWorld() = 0;
    virtual void LeaveMainMenu() = 0;
    virtual void UnloadMenuWorld() = 0;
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
    virtual bool LoadGame(const char* name) = 0;
    virtual bool IsMainMenuShown() = 0;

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

    // What the game's entity manager asks while a world creates its
    // entities: a network client (and a save being loaded, SessionMenus).
    virtual bool IsClient() const { return false; }
    // While an action world's activation runs.
    virtual bool IsActivating() const { return false; }
    // The custom objects of the game's current world; null without one.
    virtual CustomObjectSet* GetWorldCustomObjects() { return nullptr; }
    // The spawn layer the game runs now (0: the entities of every layer).
    virtual int GetSpawnLayer() const { return 0; }

    // What the controlled player's islands mined since the last call (the
    // counter starts again at 0).
    virtual float TakeMinedResources() { return 0.0f; }
    // What the game's entities ask of the session beyond the game events,
    // the cutscene, the controlled actor (SessionMenus) and the game's
    // world (SessionFrame): the mission's time in seconds, a network
    // server, its host, the queue of calls run after the frame's script
    // calls, and the indoor state a scripted entity switches.
    virtual float GetMissionTime() const { return 0.0f; }
    // What the AI asks of the session: the controlled player's unit (null
    // without one) and the carriers of the players that lie at the current
    // island.
    virtual qlr::Entity* GetControlledUnit() const { return nullptr; }
    virtual void CollectCarriersAtCurrentIsland(std::vector<qlr::Entity*>&) const {}
    virtual bool IsServer() const { return false; }
    virtual qlr::NetHost* GetNetHost() const { return nullptr; }
    virtual qlr::CallQueue* GetDeferredCalls() { return nullptr; }
    virtual void SetIndoorState(bool) {}
    // The display that plays dialog lines; null without one.
    virtual DialogPlayer* GetDialogPlayer() const { return nullptr; }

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

// The session object as one of the faces it implements; null without a
// session or when it does not implement the face. The cast is worked out
// again only when the session object changed; each thread keeps its own
// answer.
template <class Face> Face* GameAs()
{
    thread_local unsigned s_changes = 0;
    thread_local Face* s_face = nullptr;
    const unsigned changes = GetGameChanges();
    if (changes != s_changes) {
        s_face = dynamic_cast<Face*>(GetGame());
        s_changes = changes;
    }
    return s_face;
}
