// What interactive entities and map points ask of the game object beyond the
// session face: its players by number, identifier and script object, the
// enemy and the controlled player, the owner of the current island, whether
// a campaign runs, the world's tear-down and the menu background, a dark
// sky, the entity registration, the owner registry, game sounds,
// carrier-unit events and the local player's current unit. The game object
// implements it; an entity reaches it through the session
// (InteractiveSession::Get).
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

class OwnerRegistry;
struct CComponentTemplate;

namespace qlr {
class Instance;
class PhysicsController;
class VObject;
}

namespace game {

class GameEntity;
class UnitOwner;

class InteractiveSession {
public:
    virtual ~InteractiveSession() = default;

    // The session as this face; null without a game or when the game is
    // not one.
    static InteractiveSession* Get();

    // Numbers count from 0 (the neutral side).
    virtual UnitOwner* GetPlayerByNumber(int number) = 0;
    virtual UnitOwner* FindPlayerById(unsigned id) = 0;
    virtual UnitOwner* FindPlayerByObject(const void* object) = 0;
    virtual UnitOwner* GetEnemyOwner() = 0;
    virtual UnitOwner* GetControlledOwner() = 0;
    // The current island's owner; answers false without a current island.
    virtual bool GetCurrentIslandOwner(UnitOwner*& owner) = 0;
    virtual bool IsCampaignRunning() = 0;
    virtual bool IsWorldTearingDown() = 0;
    virtual bool IsMenuBackground() = 0;
    virtual bool IsSkyDark() = 0;
    virtual bool HasNetworkHost() = 0;
    virtual void RegisterEntity(GameEntity* entity, std::uint32_t flags) = 0;
    virtual void ForgetEntity(GameEntity* entity) = 0;
    virtual OwnerRegistry* GetOwnerRegistry() = 0;
    virtual void PlayGameSoundAt(GameEntity* entity, const char* name) = 0;
    virtual void RaiseCarrierUnitEvent(GameEntity* entity, const char* name) = 0;
    virtual GameEntity* GetLocalCurrentUnit() = 0;
    // An entity that read its save record asks for its after-load link
    // (GameEntity::AfterLoadLink), run once every object of the save is
    // restored.
    virtual void AddAfterLoadEntity(GameEntity*) {}
    // The entity's AI object is about to go: the game drops it from its lists.
    virtual void ForgetAI(const void*) {}
    // An entity of the current island's owner that the island's world
    // names leaves the world: the game's island memory remembers it for
    // the island's return.
    virtual void RememberRemovedEntity(GameEntity*) {}
    // What the damage of an entity tells the game: the heads-up display's
    // damage direction (degrees, intensity), the entity the local player
    // steers (null without one), a hit on a wreck for the achievements
    // (victim, attacker, the hit's achievement bit), and that the local
    // player's current unit was destroyed (the controls and the selection
    // follow).
    virtual void ShowDamageDirection(float, float) {}
    virtual GameEntity* GetControlledEntity() { return nullptr; }
    virtual void ReportWreckHit(GameEntity*, GameEntity*, bool) {}
    virtual void OnCurrentUnitDestroyed(GameEntity*) {}

