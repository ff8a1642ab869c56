// The game session object: the session's worlds, its players, the pending
// world request and autosave, the day clock, the time scale and the
// game-over sequence. One exists while a game runs.
//
// The session is a hub, and its subsystems are its parts (SessionSubsystems):
// the saves, the action world's load and the strategic map's orders each
// live in a class of their own that the session owns in its parts and
// that works on the session's state. A new subsystem joins the session as
// a member of SessionSubsystems, never as a member of CGame; the session's
// faces (GameSession with its SessionFrame and SessionMenus, and the rest)
// and the methods the scripts call keep their place here as forwards to
// the part that carries them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AILib/Pathfinding/NavWorldQuery.h"
#include "ZeveDed/Shell/CustomObjectSet.h"
#include "ZeveDed/Shell/DebugManager.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Projectiles/RocketServices.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Session/PostLoadFixup.h"
#include "ZeveDed/Session/SessionParts.h"
#include "ZeveDed/Session/SessionSubsystems.h"
#include "ZeveDed/World/IslandDirectory.h"
#include "ZeveDed/World/RadioProtocol.h"
#include "ZeveDed/Strategy/ObjectiveList.h"
#include "ZeveDed/Strategy/EconomySession.h"
#include "ZeveDed/Strategy/ObjectiveSession.h"
#include "ZeveDed/Strategy/TeleControlSession.h"
#include "core/qlr_callqueue.h"
#include "math/qlr_vector.h"
#include "script/qlr_instance.h"
#include "script/qlr_instanceref.h"
#include "world/qlr_entityref.h"
#include "ZeveDed/Entities/OwnerRegistry.h"
#include "ZeveDed/Shell/CutscenePlayer.h"

class Player;
class CoursePlanner;
struct CItemTemplate;
class CutscenePlayer;
class IslandHopMatrix;
class IslandImportanceTable;
class GameView;
class Hud;
class IslandModel;
struct IslandShape;
class IslandMemoryLink;
class SessionDefenseServices;
class PlayerController;
class StrategicEvaluation;
class StrategicView;
class TimeWarpController;
class VHPlayer;

namespace qlr {
class BaseWorld;
class NetHost;
class XSoundSource;
class XSoundset;
class PacketSerializeInputAdapter;
class PacketSerializeOutputAdapter;
class SerializeInputAdapter;
class SerializeOutputAdapter;
class Entity;
class Matrix43;
class Material;
class ScriptModule;
class EntityData;
class Widget;
class Instance;
} // namespace qlr

namespace game {
class EntityAI;
class IslandForces;
class IslandMemory;
class IslandNamedObjects;
class EntityBasic;
class GameEntity;
class InteractiveEntity;
class MapOrderQueries;
class PlayerOrders;
class MarkerOwner;
class StrategyLink;
} // namespace game

