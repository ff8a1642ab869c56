// The session's action world: its preparation for an island, its load as
// a busy job, its activation (the AI's navigation, the entities, the
// scripts' start events in their fixed order) and its destruction. One
// belongs to each session (its parts) and works on the session's state:
// the world it makes is the session's action world.
#pragma once

#include <memory>
#include <string>

#include "ZeveDed/Session/SessionImpactView.h"
#include "ZeveDed/Session/SideExperts.h"
#include "ZeveDed/Session/SideTactics.h"
#include "ZeveDed/World/WorldWater.h"

class CGame;
class DebugSpawner;
class EnvironmentManager;

namespace game {
class IslandDefence;
}

namespace qlr {
class BaseWorld;
class EntityData;
} // namespace qlr

class ActionWorldLoader {
public:
    explicit ActionWorldLoader(CGame& game);
    ~ActionWorldLoader();
    ActionWorldLoader(const ActionWorldLoader&) = delete;
    ActionWorldLoader& operator=(const ActionWorldLoader&) = delete;

    // The island's world prepared and activated under the load flags of
    // the session (CGame::Load*, CGame::Request*); the start events it
    // raised are logged in their order, the island AI spawns the island's
    // defence (not while a saved game loads or a world is restored), and
    // the debug spawner fills it when armed.
    bool LoadAndActivateWorld(int island, unsigned flags);
    // At a session's start each carrier (one, or on a server every
    // player's but the neutral one's) goes to the free dock point of the
    // current island nearest to it; a client places none.
    void PlaceCarriersAtDock();
    // The island becomes the current one and a new action world is made
    // for its world file (the previous one destroyed first).
    bool PrepareActionWorld(int island, unsigned flags);
    // The world loaded when the flags or a campaign ask for it, and the
    // scripts' start events raised.
    bool ActivateWorld(unsigned flags, bool stayInMap);
    // The world's file read as a busy job and the world built from it.
    bool WorldActionLoad(unsigned flags, bool showMap);
    bool GameActionActivate(qlr::EntityData* data, unsigned flags);
    // The world's game entities and the tracked ones activated (init) or
    // deactivated; progress reports the world's load progress.
    void GameEntityActivate(qlr::EntityData* data, qlr::BaseWorld* world, bool init, bool progress);
    void DestroyWorld();
    // The game script's "CurrentWorld" and "Script": the action world's
    // entity and script module (null without a world).
    void PublishWorldToScript();

    bool IsActivating() const { return m_activateInProgress; }
    // Set as an activation of the action world begins; cleared when the
    // world is destroyed.
    bool IsGameActionActive() const { return m_gameActionActive; }
    bool IsWorldLoading() const { return m_worldLoadInProgress; }
    // Armed by the start parameter "spawner": loads each island world the
    // session activates with units and markers; its markers go before the
    // world. Null while not armed.
    DebugSpawner* GetSpawner() const { return m_spawner.get(); }
    // The action world's water entity, made as the world loads when it has
    // a water surface (and again by whoever gives it one later), until the
    // world is destroyed or loads again.
    WorldWater& GetWater() { return m_water; }

private:
    void RunDebugSpawner(unsigned flags);
    void DefendIsland(unsigned flags);
    // The steps of an activation that runs the scripts: "OnStart", the
    // campaign's "OnAfterWorldLoad" (false when the campaign turns the
    // world down), each named game entity's "OnLoad", and the players'
    // units readied with the world's "OnAfterLoad".
    bool RaiseStartEvents(unsigned flags);
    bool RaiseCampaignWorldLoaded();
    void RaiseEntityLoads(unsigned flags);
    void ReadyPlayersUnits(unsigned flags);
    // What follows the start events: the interface's views of the new
    // world, the request done and the island entered.
    void FinishActivation(unsigned flags);
    // One line for each side with an AI player: the tactics object the
    // side registered, its strategic AI's advisors (the side's experts)
    // and the fight groups its units belong to.
    void LogAIPlayers() const;
    // The parts of a world's build: the sides' unit records, the world
    // loaded with its entity sources prepared, the AI's navigation, and
    // what the loaded world shows first (the HUD, the players' start units,
    // the start camera).
    void PrepareSides();
    bool LoadWorldEntities(qlr::EntityData* data, EnvironmentManager* environment);
    // A new world (not one a save brings back, nor a client's) is where a
    // side's carrier that was never spawned comes from its record: at the
    // world's first dock point of the side, whose place it takes, under
    // the name the dock point gives it. Sides without one, and the neutral
    // side, get none.
    void SpawnSideCarriers();
    void BuildNavigation(unsigned flags);
    void ShowLoadedWorld(unsigned flags, EnvironmentManager* environment);
    // The line that tells the weather, sky and water steps of the world
    // being destroyed.
    void LogWorldSteps();
    void ReportProgress();
    void ShowLoading(bool show);
    void SetScriptVariable(const char* name, void* value);
    // The start events of the world being activated, in the order raised.
    void NoteStartEvent(const char* event);

    CGame& m_game;
    // What the impact manager sees of the session while a world is loaded.
    SessionImpactView m_impactView;
    std::unique_ptr<DebugSpawner> m_spawner;
    WorldWater m_water;
    // The sides' tactics managers and expert sets made for the world's AI.
    SideTactics m_sideTactics;
    SideExperts m_sideExperts;
    // The island AI's defence the session's parts made (null: none).
    std::unique_ptr<game::IslandDefence> m_defence;
    std::string m_startEvents;
    bool m_activateInProgress = false;
    bool m_gameActionActive = false;
    bool m_worldLoadInProgress = false;
    bool m_loadingShown = false;
};
