// The bays' services until the game fills them: the answers are the fields
// below, and what is asked is noted in order.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/BayServices.h"

namespace game {

class StandInBayServices : public BayServices {
public:
    bool IsDestroyingWorld() override { return destroyingWorld; }
    bool IsLoadingGame() override { return loadingGame; }
    bool IsControlModeFull() override { return controlModeFull; }
    void NotifyBuilderDeploy(GameEntity* unit) override
    {
        if (commandCenter)
            builderDeploys.push_back(unit);
    }
    void CallTeleControl(const char* callback, GameEntity* unit) override { teleCalls.emplace_back(callback, unit); }
    void QueueRemoval(GameEntity* unit) override { removals.push_back(unit); }
    // The session's player of that object, when a session runs.
    UnitOwner* FindOwner(qlr::Instance* player) override;
    bool ShowsDummies(UnitOwner*) override { return dummiesShown; }
    InteractiveEntity* ProduceUnit(GameEntity* producer, qlr::Instance* player, int item) override;
    void CompleteDeployed(GameEntity* building, GameEntity* unit) override
    {
        completedDeploys.emplace_back(building, unit);
    }
    void OnSquadMemberEvent(GameEntity* member, bool flag) override { memberEvents.emplace_back(member, flag); }

    // Back to the first state.
    void Reset() { *this = StandInBayServices(); }

    bool destroyingWorld = false;
    bool loadingGame = false;
    bool controlModeFull = true;
    bool dummiesShown = false;
    // Whether the game has a command centre.
    bool commandCenter = false;
    // The unit the next production answers (taken), and the requests.
    InteractiveEntity* nextProduced = nullptr;
    std::vector<std::pair<GameEntity*, int>> productions;
    std::vector<GameEntity*> builderDeploys;
    std::vector<std::pair<std::string, GameEntity*>> teleCalls;
    std::vector<GameEntity*> removals;
    std::vector<std::pair<GameEntity*, GameEntity*>> completedDeploys;
    std::vector<std::pair<GameEntity*, bool>> memberEvents;
};

} // namespace game
