// What the bays and their owners ask of the game beyond the entities: the
// world's tear-down and a game's load, the full control mode, the command
// centre's "OnBuilderDeploy", the tele-control's "OnDock" and "OnUnDock",
// the deferred removal of a docked unit the storage does not keep, whether
// a player shows its dummy units, a unit made for a hangar, the unit
// production's completion of a deployed unit.
// The game implements it; Get answers the one chosen for the process.
#pragma once

namespace qlr {
class Instance;
}

namespace game {

class GameEntity;
class InteractiveEntity;
class UnitOwner;

class BayServices {
public:
    virtual ~BayServices() = default;

    // The services in use: those the session installed, else those the
    // game's set-up chose.
    static BayServices& Get();
    // The session's own over the chosen ones; null takes them back.
    static void Install(BayServices* services);
    // The game's set-up (ChooseGameParts).
    static void Choose(BayServices* services);

    virtual bool IsDestroyingWorld() = 0;
    virtual bool IsLoadingGame() = 0;
    virtual bool IsControlModeFull() = 0;
    // The game's command centre runs "OnBuilderDeploy"(unit); nothing
    // without a command centre.
    virtual void NotifyBuilderDeploy(GameEntity* unit) = 0;
    // The tele-control's script callback ("OnDock" or "OnUnDock") with the
    // unit.
    virtual void CallTeleControl(const char* callback, GameEntity* unit) = 0;
    // The unit's removal from the world, run later as a deferred call.
    virtual void QueueRemoval(GameEntity* unit) = 0;
    // The player (its script object) and its side; null when none.
    virtual UnitOwner* FindOwner(qlr::Instance* player) = 0;
    // Set while the side shows its dummy units.
    virtual bool ShowsDummies(UnitOwner* owner) = 0;
    // A unit of the item for the player, made for the producer and not
    // yet in any bay; null when none could be made.
    virtual InteractiveEntity* ProduceUnit(GameEntity* producer, qlr::Instance* player, int item) = 0;
    // The unit production's entry that ordered the unit from the building
    // is found and consumed.
    virtual void CompleteDeployed(GameEntity* building, GameEntity* unit) = 0;
};

} // namespace game