// The game script makes it through its class object (CGameClass); the
// script's "CGame" and its subclasses extend it. The game manager and the
// main loop drive it as the game's session.
class CGame : public qlr::Instance, public GameSession, public DebugManager::Host, public game::InteractiveSession,
              public CutsceneHost, public IslandDirectory, public ObjectiveSession,
              public game::RocketServices, public NavWorldQuery, public TeleControlSession,
              public EconomySession {
public:
    // What the tele-control asks of the game (CGameTeleControl.cpp).
    VHPlayer* GetTelePlayer() override { return GetControlledPlayer(); }
    bool HasTeleDirectControl() override { return HasDirectControl(); }
    bool IsTeleMapShown() override { return IsMapShown(); }
    bool IsTeleActionShown() override { return IsActionShown(); }
    bool SwitchTeleView() override { return SwitchView(); }
    game::PlayerOrders* GetTeleOrders() override;
    qlr::Entity* GetTeleDesignatedEntity() override;
    void SetTeleContextMenu(bool on) override;
    // What rockets ask of the game (CGameRockets.cpp): the current command
    // centre and its state and hit points, the players' hammerheads in
    // flight and marked strike targets, a timed rocket's aim point, and a
    // carrier's repair zones (none: no carrier has its zones yet).
    game::GameEntity* GetCommandCenter() override { return m_commandCenter; }
    bool IsCommandCenterInFirstStates(game::GameEntity* centre) override;
    float GetCommandCenterHitPoints(game::GameEntity* centre) override;
    void RegisterHammerhead(qlr::Instance* player, game::Projectile* hammerhead) override;
    void UnregisterHammerhead(qlr::Instance* player, game::Projectile* hammerhead) override;
    void StrikeMarkedTarget(qlr::Instance* player, const qlr::Vector3& position) override;
    bool GetLaunchAimPoint(game::GameEntity* weapon, game::GameEntity* target, qlr::Vector3& point) override;
    bool GetRepairZonePoint(qlr::Entity* carrier, int zone, const qlr::Vector3& near, qlr::Vector3& point) override;
    // What the cutscenes ask of the game (CGameCutscenes.cpp).
    bool IsDestroyingCutsceneWorld() const override { return IsDestroyingWorld(); }
    qlr::BaseWorld* GetCutsceneActionWorld() const override { return GetActionWorld(); }
    qlr::BaseWorld* GetCutsceneBridgeWorld() const override { return GetBridgeWorld(); }
    int NextCutsceneId() override { return static_cast<int>(NextUniqueId()); }
    void SwitchCutsceneRendering() override;
    void FadeInAfterCutscene(float duration) override { FadeIn(duration); }
    qlr::Entity* GetCutsceneCamera() const override { return m_currentCamera; }
    // The controlled player's selection, which a main cutscene clears and
    // gives back: the selected object's name ("" for none), the selection
    // cleared, and a game entity of the action world selected by name.
    const char* GetSelectedObjectName() const override;
    void ClearSelectedObject() override;
    void SelectObjectByName(const char* name) override;
    void PauseCutscenes(bool paused) override;
    void PauseCutsceneVideo(bool paused) override;
    // The scripts' cutscene starts and stop by play id.
    int PlayCarrierCutscene(const char* point, const char* file, bool ingame, const char* commandLine);
    int PlayCutsceneOnPos(const char* file, const qlr::Vector3& position, int loopMode, bool option, bool ingame,
                          const qlr::Vector3& angles);
    bool StopCutscene(int id);
    // What interactive entities ask of the game (CGameInteractive.cpp).
    game::UnitOwner* GetPlayerByNumber(int number) override;
    game::UnitOwner* FindPlayerById(unsigned id) override;
    game::UnitOwner* FindPlayerByObject(const void* object) override;
    game::UnitOwner* GetEnemyOwner() override;
    game::UnitOwner* GetControlledOwner() override;
    bool GetCurrentIslandOwner(game::UnitOwner*& owner) override;
    bool GetCurrentIslandType(int& type) override;
    bool IsCampaignRunning() override { return InCampaign(); }
    bool IsWorldTearingDown() override { return IsDestroyingWorld(); }
    bool IsMenuBackground() override;
    bool IsSkyDark() override { return IsDarkSky(); }
    bool HasNetworkHost() override { return GetNetHost() != nullptr; }
    void RegisterEntity(game::GameEntity* entity, std::uint32_t flags) override;
    void ForgetEntity(game::GameEntity* entity) override;
    OwnerRegistry* GetOwnerRegistry() override;
    void PlayGameSoundAt(game::GameEntity* entity, const char* name) override;
    void RaiseCarrierUnitEvent(game::GameEntity* entity, const char* name) override;
    game::GameEntity* GetLocalCurrentUnit() override;
    void ForgetAI(const void* ai) override;
    // The island memory keeps the removed entity of the current island.
    void RememberRemovedEntity(game::GameEntity* entity) override;
    void AddAfterLoadEntity(game::GameEntity* entity) override;
    // The entity the local player steers (its current unit), the map's
    // origin (the current island's position) and its scale to the action
    // world (1 / 0.01), the outdoor light (none indoors), the campaign's
    // "OnDiscovered", the action world's water level, and the ground along
    // a line in the world of the entity that asks (the action world for
    // none): terrains and solid entities, never the entity itself; water
    // is not ground.
    game::GameEntity* GetControlledEntity() override { return GetLocalCurrentUnit(); }
    qlr::Vector3 GetMapOrigin() override { return m_currentIslandPos; }
    float GetMapToWorldScale() override { return 100.0f; }
    qlr::Vector3 ActionToMap(const qlr::Vector3& action) override { return Action2Strategy(action); }
    int GetCurrentIslandNumber() override { return GetIslandIndex(m_currentIsland); }
    const char* GetIslandName(int number) override;
    float GetOutdoorLight() override { return m_indoor ? 0.0f : 1.0f; }
    void OnDiscovered(game::GameEntity* entity) override;
    bool GetWaterLevel(float& level) override;
    qlr::PhysicsController* GetWaterBody() override { return m_subsystems.worlds.GetWater().GetBody(); }
    bool TraceGround(const qlr::Vector3& from, const qlr::Vector3& to, game::GameEntity* self, bool partsOff,
                     GroundHit& hit) override;
    // The aim's trace along a line in the world of the entity that asks
    // (the action world for none): the ground's, and besides the water,
    // bones and ragdolls; never the entity itself nor the entity of the
    // aim item (an equipment item, or none).
    bool TraceAim(const qlr::Vector3& from, const qlr::Vector3& to, game::GameEntity* self, game::GameEntity* item,
                  AimHit& hit) override;
    // The controlled entity's aim, to the heads-up display's aim cursor:
    // towards the locked target by the lock's strength, or held at the
    // screen centre at the range of what the aim met.
    void ShowHUDLock(game::GameEntity* target, float lock, float timeSlice, const qlr::Vector3& aimPoint,
                     game::GameEntity* item) override;
    void ShowHUDRange(float range) override;
    // A hit on the local player's current unit, to the heads-up display's
    // damage indicator (the intensity is always full).
    void ShowDamageDirection(float angle, float intensity) override;
    // The object (or the alternative object) of the session's component
    // preload of the row, with a reference for the caller; none for a row
    // the session has no preload of, or while no session runs.
    qlr::VObject* GetPreloadedModel(const CComponentTemplate* row, bool alternative) override;
    // The player by its script object; a player the session does not know
    // spawns nothing.
    game::GameEntity* SpawnUnitFor(qlr::Instance* player, int style, const qlr::Matrix43& matrix,
                                   unsigned traits) override;
    // The action world's time slice scaled by the game speed.
    float GetStrategicTimeStep() override;
    game::GameEntity* GetCurrentCommandCenter() override { return m_commandCenter; }
    // The game object's script method "OnBuildFail" (code).
    void ReportBuildFailure(int code) override;
    // The campaign's building events ("OnAction4Building",
    // "OnBuildShieldRaised", "OnBuildingHacked", "OnBuildingDestroy"), and
    // "OnIslandRevelation" with the current island.
    void RaiseCampaignEvent(const char* name, qlr::Instance* building, qlr::Instance* other) override;
    // A map marker's clean-up: it leaves the marker lists and the pointed
    // marker and unit; its AI stays with its entity.
    void RemoveMarkerFromLists(game::GameEntity* marker) override { RemoveEntityFromLists(marker, false, true); }
    // Bit 0x2 or 0x4 of the control-mode word (the strategic modes).
    bool IsStrategicControlMode() override { return (m_controlMode & 6) != 0; }

    static constexpr unsigned MaxPlayers = 16;
    static constexpr int ControlModeFull = 454;
    // The kinds of a pending world request.
    static constexpr unsigned RequestCustom = 4;
    static constexpr unsigned RequestCampaign = 8;
    static constexpr unsigned RequestCutscene = 16;
    // The world-load flags beyond the request's kind: the session's start
    // (carriers placed at the island), a restore from a saved game (no
    // script starts), and the pair that asks for an autosave afterwards.
    static constexpr unsigned LoadSessionStart = 1;
    static constexpr unsigned LoadRestore = 2;
    static constexpr unsigned LoadAutoSave = 0x10000;
    static constexpr unsigned LoadStartCamera = 0x20000;
    static constexpr float SecondsPerDay = 86400.0f;

    // The game constants the session reads: hours per day, the starting
    // hour and the time-warp speed factor.
    static constexpr int ConstHoursPerDay = 5680;
    static constexpr int ConstStartHour = 5681;
    static constexpr int ConstTimeWarpFactor = 3246;

    // Without a class: a native session whose events go to the script
    // object set with SetScript.
    CGame();
    // The script's instance of cls: it receives its own events.
    explicit CGame(const qlr::Class* cls);
    ~CGame() override;
    CGame(const CGame&) = delete;
    CGame& operator=(const CGame&) = delete;

    // Players. A player's index is its number; player 0 is "Neutral".
    VHPlayer* AddPlayer(const char* name, uint32_t color0, uint32_t color1, uint32_t color2);
    VHPlayer* CreateNewPlayer(const char* name);
    // The scripts' form: the new player's script object (null without
    // one, or when the list is full).
    qlr::Instance* CreateNewPlayerObject(const char* name);
    // The session's players after the neutral one: one for each network
    // seat on a server or client, else "Me" and "Enemy".
    void CreatePlayers();
    unsigned GetPlayerCount() const { return m_playerCount; }
    VHPlayer* GetPlayer(unsigned index) const { return index < m_playerCount ? m_players[index] : nullptr; }
    VHPlayer* GetFirstPlayer() const { return GetPlayer(0); }
    VHPlayer* FindPlayerByName(const char* name) const;
    // Marks the player of that number controlled; with more than two
    // players the enemy is player 2 for player 1, else player 1.
    void SetControlledPlayer(int number) override;
    VHPlayer* GetControlledPlayer() const { return m_controlledPlayer; }
    VHPlayer* GetEnemyPlayer() const { return m_enemyPlayer; }
    void RemovePlayer(unsigned index);
    void DeleteAllPlayers();
    // The client side of the player list from the server `peer`: a byte
    // with the count, then each player's name. The list never drops below
    // the neutral and the controlled player; a malformed message is dropped
    // whole (false) with one line naming the peer.
    bool ReadPlayers(qlr::PacketSerializeInputAdapter& in, const char* peer);

    // The welcome's player list: the count and each player's name. The
    // names read from one name the first players of the list there is;
    // names past them are dropped.
    void WritePlayerNames(qlr::PacketSerializeOutputAdapter& out) const;
    void ApplyPlayerNames(const std::vector<std::string>& names);
    // The server chose this client's seat a: the client plays player a + 1
    // from then on. Only a seat of a player of the session is taken, and
    // only once; false when the choice is not taken.
    bool OnSelectPlayer(qlr::PacketSerializeInputAdapter& in);
    int GetNetPlayerNumber() const { return m_netPlayerNumber; }
    // A unit action from the network. On the server the sender's player
    // (its seat + 1) acts, whatever the packet names, and only on its own
    // units; on a client (senderPlayer -1) the packet's player acts. The
    // fields of the kind are read whole before anything is done.
    bool OnUnitAction(qlr::PacketSerializeInputAdapter& in, int senderPlayer);
    // Unit actions that named a unit the session does not track, dropped.
    unsigned GetDroppedUnitActions() const { return m_droppedUnitActions; }
    // Unit records' network blocks dropped whole: short, carrying a value
    // that is no number, or from a client for a unit its player does not
    // own.
    unsigned GetDroppedRecordBlocks() const { return m_droppedRecordBlocks; }
    // A unit action to all peers, from the server (SendUnitAction) or a
    // client (SendUnitSwitchRPC): the kind, the unit's owning player (the
    // given player without a unit or without an owner among the session's
    // players) and the unit's entity ID (0 without one). The answer is the
    // call's writer, for the kind's further fields, or null without the
    // host.
    qlr::PacketSerializeOutputAdapter* SendUnitAction(unsigned kind, game::GameEntity* unit, unsigned playerId);
    qlr::PacketSerializeOutputAdapter* SendUnitSwitchRPC(unsigned kind, game::GameEntity* unit,
                                                         unsigned playerId);
    // The camera entity's matrix to all peers: through the server when it
    // is the server's and of the session's world, else through the client;
    // false when nothing was sent.
    bool SendCamera(const qlr::Entity* camera);
    // The match clock to all peers through the session's host; false
    // without one.
    bool SendMatchClock(float value);
    // The players' status summaries: the count (the list is brought to it,
    // never below the neutral player and the controlled one), then four
    // values per player; each read summary is marked changed.
    struct PlayerStatus {
        uint8_t first = 0;
        uint8_t second = 0;
        uint16_t count = 0;
        bool flag = false;
        bool changed = false;
    };
    bool ReadPlayersStatus(qlr::PacketSerializeInputAdapter& in);
    // Sends every player's summary to all clients when one changed since
    // the last send (every changed mark is cleared).
    void SendPlayersStatus();
    PlayerStatus& GetPlayerStatus(unsigned index) { return m_playerStatus[index < MaxPlayers ? index : 0]; }
    // The session's host: a server or a client made by the game's network
    // module; false (mode kept) when it cannot be made.
    bool StartServer();
    bool StartClient();
    // One service pass of the session's host, if there is one.
    void UpdateNetwork(unsigned timeout);

    // Islands in load order; an island's index is its number. The game
    // object does not own them.
    void AddIsland(IslandModel* island);
    void ClearIslands();
    IslandModel* GetIsland(int number) const override;
    int GetNumIslands() const override { return int(m_islands.size()); }
    // By name or template name, ignoring case; -1 or null when none.
    int FindIslandIndex(const char* name) const;
    int FindIslandIndexByTemplate(const char* name) const;
    IslandModel* FindIslandByName(const char* name) const;
    // The enabled island whose centre is nearest (on the map's plane).
    IslandModel* GetNearestEnabledIsland(float x, float y) const;
    // The carrier courses over the session's islands, planned with the
    // strategy world current; and the island nearest to a map point (-1
    // for none).
    CoursePlanner& GetCoursePlanner();
    int FindNearestIsland2D(float x, float y) override;
    // The island whose sea region holds a map point, walking the regions'
    // diagram from the start cell (-1: where the last walk ended); -1 off
    // the diagram or in the start cell's own region.
    int FindNearestIsland2D(int start, const qlr::Vector2& point)
    {
        return m_subsystems.islandRegions.FindNearestIsland2D(start, point);
    }
    // The radio of the controlled player's messages.
    RadioProtocol* GetRadio() override { return &m_radio; }
    // Installs the ambient-occlusion material on the action, menu (not
    // for a cutscene) and bridge worlds. Without a cutscene the world
    // manager keeps the name and the flag.
    void ApplySSAOMaterial(const char* name, bool cutscene, int highFlag) override;
    void ReapplyCutsceneSSAO() override;
    // The material name it installs: the stored one for an empty name;
    // a cutscene's name gets "_high" or "_medium" by the stored flag.
    static std::string ChooseSSAOMaterial(const char* name, bool cutscene, const std::string& stored, bool high);

    // The scripts' carrier orders (SessionCarrierOrders, the session's part).
    bool SendCarrierToPosition(VHPlayer* player, const qlr::Vector3& position, float heading);
    bool SendCarrierToIsland(VHPlayer* player, int island);
    // The island's index in the session's list; -1 for none.
    int GetIslandIndex(const IslandModel* island) const;

    // The island importance table the strategic evaluation fills, and the
    // scripts' reads of it (indices outside the table answer 0, -1 where
    // an island is sought).
    IslandImportanceTable& GetIslandImportanceTable() { return *m_islandImportance; }
    int GetIslandImportance(int island) const;
    int GetIslandImportanceEx(int island, float& a, float& b) const;
    int GetBestIslandType(int island) const;
    int GetIslandCapImportance(int island, VHPlayer* player) const;
    int GetBestStockpile(VHPlayer* player) const;
    int GetMostImportantIslandToChange(VHPlayer* player) const;
    // The island path graph: hop distances over the island links, made
    // with the strategic map (null until then) and freed with the
    // session's islands.
    void InitIslandMaps();
    void ReleaseIslandMaps();
    const IslandHopMatrix* GetIslandPathGraph() const { return m_islandPathGraph.get(); }
    // -1 without the graph or for a name no island has (without case).
    int GetMinPathBetweenIslands(const char* a, const char* b) const;
    // The island the session is at; the map conversions take its position
    // as their origin.
    void SetCurrentIsland(IslandModel* island);
    IslandModel* GetCurrentIsland() const override { return m_currentIsland; }
    // The current island's entity, as the scripts get it; null without one.
    qlr::Instance* GetCurrentIslandObject() const;
    qlr::Vector3 Action2Strategy(const qlr::Vector3& position) const;
    qlr::Vector3 Strategy2Action(const qlr::Vector3& position) const;

    // World requests: one at a time; a second while one is pending is
    // ignored.
    void RequestWorld(const char* file, bool campaign) override;
    void LoadCutScene(const char* file);
    // A custom world (kind 4), whether or not a campaign runs.
    void LoadCustomWorld(const char* file) override;
    // The world of the island whose template name this is (without case):
    // its own world when it has a custom world, else the empty world. A
    // name no island has is logged and requests nothing.
    void LoadIslandWorld(const char* templateName);
    static constexpr const char* EmptyWorldFile = "worlds/EmptyWorld.ent";
    bool HasWorldRequest() override { return m_requestFlags != 0; }
    void ClearWorldRequest();
    unsigned GetRequestFlags() const { return m_requestFlags; }
    const std::string& GetRequestedWorld() const { return m_requestedWorld; }

    // Autosave: due at the frame counter, two frames later when urgent or
    // while the counter is below 5.
    void RequestAutoSave(const char* name, bool urgent);
    void ClearAutoSave();

    // ---- Saves (SessionSaves, the session's part). The running game
    // written under the save record into "$saves:<name>.save", and read
    // back; a refused load leaves the session's message and changes nothing.
    bool Save(SaveInfo& record) override;
    const char* GetSaveIslandName() const override;
    bool IsCharacterControl() const override { return (m_controlMode & 1) != 0; }
    bool CanSaveMain() const override;
    // The game object's own content.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;
    // The island the strategic map has selected; null for none.
    void SetSelectedIsland(IslandModel* island) { m_selectedIsland = island; }
    IslandModel* GetSelectedIsland() const { return m_selectedIsland; }
    // The automatic exit's check: saves "run_check", has the game manager
    // load it, and tells whether the loaded game holds what was saved.
    void RunSaveCheck() override;
    bool StepSaveCheck() override;
    // The saved content of the game object in one line, for that check.
    std::string DescribeSavedContent() const;
    unsigned GetAutoSaveDelay() const { return m_autoSaveDelay; }
    const std::string& GetAutoSaveName() const { return m_autoSaveName; }
    bool IsAutoSaveUrgent() const { return m_autoSaveUrgent; }
    void CountFrame() { ++m_frameCounter; }
    unsigned GetFrameCounter() const { return m_frameCounter; }

    // The day clock, in seconds within [0, 86400).
    void SetDayTime(float fraction);
    float GetDayTime() const { return m_dayTime; }
    float GetHoursPerDay() const { return m_hoursPerDay; }
    void GetDayTimeParts(float seconds, bool roundUp, int& days, int& hours, int& minutes) const;
    float GetCampaignTime() const { return m_campaignClock[1]; }
    float GetMissionTime() const override { return m_missionTime; }
    float GetGameTime() const { return m_gameTime; }
    // The clocks' step of a session frame over t seconds of world time:
    // the day clock by t x day speed x game speed, the mission and game
    // time by t, and the time scale towards its target.
    void AdvanceClocks(float t, float daySpeed, float gameSpeed);
    float GetLastDayStep() const { return m_campaignClock[2]; }

    // The campaign time split into days, hours and minutes (rounded to the
    // nearest minute), and as days with the day's part.
    void GetCampaignTimeParts(int& days, int& hours, int& minutes) const;
    float GetCampaignDays() const;
    // The message log: an entry of that type stamped with the campaign
    // time, its index answered (the statistics screen lists it while it is
    // shown).
    int AddLogEntry(const char* text, const std::vector<std::string>& args, int type);
    const SessionMessageLog& GetMessageLog() const { return m_subsystems.messageLog; }
    // Steps through a cycle of the given length.
    void SetCycleLength(unsigned length) { m_cycleLength = length; }
    void AdvanceCycle();
    unsigned GetCycleIndex() const { return m_cycleIndex; }
    // The new game's start, run by the world activation while a new game is
    // pending: the campaign's "OnNewGame", an urgent autosave in the
    // classic campaign, and the clocks back at 0.
    void BeginNewGame();

    // The message the main menu shows: caption (a localisation key) and
    // text; an empty one clears its string.
    void SetMessage(const char* caption, const char* text);
    const char* GetMessageCaption() const override { return m_messageCaption.c_str(); }
    const char* GetMessageText() const override { return m_messageText.c_str(); }
    // A failed load's message: kind 0 a system error, 1 a load error.
    void ReportLoadFailure(int kind, const char* text);

    // The time-warp controller (not owned; null without one), the game
    // speed it gives, and its start or stop: false without a controller.
    void SetTimeWarpController(TimeWarpController* controller) { m_timeWarp = controller; }
    TimeWarpController* GetTimeWarpController() const override { return m_timeWarp; }
    float GetGameSpeed() const;
    bool IsTimeWarp() const;
    bool TimeWarp(bool start, bool timed);

    // The time scale the engine runs at, moved smoothly towards the target.
    void SetTargetTimeScale(float scale) { m_targetTimeScale = scale; }
    float GetTargetTimeScale() const { return m_targetTimeScale; }
    float GetTimeScale() const { return m_timeScale; }

    // Game over: the countdown in hundredths of a second, the credits
    // screen's name, and whether credits follow.
    void OnGameOver(float countdown, const char* name, bool credits);
    // The game over by its state: 1 counting down to the main menu (2);
    // 3 counting down to the credits (4), which run until a key is pressed
    // (5) and let go, or until they end (6: back to the main menu); 7 the
    // preview edition's quit screens.
    void UpdateGameOver(float t);
    bool CreditsMayAdvance(int shownCompletion) const;
    void SetGameOverState(int state) { m_gameOverState = state; }
    void ClearGameOver() { m_gameOverState = 0; }
    int GetGameOverState() const { return m_gameOverState; }
    bool IsGameOver() const { return m_gameOverState != 0; }
    bool IsGameOverWin() const { return m_gameOverState == 1 || m_gameOverState == 3; }
    float GetGameOverCountdown() const { return m_gameOverCountdown; }
    // Opens the main menu unless it is open already.
    bool ShowMainMenu();

    // The game script's own object, which receives the game's events.
    void SetScript(qlr::Instance* script) { m_script = script; }
    qlr::Instance* GetScript() const override { return m_script; }
    // "OnGameEvent" on the campaign, then on the game script.
    void OnGameEvent(const char* name) override;
    void OnBuildFail(qlr::Instance* building);
    // A unit's or a carrier unit's event for the campaign; none while the
    // world is being destroyed.
    void OnUnitEvent(qlr::Instance* entity, const char* name);
    virtual void OnCarrierUnitEvent(qlr::Instance* unit, const char* name);

    // The tactics objects of the AI scripts, one for each AI player (the
    // side as the AI knows it, VHPlayer::GetAI); a later one for the same
    // AI player takes the earlier one's place. None without an AI player,
    // nor for an object no script context made. One the scripts delete is
    // registered no more.
    void AddTactic(const Player* aiPlayer, qlr::Instance* tactics);
    // The script native: the tactics object names the side it plays for by
    // its "GetPlayer" (a VHPlayer), whose AI player it is registered under;
    // a tactics manager names it by the AI side it works for (the side's
    // GetAIPlayer). A tactics object that names none, or a side without an
    // AI player, is not registered.
    void AddTacticByScript(qlr::Instance* tactics);
    // The tactics object of a player (a VHPlayer object), found by its AI
    // player; null when none is registered.
    qlr::Instance* GetTactic(const qlr::Instance* player) const;
    // A command centre goes to every tactics object.
    void SetCommandCenter(game::GameEntity* entity);
    // A carrier goes to its player's tactics object.
    void AssignUnit(game::GameEntity* unit);
    // Only for a carrier without health, outside the world's destruction:
    // its player's tactics, then the campaign.
    void OnCarrierDestroyed(game::GameEntity* carrier);
    // The tactics object's answer; -1 when the player has none.
    int BeginAssault(qlr::Instance* player, qlr::Instance* target);
    bool IsDestroyingWorld() const { return m_destroyingWorld; }
    void SetDestroyingWorld(bool destroying) { m_destroyingWorld = destroying; }
    // The game's action is running: from the action world's activation until
    // the world is destroyed.
    bool IsGameActionActive() const { return m_subsystems.worlds.IsGameActionActive(); }
    // The AI's world, as the navigation's schedulers ask it: the action.
    bool HasAIWorld() const override { return IsGameActionActive(); }

    // The units that announced themselves while the mission runs, in the
    // order they came; at most 512.
    static constexpr unsigned MaxTracked = 512;
    // Before a world makes an entity file's entities, within one loading
    // batch of the resource manager: every source goes to the preparation
    // of the first kind its definition inherits (in the order of
    // EntitySourcePreparation::Kinds); a source of none is passed over.
    // Answers the number of sources prepared.
    static unsigned PrepareEntitySources(const qlr::EntityData& data);
    bool CanSpawn() const { return m_trackedEntities.size() < MaxTracked; }
    // An entity's announcement from its initialisation; false (logged once
    // a world) when the list is full. A "CommandCenter" becomes the
    // command centre, a "SlotBuilding" of slot kind 1 the main slot
    // building.
    bool TrackEntity(game::GameEntity* entity);
    // Removal with the entity; the cursor and command centre slots forget
    // it.
    void UntrackEntity(game::GameEntity* entity);
    // Empties the list with the world.
    void ClearTracked();

    // A unit of the template for the player, set up, placed and (unless
    // its owner keeps it back) activated; it tracks itself. Null while 512
    // are tracked, while the world is being destroyed, or for a template
    // or class that does not exist. With useMatrix it stands exactly at
    // the matrix; otherwise at its position and heading.
    // Without an owner record the unit makes its default one; a given
    // record adopts the unit and is bound to the player. The unit is
    // activated unless its owner is a dummy or keeps it back.
    static constexpr unsigned SpawnActiveWorld = 64;
    // An ID above every ID of the world's entities.
    static qlr::uint FreeEntityId(qlr::BaseWorld& world);
    game::GameEntity* SpawnEntity(int playerNumber, game::EntityBasic* owner, const qlr::Matrix43& matrix,
                                  int templateId, bool useMatrix, uint8_t netFlag, unsigned flags,
                                  unsigned traitFlags);

    // A client's request that the server spawn a unit: the player, the
    // owner's slot among the player's assemblies (NoAssembly for none),
    // the placement, the template, whether to stand exactly at the matrix,
    // and the creation flags.
    static constexpr unsigned RpcSpawn = 8;
    static constexpr uint8_t NoAssembly = 255;
    struct SpawnRequest {
        uint8_t player = 0;
        uint8_t assembly = NoAssembly;
        qlr::Vector3 rows[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
        qlr::Vector3 position{0.0f, 0.0f, 0.0f};
        uint32_t templateId = 0;
        bool useMatrix = false;
        uint32_t flags = 0;
    };
    // Sent through the client's host; nothing without one.
    void SendSpawnRequest(const SpawnRequest& request);
    static void WriteSpawnRequest(qlr::PacketSerializeOutputAdapter& writer, const SpawnRequest& request);
    // The server's side: reads the request and spawns the unit. A request
    // that cannot be read whole, or names no player of the session,
    // spawns nothing.
    // With a sender's player (its seat + 1) that player is the one served,
    // whatever the request names; its assembly slot must hold a record.
    game::GameEntity* OnSpawnRequest(qlr::PacketSerializeInputAdapter& reader, int senderPlayer = -1);
    // The session's network host: a server's or a client's, null without
    // a network session.
    qlr::NetHost* GetNetHost() const override { return IsServer() ? m_netHost : nullptr; }
    qlr::NetHost* GetNetClient() const { return IsClient() ? m_netHost : nullptr; }

    // The strategic-map markers, by side: the controlled player's, other
    // players', and those of no player. At most 384 of each side's first
    // two; a marker refused for lack of room is logged once.
    // A marker's side is the player of the entity it shows, else the
    // given player. An interactive entity shown by a marker whose state
    // lacks bit 0x1000 gets an AI object, kept in the session's AI list.
    static constexpr unsigned MaxMarkers = 384;
    static constexpr uint32_t MarkerKeepsAIOut = 0x1000;
    bool RegisterEntity(game::GameEntity* marker, VHPlayer* player);
    // Takes the marker out of its side's list; the shown entity's AI goes
    // too unless keepAI; resetState runs the marker's state step with 0.
    void RemoveEntityFromLists(game::GameEntity* marker, bool resetState, bool keepAI);
    bool ReregisterEntity(game::GameEntity* marker, VHPlayer* player);
    // Unregisters the marker (with its entity's AI) and deletes it; null
    // does nothing.
    void DeleteEntity(game::GameEntity* marker);
    // Tears down and deletes the entity's AI object when the session
    // lists it.
    void RemoveEntityAI(game::InteractiveEntity* entity);
    const std::vector<game::EntityAI*>& GetEntityAIs() const { return m_entityAIs; }
    void SetPointedUnit(game::GameEntity* unit) { m_pointedUnit = unit; }
    game::GameEntity* GetPointedUnit() const { return m_pointedUnit; }
    unsigned GetOwnMarkerCount() const { return m_ownCount; }
    unsigned GetOtherMarkerCount() const { return m_otherCount; }
    size_t GetNeutralMarkerCount() const { return m_neutralEntities.size(); }
    game::GameEntity* GetPointedMarker() const { return m_pointedMarker; }
    void ClearMarkers();
    const std::vector<game::GameEntity*>& GetSpawnedEntities() const { return m_trackedEntities; }
    // The last tracked slot building whose template makes it the island's
    // main one (slot kind 1).
    game::GameEntity* GetMainSlotBuilding() const { return m_mainSlotBuilding; }
    // The nearest tracked entity of player (any player when null) to point
    // that is not destroyed (health above 0) and is neither exclude; without
    // exclude2 it must also not be disabled. Ties keep the first found.
    game::GameEntity* FindNearestTracked(const qlr::Instance* player, const qlr::Vector3& point,
                                         const game::GameEntity* exclude1, const game::GameEntity* exclude2) const;

    // The first tracked building that reports point inside it (asked with
    // flag); null when none.
    game::GameEntity* FindTrackedAt(const qlr::Vector3& point, int flag) const;
    // What the controlled player's current unit aims at along aimDirection:
    // the tracked entity nearest the aim line within a 10 degree cone and
    // three times the weapon's range, weighed against the player's locked
    // target (a hostile one is kept over a friendly candidate; a hostile
    // candidate replaces a hostile lock only when both are valid targets).
    // Null without a controlled player or current unit.
    game::GameEntity* PickAimTarget(const qlr::Vector3& aimDirection) const;
    // Hands every tracked entity that is not destroyed to the player.
    void ReassignTrackedEntities(VHPlayer* player);
    bool IsReassigning() const { return m_reassigning; }

    bool IsControlModeFull() const { return m_controlMode == ControlModeFull; }
    int GetControlMode() const { return m_controlMode; }
    unsigned NextUniqueId() { return ++m_nextUniqueId; }

    // The session's worlds (one reference each) and their file names.
    qlr::BaseWorld* GetStrategyWorld() const { return m_strategyWorld; }
    qlr::BaseWorld* GetMenuWorld() const override { return m_menuWorld; }
    qlr::BaseWorld* GetActionWorld() const { return m_actionWorld; }
    qlr::BaseWorld* GetBridgeWorld() const override { return m_bridgeWorld; }
    const std::string& GetMenuWorldFile() const { return m_menuWorldFile; }
    const std::string& GetStrategyWorldFile() const { return m_strategyWorldFile; }
    const std::string& GetBridgeWorldFile() const { return m_bridgeWorldFile; }

    // The network mode: 0 none, 2 or 4 server, 3 client.
    void SetNetMode(int mode) { m_netMode = mode; }
    bool IsClient() const override { return m_netMode == 3; }
    bool IsServer() const override { return m_netMode == 2 || m_netMode == 4; }

    // ---- The session's start (the game manager's steps).
    // The menu world with its cutscene, background and music; false when
    // one exists already or it cannot load.
    bool LoadMenuWorld() override;
    void UnloadMenuWorld() override;
    bool HasMenuWorld() override { return m_menuWorld != nullptr; }
    void EnterMainMenu() override;
    void LeaveMainMenu() override;
    bool IsMainMenuShown() override { return m_mainMenuShown; }
    void OpenInGameMenu();
    void CloseInGameMenu() override;
    bool HideMainMenu();
    void MarkNewGamePending() override { m_newGamePending = true; }
    // The strategy world with its islands, and the players.
    bool StartNewGame() override;
    bool InitStrategic() override;
    bool EnterCampaign(const char* world, bool menuStart) override;
    bool ActivateCampaign(const char* world, bool menuStart) override;
    bool ActivateStrategic() override;
    // The pending request becomes the current island's action world.
    bool ProcessWorldRequest() override;
    bool LoadGame(const char* name) override;
    bool HostGame(const char* world) override;
    bool JoinGame() override;
    void StopNetwork() override;
    bool ResetSession() override;
    void WithdrawServices() override;
    bool IsLoadingGame() const override { return m_loadingGame; }
    bool IsNewGameStarted() const { return m_newGameStarted; }
    int GetInstantMissionIsland() const { return m_instantMissionIsland; }
    const std::string& GetInstantMissionWorld() const { return m_instantMissionWorld; }
    const std::string& GetLastWorld() const { return m_lastWorld; }

    // ---- The action world (ActionWorldLoader, the session's part): its
    // end, and whether an activation runs.
    void DestroyWorld() override;
    bool ClearSessionState() override;
    bool IsActivating() const override { return m_subsystems.worlds.IsActivating(); }
    int GetGameState() const { return m_gameState; }
    bool IsMapShown() const override { return m_mapShown; }
    // The map or the action view shown (the view switch's last step).
    void SetMapShown(bool shown)
    {
        m_mapShown = shown;
        m_actionShown = !shown;
    }
    Hud* GetHud() const { return m_hud.get(); }
    GameView* GetGameView() const { return m_gameView.get(); }
    StrategicView* GetStrategicView() const { return m_strategicView.get(); }
    // The heads-up display and the strategic interface as they show on the
    // UI manager's screens: null while there is no UI manager, so that
    // without one they show nothing and answer nothing.
    Hud* GetScreenHud() const;
    StrategicView* GetScreenInterface() const;
    CutscenePlayer* GetCutscenePlayer() const { return m_cutscenes.get(); }
    bool IsActionShown() const { return m_actionShown; }

    // ---- The running frame.
    // The action world's frame: islands, players, the client clock, the
    // world's play, the day clock, mission and game time, the time scale,
    // the time warp and the debug manager's step.
    void Update(double engineSliceSeconds, double engineTime);
    // Once the strategy changed (and unless the main menu is shown) the
    // island importance is refilled; then each island enabled in the game
    // advances its day by the last day-time step.
    void UpdateIslands();
    // The heads-up telemetry of the islands in the game (all on the map,
    // in the action view those within the current unit's telemetry range
    // times m_telemetryRangeFactor), then the UI manager's and the time
    // warp display's frame, by t seconds.
    void UpdateTelemetry(float t);
    // The carrier's control room: its world, loaded from the bridge world
    // file as the strategic view is made (listener scene 1, background
    // kept), named "Bridge" and shown by the game view's "Bridge" target.
    bool LoadBridgeWorld();
    // The bridge shown or hidden (the view switches of the map), with the
    // game view's "Bridge" target.
    void ShowBridge();
    void HideBridge();
    // The "Map" target and the four bridge images shown or hidden; the
    // bridge view entered (the overlay and the bridge, the HUD frame's
    // panels off); the bridge noise's alpha.
    void ShowViewOverlay(bool show);
    void EnterBridgeView();
    void SetNoiseAlpha(unsigned alpha);
    // The bridge noise's alpha over the map.
    static constexpr unsigned MapNoiseAlpha = 240;
    // The game view's interlace line scrolled by time x the game speed
    // (the map's frame); a loading step scrolls it by step x 0.01 while
    // the session holds its island maps and shows the map.
    void UpdateInterlaceLine(float time);
    void AdvanceLoadingStep(float step) override;
    // The action, strategy and bridge worlds draw unless the loading
    // screen is ready or a cutscene plays; the world the cutscene plays in
    // keeps drawing (its view shows it).
    void UpdateWorldRendering() override;
    // The owner's marker on the strategic map, shown again, or made in the
    // strategy world from the ExquisiteDef row `definition` (-1: the
    // owner's) for the variant of the owner's entity, of the owner record's
    // kind, and bound to the owner. Null for the definition -1, or without
    // a strategy world to make it in.
    game::GameEntity* CreateUnitMarker(game::MarkerOwner* owner, int definition);

    // ---- The strategic view: the switch between the map and the action
    // view, the map's frame, its markers and the cursor over it.
    // True at once when that view is shown, else the switch's answer.
    bool ShowMap();
    bool ShowAction();
    // The controlled player has a carrier, or the UI shows the pointer.
    bool CanSwitchView() const;
    // Refused while the session cannot switch, an overlay screen is up,
    // the main menu is open, a cutscene plays or the time warp runs; else
    // the strategic display changes view (at once when it has no
    // animation) and an open menu closes.
    bool SwitchView() override;
    bool FinishSwitchToAction(bool selectCurrent) override;
    void FinishSwitchToMap() override;
    void EnterMapView();
    void LeaveMapView(bool keepTimeWarp);
    void EnterActionView();
    void LeaveActionView();
    // Once a frame from the running frame, and forced by the switches.
    // Nothing before the strategic map's island maps exist. The debug
    // manager is not stepped here (the session frame steps it).
    void UpdateStrategic(bool force);
    // The markers' frame and the choice of the marker under the cursor.
    void UpdateMarkers(bool force);
    // The cursor's map point and the island hovered: the nearest island
    // enabled on the map whose centre lies within its area size x zoom
    // level 16 x 0.5 of the cursor.
    void UpdateHover();
    // The old marker loses the pointed flag; a new one gets it unless it
    // marks the hovered island. The pointed unit is the marker only when
    // its entity belongs to a player other than the local one.
    void SetPointedMarker(game::GameEntity* marker);
    bool IsMarkerRefreshWanted() const { return m_markerRefresh; }
    bool IsMapEntityPointed() const { return m_mapEntityPointed; }
    IslandModel* GetHoveredIsland() const { return m_hoveredIsland; }
    const qlr::Vector3& GetCursorPos() const { return m_cursorPos; }
    // The map's press and click (the game view's "Map" target).
    bool HandleMapPress(bool press) override;
    void HandleMapClick() override;
    // A set press mark is cleared and the click handled.
    void ConsumeMapPress();
    // A new island selected (not none) opens the island information.
    void SelectIsland(IslandModel* island);
    // An island entity of the strategy world joins the island list with
    // its index.
    void RegisterIsland(IslandModel* island);
    // The marker an interactive entity shows on the map: made from the
    // ExquisiteDef row `definition` and following the entity when it has
    // none (none for the definition -1 or an entity with trait bit 2), and
    // registered with the entity's player.
    void SyncUnitMarker(game::GameEntity* entity, int definition);
    // What the AI asks: the controlled player's current unit, and every
    // player's carrier that lies at the current island.
    qlr::Entity* GetControlledUnit() const override { return GetCurrentUnit(); }
    void CollectCarriersAtCurrentIsland(std::vector<qlr::Entity*>& out) const override;

    // ---- The pointer and the map click.
    // The pointer index while no menu, screen or dialog decides (18 none).
    int GetPointerShape() override;
    // The map shown and the pointer over its target (or the menus' pointer
    // shape 18).
    bool IsCursorOverMap() const;
    // The pointed marker shows a selectable unit of the local player that
    // is not its current unit, outside character control.
    bool IsPointedUnitOwn() const;
    // Selects the pointed own unit, selects the hovered island, or gives
    // the current unit its order to the cursor's map point.
    void OnMapClick();
    // The current cutscene's resize step; the command bar and live feed
    // laid out again over an action world not in edit mode.
    void OnResize(unsigned width, unsigned height) override;
    bool IsBridgeShown() const { return m_bridgeShown; }
    // The bridge world's frame, run by the session's frame while the bridge
    // is shown or a cutscene plays in it: while the bridge is shown its
    // current camera stands where camera template 2569 puts it (position
    // X, Y, Z, vertical field of view Lens), then the world plays.
    static constexpr int BridgeCameraTemplate = 2569;
    void UpdateBridgeWorld(double engineSliceSeconds, double engineTime);
    // The bridge's film-grain level: the controlled unit's distance from
    // its side's carrier x 0.01 over the carrier's control range, within
    // 0..1; -1 without the player, its carrier or the unit.
    float GetBridgeNoiseLevel() const;
    qlr::Material* GetBridgeNoiseMaterial() const { return m_bridgeNoiseMaterial; }
    // The weight of the film grain's flicker.
    float m_bridgeNoiseWeight = 1.0f;
    // The session's message widget (not owned; null without one): each
    // frame it is shown unless a cutscene plays, the strategic display is
    // changing views or the main menu is shown.
    void SetMessageWidget(qlr::Widget* widget) { m_messageWidget = widget; }
    qlr::Widget* GetMessageWidget() const { return m_messageWidget; }
    // Entities that switch their lights with the dark sky add and remove
    // themselves; each frame that the sky's state changes tells them and
    // every tracked entity.
    void AddLightEntity(game::GameEntity* entity);
    void RemoveLightEntity(game::GameEntity* entity);
    bool IsDarkSky() const { return m_darkSky; }
    // The sound environment at the action world's listener: the innermost
    // of the environment manager's volumes holding it, else the world's
    // default; set on the sound system when it changes.
    unsigned FindListenerEnvironment() const;
    void UpdateSoundEnvironment();
    float GetClientTime() const { return m_clientTime; }
    // The session frame's own time (UpdateFrame), in milliseconds: the
    // slowest and the mean over the frames that ran.
    double GetSlowestFrameMs() const override { return m_slowestFrameMs; }
    double GetMeanFrameMs() const override { return m_frames ? m_frameMsTotal / m_frames : 0.0; }
    void LogPlayers() const override;
    bool HasActionWorld() override { return m_actionWorld != nullptr; }
    void MakeActionWorldCurrent() override;
    bool IsWorldActive() override { return m_worldActive; }
    void UpdateFrame(double engineSliceSeconds, double engineTime) override;
    double GetTimeSlice() override { return m_timeSlice; }
    double GetWorldTimeSlice() override;
    // The file of the last action world that ran (empty before the first).
    const char* GetActionWorldName() const override { return m_lastWorld.c_str(); }
    unsigned GetFrameCount() const override { return m_frames; }
    void FadeIn(float duration) override;
    bool IsCutsceneRunning() override;
    CustomObjectSet* GetWorldCustomObjects() override { return m_actionWorld ? &m_worldObjects : nullptr; }

    // The debug manager's host.
    bool HasNetHost() override { return m_netHost != nullptr; }
    bool AllowsDebugCommands() override;
    int DumpIslandCount() override { return GetNumIslands(); }
    const char* DumpIslandTemplateName(int number) override;
    unsigned DumpIslandDiscoveries(int number) override;
    int GetControlledPlayerId() override;
    bool GetSetPos(float out[3]) override;
    void ClearSetPos() override;
    void MoveCurrentCamera(const float pos[3]) override;
    qlr::Entity* GetCurrentCamera() const { return m_currentCamera; }
    // The strategic map's camera (null before the strategic view).
    game::StrategyCamera* GetStrategyCamera() const { return m_subsystems.cameras.GetStrategyCamera(); }

    // ---- The script natives of "CGame" (each linked under its script
    // name by LinkNatives).
    static void LinkNatives(qlr::ScriptModule* module);
    // The scripts' forms: an index past the players is a script error and
    // changes nothing; a world name that leaves the data root's worlds
    // ("..", an absolute path, a drive) is refused.
    void SetControlledPlayerByScript(int index);
    void LoadCustomWorldByScript(const char* file);
    int ForceStandaloneIslandByScript(const char* world);
    bool EnableSaves(bool enable) { return m_savesEnabled = enable; }
    bool EnableEquipScreen(bool enable) { return m_equipScreenEnabled = enable; }
    bool EnableRepairScreen(bool enable) { return m_repairScreenEnabled = enable; }
    bool IsRepairScreenEnabled() const { return m_repairScreenEnabled; }
    bool EnableStatsScreen(bool enable) { return m_statsScreenEnabled = enable; }
    bool EnableIslandPropertiesTab(bool enable) { return m_islandPropertiesTabEnabled = enable; }
    void SwitchToActionView() { m_pendingSwitchToAction = true; }
    bool IsSwitchToActionPending() const { return m_pendingSwitchToAction; }
    // The day's fraction (0.5 at noon).
    float GetDayFraction() const { return m_dayTime / SecondsPerDay; }
    // Starts or stops the time warp at once.
    bool StartTimeWarp(bool start) { return TimeWarp(start, false); }
    void SetControlModeFull() { m_controlMode = ControlModeFull; }
    void SetControlModeCharacter() { m_controlMode = 257; }
    void SetControlModeRizir() { m_controlMode = 450; }
    void SetControlModeRoridu() { m_controlMode = 452; }
    void SetMenuWorldFile(const char* file) { m_menuWorldFile = file ? file : ""; }
    void SetStrategyWorldFile(const char* file) { m_strategyWorldFile = file ? file : ""; }
    void SetBridgeWorldFile(const char* file) { m_bridgeWorldFile = file ? file : ""; }
    bool CanExecuteThread() const { return m_worldActive; }
    int GetNumEnabledIslands() const;
    // The island whose world is the given world's name up to its first "_"
    // (with ".ent"); -1 when none. Kept as the instant mission's island.
    int ForceStandaloneIsland(const char* world);
    void FadeOut(float duration);
    bool PlayMusic(const char* name, float fade, float time, bool loop);
    bool StopMusic(float fade);
    bool IsAnyMusicPlaying() const;
    // An autosave under the name, only in the engine's run-time mode.
    void AutoSave(const char* name);
    // A message: its text with up to four arguments (up to the first empty
    // one), entered in the message log under its category unless that is
    // -1, and shown on the map's console when its flags hold any of 1, 2,
    // 4, 8.
    void AddMessage(const char* text, int category, int flags, const char* s1, const char* s2, const char* s3,
                    const char* s4);
    // The hint window's hint for its display time (-1 until hidden), at the
    // layout's width without a picture or arguments (the flag is not used);
    // logged as a hint (category 8). The hint's number, 0 without a hint
    // window.
    int ShowHint(const char* text, float duration, int flag);
    // The same with a picture ("" none), a text width (negative: the
    // layout's) and up to four arguments (up to the first empty one).
    int ShowHintEx(const char* text, const char* image, float duration, float width, const char* a1,
                   const char* a2, const char* a3, const char* a4);
    // The balloon tip's text with up to four arguments, only while the map
    // is shown and the strategic camera's target allows one; false when it
    // was not taken.
    bool SetBalloonTipText(const char* text, const char* a1, const char* a2, const char* a3, const char* a4);
    // The UI manager's dialog player plays the dialog as kind 2; the
    // dialog's current item while it plays, else 0.
    static constexpr int ScriptDialogKind = 2;
    int PlayDialog(const char* name, const char* text, int value);
    // The controlled player's script object; null without one.
    qlr::Instance* GetControlledPlayerObject() const;
    // The data templates' answers about an item: its title, its price (its
    // production value) and the weapon power of a weapon item (category 2:
    // its projectile's impact damage times its rate of fire, 0.15 for a
    // dummy weapon data, 0 for a dummy projectile or impact damage); -1 for
    // a dummy item or, for the power, another category. A spawn layer's
    // name; "DOES NOT EXIST" (logged) for an id not above 0 or one that
    // names no layer. The names go to the scripts' out strings.
    static constexpr int WeaponItemCategory = 2;
    void ArticleName(int item, qlr::IVariable* name);
    float ArticlePrice(int item) const;
    float GetWeaponPower(int item) const;
    void SpawnLayerName(int id, qlr::IVariable* name);
    static const char* FindArticleName(int item);
    static const char* FindSpawnLayerName(int id);
    // The multiplayer lobby's lists, kept by the framework.
    void AddMPMode(const char* name);
    void AddMPArena(const char* name, const char* world);
    // The named sound on the entity's sound source, or the game object's
    // without an entity, once and as ambience (0x50000): PlaySound in sound
    // scene 4, PlayGameSound in scene 3. Nothing without a sound system.
    static constexpr unsigned ScriptSoundFlags = 0x50000;
    void PlaySound(qlr::Instance* entity, const char* sound);
    void PlayGameSound(qlr::Instance* entity, const char* sound);
    qlr::XSoundSource& GetSoundSource() { return *m_soundSource; }
    // The scripts' free "PlaySoundEx": the named sound in the sound scene
    // given, on the entity's sound source, or with no source and as a
    // sound without a position (flag 0x40000) without an entity; from the
    // sound set when one is given (by its identifier there), else by
    // shader name. Nothing without a sound system.
    static constexpr unsigned SoundWithoutEntityFlag = 0x40000;
    static void PlaySoundEx(int scene, qlr::Instance* entity, qlr::XSoundset* set, const char* sound, int flags,
                            float volume);
    // The sound system's set of that name with a reference for the caller;
    // null, logged, without one.
    static qlr::XSoundset* LoadSoundSet(const char* name);
    // Island links by the islands' names (without case) or numbers; a link
    // needs two different islands. ClearIslandLinks removes every link.
    // With a strategy world, each linked pair of islands has one line
    // entity there ("StrategyLink", made hidden); the strategic map shows the
    // lines while islands can be selected at its zoom and hides them when
    // zoomed out. ClearIslandLinks deletes the lines too.
    void CreateIslandLink(const char* a, const char* b);
    bool CreateIslandLinkByIndex(int a, int b);
    void ClearIslandLinks();
    const std::vector<game::StrategyLink*>& GetIslandLinks() const { return m_islandLinks; }
    // Whether the carrier may sail between two map points: -1 when either
    // lies near no island, -2 when they lie near different islands, -3 when
    // the navigation has no path between their action positions, -4 when
    // the carrier cannot reach the target, 1 when it can go.
    int CheckCarrierPosition(const qlr::Vector3& from, const qlr::Vector3& to);
    // The damage multipliers of the enemy's and the player's units (game
    // constants 4371 and 4370).
    float GetEnemyDamageMultiplier() const;
    float GetPlayerDamageMultiplier() const;
    int GetSpawnLayer() const override { return m_spawnLayer; }
    void SetSpawnLayer(int layer) { m_spawnLayer = layer; }
    // The designer's menu entries: the campaign menu's identifier (-1 while
    // none exists) and the counter of designer menus and cheats, whose
    // identifiers follow 280.
    int CreateCampaignMenu();
    void RemoveCampaignMenu() { m_campaignMenuId = -1; }
    int AddDesignerMenu(qlr::IVariable, qlr::IVariable) { return NextDesignerId(); }
    int AddDesignerCheat(qlr::IVariable, qlr::IVariable) { return NextDesignerId(); }
    bool IsDesignerCheat(qlr::IVariable) const { return false; }
    int GetCampaignMenuId() const { return m_campaignMenuId; }
    int GetDesignerCounter() const { return m_designerCounter; }
    void SetMenuWeather(float weather) { m_menuWeather = weather; }
    float GetMenuWeather() const { return m_menuWeather; }
    bool CheckIndoorState() const { return m_indoor; }
    void SetIndoorState(bool on) override { m_indoor = on; }
    // The action world, and the calls the entities deferred, run after
    // each frame's play.
    qlr::BaseWorld* GetGameWorld() const override { return m_actionWorld; }
    qlr::CallQueue* GetDeferredCalls() override { return &m_deferredCalls; }
    DialogPlayer* GetDialogPlayer() const override;
    // Steering by hand: a controlled player with a carrier, in the action
    // view, the command bar closed.
    bool HasDirectControl() const;
    bool JoypadPreferred() const;
    // The strategic camera centred on an entity (nothing without one) or a
    // point, and its zoom level chosen.
    void CenterMapTo(qlr::Entity* entity);
    void CenterMap(const qlr::Vector3& point);
    int ChooseZoomLevel(int level);
    bool IsZoomChosen() const { return m_zoomChosen; }
    void ShowPoI(bool show);
    bool HintIsVisible(int id) const;
    void HideHint();
    void ShowBlackScreen(int kind);
    void ForceScoreBoard(bool on);
    bool IsMusicPlaying(const char* name) const;
    // The cutscene questions: a play id (0 never plays) of the current or a
    // playing cutscene; the current one in the bridge world (any id for
    // -1); a current one that has not finished.
    bool IsCutscenePlaying(int id) const;
    bool IsCarrierCutscenePlaying(int id) const;
    bool InCutscene() const override;
    float TakeMinedResources() override;
    // The front end's questions (SessionMenus).
    bool PrefersController() const override { return JoypadPreferred(); }
    bool IsSessionOver() const override { return IsGameOver(); }
    void EndSessionOver() override { SetGameOverState(0); }
    const char* GetSessionOverText() const override { return m_gameOverMenu.c_str(); }
    void ToggleInGameMenu() override
    {
        if (m_inGameMenuOpen)
            CloseInGameMenu();
        else
            OpenInGameMenu();
    }
    bool DialogIsPlaying(int id) const;
    void StopDialog(int id);
    // Persistent values of the current island (its number in the island
    // list), kept across its worlds: each save appends, each load reads
    // the next value in the order saved (0 without a current island or
    // past the values saved). An int and a bool share one form.
    void SavePersistentInt(int value);
    void SavePersistentFloat(float value);
    void SavePersistentBool(bool value) { SavePersistentInt(value ? 1 : 0); }
    int LoadPersistentInt();
    float LoadPersistentFloat();
    bool LoadPersistentBool() { return LoadPersistentInt() != 0; }
    game::IslandMemory& GetIslandMemory() { return *m_persistent; }
    // What the island memory counts and hands back on the loaded island:
    // the island AI's force groups, and the islands' named objects.
    game::IslandForces& GetIslandForces() { return *m_islandForces; }
    game::IslandNamedObjects& GetIslandNamedObjects() { return *m_namedObjects; }
    // The data-template questions: the name of the item's entity sort
    // (null for a dummy item or sort).
    const char* GetEntitySortForItem(int item) const;
    // A question box of the scripts: its user id, text and caption and the
    // interface's own four values; ShowMessageBox gives 0, 1, 1 for the
    // last three. The UI manager's answer; 0 without one.
    int ShowDialog(int id, const char* text, const char* caption, int kind, int a, int b, int c);
    int ShowMessageBox(int id, const char* text, const char* caption, int kind) { return ShowDialog(id, text, caption, kind, 0, 1, 1); }
    // Every island shown on the strategic map, or none.
    void EnableIslandsOnMap(bool enable);
    // The strategic advisor panel's lists and final lines, passed to the UI
    // manager's panel (nothing without one).
    void SD_BeginMilitarySolutions() { BeginAdvisorList(0); }
    void SD_BeginMilitaryNeeds() { BeginAdvisorList(1); }
    void SD_BeginEmpireSolutions() { BeginAdvisorList(2); }
    void SD_BeginEmpireNeeds() { BeginAdvisorList(3); }
    void SD_AddMilitarySolution(const char* text) { AddAdvisorLine(0, text); }
    void SD_AddMilitaryNeed(const char* text) { AddAdvisorLine(1, text); }
    void SD_AddEmpireSolution(const char* text) { AddAdvisorLine(2, text); }
    void SD_AddEmpireNeed(const char* text) { AddAdvisorLine(3, text); }
    void SD_SetMilitaryFinalSolution(const char* text);
    void SD_SetEmpireFinalSolution(const char* text);
    void SD_SetBestTarget(int target);
    void SD_SetAvoidCarrier(bool avoid);
    // Overseers have no part in this game.
    void AddOverseer(qlr::Instance*, qlr::Instance*) {}
    void RemoveOverseer(qlr::Instance*, qlr::Instance*) {}
    // What the scripts are handed for the session's players, units and
    // islands: a player's script object (null at or above the count or
    // without one), the controlled player's current unit, where the game
    // looks from (the current unit, else the current camera, else the
    // origin), an island's entity by number or name, and the action
    // world's "CutscenePoint" of a name.
    qlr::Instance* GetPlayerObject(int index) const;
    qlr::Entity* GetCurrentUnit() const;
    // The controlled player's current unit, as the entities' scripts get it.
    qlr::Instance* GetControlledActor() const override;
    qlr::Vector3 GetCurrentCoordinates() const;
    qlr::Instance* GetIslandObject(int number) const;
    qlr::Instance* FindIslandObjectByName(const char* name) const;
    qlr::Entity* FindCutsceneByName(const char* name) const;
    // The environment manager's spawn points; none without one.
    qlr::Entity* GetSpawnPoint(int index) const;
    int GetSpawnPointCount() const;

    // The five screen switches, saved with the game.
    bool m_savesEnabled = true;
    bool m_equipScreenEnabled = true;
    bool m_repairScreenEnabled = true;
    bool m_statsScreenEnabled = true;
    bool m_islandPropertiesTabEnabled = true;
    bool m_worldActive = false;
    bool m_newGamePending = false;
    bool m_loadingGame = false;

    // What a load's last steps use: the objects whose post-load step runs
    // once the saved objects are restored and the island's entities are
    // back (each once, in the order added; the list owns them and is
    // emptied by the load that runs them and by the session's reset), and
    // the mark that asks for the strategy's recount.
    void AddPostLoadFixup(std::unique_ptr<PostLoadFixup> fixup);
    void RunPostLoadFixups();
    size_t GetPostLoadFixupCount() const { return m_postLoadFixups.size(); }
    void MarkStrategyDirty() { m_strategyDirty = true; }
    bool IsStrategyDirty() const { return m_strategyDirty; }
    std::vector<std::unique_ptr<PostLoadFixup>> m_postLoadFixups;
    bool m_strategyDirty = false;

    // The mission's objectives (CGameObjectives.cpp), in the order made:
    // the scripts' new objective (its parent's sub-objective when it has
    // one), all deleted (a load and the strategic layer's teardown), the
    // count and the objective at an index (null past the end). Their status
    // changes reach the campaign's scripts as its events.
    Objective* CreateObjective(Objective* parent, const char* title, const char* description, int status,
                               bool optional, int number);
    void ClearObjectives() { m_objectives.Clear(); }
    size_t GetObjectiveCount() const { return m_objectives.Count(); }
    Objective* GetObjective(size_t index) const { return m_objectives.Get(index); }
    ObjectiveList& GetObjectives() { return m_objectives; }
    void OnObjectiveAdded(Objective* objective) override;
    void OnObjectiveCompleted(Objective* objective) override;
    void OnObjectiveFailed(Objective* objective) override;
    const qlr::Instance* GetShiplogObjective() override;
    // The economy's events for the campaign's scripts.
    void OnItemProduced(int item, int count) override;
    void OnCarrierStorage(int source, int item, int count) override;

    // The session's parts: its saves, its action world and its map orders.
    SessionSubsystems& GetSubsystems() { return m_subsystems; }

private:
    // The parts work on the session's state as the session's own code.
    friend class ActionWorldLoader;
    friend class SessionSaves;
    // The action camera registers itself as the current camera.
    friend class GameActionCameraHost;
    // Its record check enables a reloaded copy as a load does.
    friend class DebugSpawner;
    SessionSubsystems m_subsystems{*this};
    ObjectiveList m_objectives;
    void BeginAdvisorList(int list);
    void AddAdvisorLine(int list, const char* text);
    void InitDayClock();
    // The parts the session drives, from the game's set-up.
    void MakeParts();
    bool InCampaign() const;
    // Ends the campaign of a request no island plays.
    void EndCampaignForInstantMission(const std::string& world);
    int FindIslandIndexByWorld(const std::string& world) const;
    // The strategy world's island entities become the session's islands.
    void CollectIslands(qlr::BaseWorld* world);
    // The islands' circles, dock points and links from the strategic data of
    // the strategy world, when it has any. Data that names an island the
    // world lacks changes no island; either way the reason is logged.
    void ReadIslandData();
    bool ApplyIslandData(const std::vector<IslandShape>& shapes, std::string& error);
    // Unloads the world's entities and lets go of the session's reference.
    static void ReleaseWorld(qlr::BaseWorld*& world);
    // The entity of that name: one the world's scripts named, else the
    // first whose entity file gave it the name.
    static qlr::Entity* FindWorldEntity(qlr::BaseWorld* world, const char* name);

    game::GameEntity* m_ownEntities[MaxMarkers] = {};
    game::GameEntity* m_otherEntities[MaxMarkers] = {};
    unsigned m_ownCount = 0;
    unsigned m_otherCount = 0;
    std::vector<game::GameEntity*> m_neutralEntities;
    game::GameEntity* m_pointedMarker = nullptr;
    game::GameEntity* m_pointedUnit = nullptr;
    std::vector<game::EntityAI*> m_entityAIs;
    std::vector<game::GameEntity*> m_lightEntities;
    bool m_darkSky = false;
    qlr::Widget* m_messageWidget = nullptr;
    bool m_bridgeShown = false;
    bool m_zoomChosen = false;
    unsigned m_soundEnvironment = 0xFFFFFFFFu;
    float m_telemetryRangeFactor = 1.0f;
    bool m_markerRefusalLogged = false;
    bool m_pendingSwitchToAction = false;
    bool m_strategicRefresh = false;
    bool m_markerRefresh = false;
    bool m_mapEntityPointed = false;
    IslandModel* m_hoveredIsland = nullptr;
    RadioProtocol m_radio;
    int m_hoveredIndex = 0;
    qlr::Vector3 m_cursorPos{0.0f, 0.0f, 0.0f};
    // One pass of the strategic view: markers, grid, cameras, hover and
    // the strategy world's frame.
    void RunStrategicViewUpdate();
    int m_spawnLayer = 0;
    int NextDesignerId() { return 280 + m_designerCounter++; }
    int m_campaignMenuId = -1;
    int m_designerCounter = 0;
    float m_menuWeather = 0.0f;
    bool m_indoor = false;
    // The memory of the islands that are not loaded, with the scripts'
    // persistent values, and the session's side of it.
    std::unique_ptr<game::IslandMemory> m_persistent;
    std::unique_ptr<IslandMemoryLink> m_memoryLink;
    std::unique_ptr<game::IslandForces> m_islandForces;
    std::unique_ptr<game::IslandNamedObjects> m_namedObjects;
    std::unique_ptr<SessionDefenseServices> m_defenseServices;
    std::unique_ptr<GameView> m_gameView;
    // Sounds that belong to no entity play here; it outlives them.
    std::unique_ptr<qlr::XSoundSource> m_soundSource;
    void PlayScriptSound(unsigned scene, qlr::Instance* entity, const char* sound);
    // The item's row of the data templates; null for a dummy or without them.
    static const CItemTemplate* FindItemRow(int item);
    void ShowHintMessage(const char* text);
    // The controls module's controller; not owned.
    PlayerController* m_playerController = nullptr;
    std::unique_ptr<CutscenePlayer> m_cutscenes;
    std::unique_ptr<Hud> m_hud;
    std::unique_ptr<StrategicView> m_strategicView;
    std::unique_ptr<CoursePlanner> m_coursePlanner;
    std::unique_ptr<IslandImportanceTable> m_islandImportance;
    std::unique_ptr<IslandHopMatrix> m_islandPathGraph;
    std::unique_ptr<TimeWarpController> m_ownTimeWarp;
    std::vector<std::unique_ptr<IslandModel>> m_ownIslands;
    std::vector<IslandModel*> m_islandTelemetry;
    qlr::Entity* m_menuCutscenePoint = nullptr;
    qlr::Entity* m_currentCamera = nullptr;
    bool m_menuBackground = false;
    bool m_newGameStarted = false;
    bool m_loadingMenuWorld = false;
    bool m_mainMenuShown = false;
    bool m_inGameMenuOpen = false;
    bool m_mapShown = false;
    bool m_actionShown = false;
    int m_gameState = 0;
    int m_instantMissionIsland = -1;
    std::string m_instantMissionWorld;
    DebugManager m_debug;
    qlr::CallQueue m_deferredCalls;
    CustomObjectSet m_worldObjects;
    double m_timeSlice = 0.0;
    unsigned m_frames = 0;
    double m_frameMsTotal = 0.0;
    double m_slowestFrameMs = 0.0;
    float m_clientTime = 0.0f;
    double m_lastWorldTime = 0.0;
    // The day clock runs with the world's time.
    float m_daySpeed = 1.0f;

    qlr::Instance* m_script = nullptr;
    // The tactics objects by their AI player's serial; a player's removal
    // takes its entry with it, and an object the scripts deleted is no
    // longer answered.
    std::map<unsigned, qlr::InstanceRef> m_tactics;
    bool m_destroyingWorld = false;
    std::vector<game::GameEntity*> m_trackedEntities;
    bool m_reassigning = false;
    game::GameEntity* m_commandCenter = nullptr;
    game::GameEntity* m_mainSlotBuilding = nullptr;
    bool m_trackRefusalLogged = false;
    unsigned m_droppedUnitActions = 0;
    unsigned m_droppedRecordBlocks = 0;
    std::string m_requestedWorld;
    std::string m_lastWorld;
    std::unique_ptr<OwnerRegistry> m_ownerRegistry;
    std::string m_menuWorldFile = "worlds/Menu_World.ent";
    std::string m_strategyWorldFile = "worlds/StrategyWorld.ent";
    std::string m_bridgeWorldFile = "worlds/CarrierControlRoom.ent";
    qlr::BaseWorld* m_strategyWorld = nullptr;
    qlr::BaseWorld* m_menuWorld = nullptr;
    qlr::BaseWorld* m_actionWorld = nullptr;
    qlr::BaseWorld* m_bridgeWorld = nullptr;
    // The bridge world's film-grain material (one reference held).
    qlr::Material* m_bridgeNoiseMaterial = nullptr;
    unsigned m_requestFlags = 0;
    int m_netMode = 0;
    qlr::NetHost* m_netHost = nullptr;
    int m_netPlayerNumber = 0;
    PlayerStatus m_playerStatus[MaxPlayers];

    VHPlayer* m_players[MaxPlayers] = {};
    unsigned m_playerCount = 0;
    VHPlayer* m_controlledPlayer = nullptr;
    VHPlayer* m_enemyPlayer = nullptr;

    int m_controlMode = ControlModeFull;
    unsigned m_frameCounter = 0;
    std::string m_autoSaveName;
    unsigned m_autoSaveDelay = 0;
    bool m_autoSaveUrgent = false;
    int m_gameOverState = 0;
    float m_gameOverCountdown = 0.0f;
    std::string m_gameOverMenu;
    unsigned m_nextUniqueId = 0;

    float m_hoursPerDay = 24.0f;
    float m_dayTime = 0.0f;
    float m_gameTime = 0.0f;
    float m_missionTime = 0.0f;
    float m_campaignClock[3] = {0.0f, 0.0f, 0.0f};
    float m_timeScale = 1.0f;
    float m_targetTimeScale = 1.0f;
    TimeWarpController* m_timeWarp = nullptr;
    std::vector<IslandModel*> m_islands;
    // The line entities of the island links, in the strategy world.
    std::vector<game::StrategyLink*> m_islandLinks;
    void DeleteIslandLinks();
    void UpdateIslandLinks();
    // While the map is shown: the players' carrier records on the map get
    // their markers (from the record's definition, else its style's) and
    // the markers follow the records, scale and fade.
    void StepMapMarkers(float dt);
    // The map's summary as it is left: the frames it was shown, its
    // islands, links, markers (shown), the rings they own and the draws
    // the device recorded.
    void LogMapSummary() const;
    unsigned m_mapFramesShown = 0;
    // The strategic map's coordinate grid, made in the strategy world as
    // the new game sets the map up.
    void CreateStrategyGrid();
    // The strategy world's sea: an entity showing the preloaded map object
    // of the sea, laid under the map's lines; deleted with the session.
    void CreateStrategySea();
    void DeleteStrategySea();
    qlr::EntityRef m_seaEntity;
    IslandModel* m_currentIsland = nullptr;
    qlr::Vector3 m_currentIslandPos{0.0f, 0.0f, 0.0f};
    unsigned m_cycleIndex = 0;
    unsigned m_cycleLength = 0;
    std::string m_messageCaption, m_messageText;
    IslandModel* m_selectedIsland = nullptr;

public:
    // What the map's pointer and orders ask of entities and unit records
    // whose owners answer them, and the players' orders: the parts the
    // game's set-up chose (SessionParts) until the units, buildings and the
    // strategy layer take them.
    game::MapOrderQueries& GetMapOrderQueries() { return *m_mapOrderQueries; }
    game::PlayerOrders& GetPlayerOrders() { return *m_playerOrders; }

private:
    std::unique_ptr<game::MapOrderQueries> m_mapOrderQueries;
    std::unique_ptr<game::PlayerOrders> m_playerOrders;

public:
    // The strategic evaluation that fills the island importance table:
    // after a new game's start, whenever the strategy changed, and every
    // ImportanceRefillInterval milliseconds of the action world's time.
    StrategicEvaluation& GetStrategicEvaluation() { return *m_strategicEvaluation; }
    void RefillIslandImportance();
    // Every side's production counts the islands it owns that are enabled
    // in the game, and takes its resources limit from them.
    void RecountNetworks();
    static constexpr double ImportanceRefillInterval = 30000.0;

private:
    std::unique_ptr<StrategicEvaluation> m_strategicEvaluation;
    // The action world's time at the last refill; one mark for the
    // program's run.
    double m_lastImportanceRefill = 0.0;
};