    // What the aim of the local player's current unit asks: a trace of the
    // world along a line (the entity and its aim item excluded; false when
    // nothing was hit), the input's lock strength, the heads-up display's
    // lock and range displays with its lock mode and lock point, the
    // camera made to follow the entity, the camera's zoom, the strategic
    // map's origin and its scale to the world, the outdoor light level,
    // and the discovery of an entity (the campaign's "OnDiscovered" and
    // the current island's discovered entities).
    struct AimHit {
        qlr::Vector3 position = qlr::Vector3(0.0f, 0.0f, 0.0f);
        GameEntity* entity = nullptr;
    };
    virtual bool TraceAim(const qlr::Vector3&, const qlr::Vector3&, GameEntity*, GameEntity*, AimHit&) { return false; }
    virtual float GetAimLockStrength() { return 0.0f; }
    virtual void ShowHUDLock(GameEntity*, float, float, const qlr::Vector3&, GameEntity*) {}
    virtual void ShowHUDRange(float) {}
    virtual bool IsHUDLockMode() { return false; }
    virtual GameEntity* GetLockTarget(UnitOwner*) { return nullptr; }
    virtual void FollowWithCamera(GameEntity*) {}
    // The controlled camera's zoom (none without a camera: false).
    virtual bool GetCameraZoom(float&) { return false; }
    virtual void SetCameraZoom(float, float) {}
    virtual qlr::Vector3 GetMapOrigin() { return qlr::Vector3(0.0f, 0.0f, 0.0f); }
    virtual float GetMapToWorldScale() { return 1.0f; }
    // An action-world position on the strategic map (z = 0), as the
    // session converts it.
    virtual qlr::Vector3 ActionToMap(const qlr::Vector3& action)
    {
        const qlr::Vector3 origin = GetMapOrigin();
        const float scale = GetMapToWorldScale();
        return qlr::Vector3(origin.x + action.x / scale, origin.y + action.y / scale, 0.0f);
    }
    // The number of the island whose world is loaded (-1: none), and the
    // name of an island by its number (null for no such island).
    virtual int GetCurrentIslandNumber() { return -1; }
    virtual const char* GetIslandName(int) { return nullptr; }
    virtual float GetOutdoorLight() { return 1.0f; }
    // The preloaded model of a component row, or its alternative object;
    // none without the preloaded resources. The caller owns the reference
    // it is handed.
    virtual qlr::VObject* GetPreloadedModel(const CComponentTemplate*, bool) { return nullptr; }
    virtual void OnDiscovered(GameEntity*) {}
    virtual bool AddDiscoveredId(int) { return false; }

    // What the drop points ask: a trace of the ground (the fraction of the
    // line travelled, the hit point and its surface kind; false when
    // nothing was hit; the bool switches the entity's parts off for it)
    // and the world's water level (false without water).
    struct GroundHit {
        float fraction = 1.0f;
        qlr::Vector3 point = qlr::Vector3(0.0f, 0.0f, 0.0f);
        int surface = 0;
        // Whether the hit entity is the world's terrain.
        bool terrain = false;
    };
    virtual bool TraceGround(const qlr::Vector3&, const qlr::Vector3&, GameEntity*, bool, GroundHit&) { return false; }
    virtual bool GetWaterLevel(float&) { return false; }
    // The physics body of the current world's water entity, which the
    // wheeled bodies take as their water plane's body (null: none).
    virtual qlr::PhysicsController* GetWaterBody() { return nullptr; }
    // The heads-up display's activation display is reset.
    virtual void ResetActivationDisplay() {}
    // The heads-up display's activation progress bar shows the progress
    // (0 to 1).
    virtual void ShowActivationProgress(float) {}
    // The tele-control object shows a message (68 no drop point, 70 too
    // fast to drop).
    virtual void ShowTeleMessage(int) {}
    // The heads-up display's activation message.
    virtual void SetActivationMessage(const char*) {}

    // What the spawn points and the carrier's launches ask: a unit of the
    // data template for the player (its script object), placed at the
    // matrix's position and heading, given the trait bits and activated;
    // null when the session refuses (world clean-up, its entity limit, a
    // template without a unit class).
    virtual GameEntity* SpawnUnitFor(qlr::Instance*, int, const qlr::Matrix43&, unsigned) { return nullptr; }
    // The command centre the current capture concerns (the launchers of
    // hacking projectiles aim at it); null for none.
    virtual GameEntity* GetCurrentCommandCenter() { return nullptr; }

    // What buildings ask: the strategic time step of the frame (the world's
    // time slice scaled by the game speed), a build failure reported to the
    // game object ("OnBuildFail"), a campaign event about a building (its
    // name, the building and a second object or none), the strategic map
    // marked for refresh, and an entity's strategic-map entity registered
    // again for its owner.
    virtual float GetStrategicTimeStep() { return 0.0f; }
    virtual void ReportBuildFailure(int) {}
    virtual void RaiseCampaignEvent(const char*, qlr::Instance*, qlr::Instance*) {}
    virtual void MarkStrategicMapDirty() {}
    virtual void ReregisterMapEntity(GameEntity*) {}
    // What the strategic map's markers ask: a marker cleaned up leaves the
    // game's marker lists and its selection pointers, and whether the
    // control mode is a strategic one (the carrier's ranges show only
    // then; not while the player walks as a character).
    virtual void RemoveMarkerFromLists(GameEntity*) {}
    virtual bool IsStrategicControlMode() { return true; }
    // The current island's type (3 factory, 4 defence, 5 mine, others
    // plain); false without a current island.
    virtual bool GetCurrentIslandType(int&) { return false; }
};

} // namespace game
