#include "ZeveDed/Session/SessionBayServices.h"

#include <cstring>

#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/DeployedUnitHandOver.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "core/qlr_logseam.h"

CGame* SessionBayServices::Game()
{
    return dynamic_cast<CGame*>(GetGame());
}

bool SessionBayServices::IsDestroyingWorld()
{
    const CGame* game = Game();
    return game && game->IsDestroyingWorld();
}

bool SessionBayServices::IsLoadingGame()
{
    const CGame* game = Game();
    return game && game->IsLoadingGame();
}

bool SessionBayServices::IsControlModeFull()
{
    const CGame* game = Game();
    return game && game->IsControlModeFull();
}

void SessionBayServices::NotifyBuilderDeploy(game::GameEntity* unit)
{
    static ScriptEvent onBuilderDeploy("OnBuilderDeploy");
    CGame* game = Game();
    if (game::GameEntity* centre = game ? game->GetCommandCenter() : nullptr)
        onBuilderDeploy.Raise(centre, static_cast<qlr::Instance*>(unit));
}

void SessionBayServices::CallTeleControl(const char* callback, game::GameEntity* unit)
{
    static ScriptEvent onDock("OnDock");
    static ScriptEvent onUnDock("OnUnDock");
    ScriptEvent* event = nullptr;
    if (callback && std::strcmp(callback, "OnDock") == 0)
        event = &onDock;
    else if (callback && std::strcmp(callback, "OnUnDock") == 0)
        event = &onUnDock;
    if (!event) {
        qlr::LogSeamF(3, "The tele-control has no bay callback \"%s\"", callback ? callback : "");
        return;
    }
    if (qlr::Instance* tele = GetTeleControl())
        event->Raise(tele, static_cast<qlr::Instance*>(unit));
}

void SessionBayServices::QueueRemoval(game::GameEntity* unit)
{
    // The entity posts its own removal on the game's deferred calls.
    if (unit)
        unit->Destroy();
}

game::UnitOwner* SessionBayServices::FindOwner(qlr::Instance* player)
{
    CGame* game = Game();
    return game && player ? game->FindPlayerByObject(player) : nullptr;
}

bool SessionBayServices::ShowsDummies(game::UnitOwner* owner)
{
    const auto* player = dynamic_cast<const VHPlayer*>(owner);
    return player && player->GetDummyFlag();
}

game::InteractiveEntity* SessionBayServices::ProduceUnit(game::GameEntity* producer, qlr::Instance* player, int item)
{
    CGame* game = Game();
    if (!game || !producer || !player || item < 0)
        return nullptr;
    game::GameEntity* spawned = game->SpawnUnitFor(player, item, producer->IGetMatrix(), 0);
    auto* unit = dynamic_cast<game::InteractiveEntity*>(spawned);
    if (spawned && !unit) {
        qlr::LogSeamF(3, "A bay's unit of item %d is no interactive entity; it is removed", item);
        spawned->Destroy();
    }
    return unit;
}

void SessionBayServices::CompleteDeployed(game::GameEntity* building, game::GameEntity* unit)
{
    game::DeployedUnitHandOver::Get().CompleteDeployed(building, unit);
}
