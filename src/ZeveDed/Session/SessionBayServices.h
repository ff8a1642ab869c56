// What the bays and their owners ask of the game, answered by the running
// game object: its world's tear-down, a game's load and the full control
// mode; its command centre's "OnBuilderDeploy" and the tele-control's
// "OnDock" and "OnUnDock"; a docked unit's removal posted on the deferred
// calls; its players (and whether a player shows its dummy units); the
// units a hangar produces, spawned for the player at the producer's place;
// the unit production's completion, as the island buildings' services hold it.
// Without a game the answers are the neutral ones and nothing happens.
#pragma once

#include "ZeveDed/Entities/Interactive/Units/BayServices.h"

class CGame;

class SessionBayServices : public game::BayServices {
public:
    bool IsDestroyingWorld() override;
    bool IsLoadingGame() override;
    bool IsControlModeFull() override;
    void NotifyBuilderDeploy(game::GameEntity* unit) override;
    void CallTeleControl(const char* callback, game::GameEntity* unit) override;
    void QueueRemoval(game::GameEntity* unit) override;
    game::UnitOwner* FindOwner(qlr::Instance* player) override;
    bool ShowsDummies(game::UnitOwner* owner) override;
    game::InteractiveEntity* ProduceUnit(game::GameEntity* producer, qlr::Instance* player, int item) override;
    // The unit production's entry is the island buildings' to consume: they
    // answer the same question for the slot buildings.
    void CompleteDeployed(game::GameEntity* building, game::GameEntity* unit) override;

private:
    static CGame* Game();
};
