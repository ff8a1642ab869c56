// Bay services for tests: the answers are the fields below, and what the
// bays ask is noted in order. A test installs it over the game's own for its
// run (Installed) and takes it back at its end.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/BayServices.h"
#include "ZeveDed/Entities/InteractiveSession.h"

namespace testsupport {

class RecordingBayServices : public game::BayServices {
public:
    bool IsDestroyingWorld() override { return destroyingWorld; }
    bool IsLoadingGame() override { return loadingGame; }
    bool IsControlModeFull() override { return controlModeFull; }
    void NotifyBuilderDeploy(game::GameEntity* unit) override
    {
        if (commandCenter)
            builderDeploys.push_back(unit);
    }
    void CallTeleControl(const char* callback, game::GameEntity* unit) override
    {
        teleCalls.emplace_back(callback, unit);
    }
    void QueueRemoval(game::GameEntity* unit) override { removals.push_back(unit); }
    game::UnitOwner* FindOwner(qlr::Instance* player) override
    {
        if (owner)
            return owner;
        game::InteractiveSession* session = game::InteractiveSession::Get();
        return session && player ? session->FindPlayerByObject(player) : nullptr;
    }
    bool ShowsDummies(game::UnitOwner*) override { return dummiesShown; }
    game::InteractiveEntity* ProduceUnit(game::GameEntity* producer, qlr::Instance*, int item) override
    {
        productions.emplace_back(producer, item);
        game::InteractiveEntity* unit = nextProduced;
        nextProduced = nullptr;
        return unit;
    }
    void CompleteDeployed(game::GameEntity* building, game::GameEntity* unit) override
    {
        completedDeploys.emplace_back(building, unit);
    }

    // Back to the first state.
    void Reset() { *this = RecordingBayServices(); }
    // The one a test reaches, installed over the chosen services until
    // Withdraw.
    static RecordingBayServices& Installed()
    {
        static RecordingBayServices services;
        game::BayServices::Install(&services);
        return services;
    }
    static void Withdraw() { game::BayServices::Install(nullptr); }

    bool destroyingWorld = false;
    bool loadingGame = false;
    bool controlModeFull = true;
    bool dummiesShown = false;
    // The side every player object answers; null: the session's player.
    game::UnitOwner* owner = nullptr;
    // Whether the game has a command centre.
    bool commandCenter = false;
    // The unit the next production answers (taken), and the requests.
    game::InteractiveEntity* nextProduced = nullptr;
    std::vector<std::pair<game::GameEntity*, int>> productions;
    std::vector<game::GameEntity*> builderDeploys;
    std::vector<std::pair<std::string, game::GameEntity*>> teleCalls;
    std::vector<game::GameEntity*> removals;
    std::vector<std::pair<game::GameEntity*, game::GameEntity*>> completedDeploys;
};

} // namespace testsupport
