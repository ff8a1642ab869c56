#include "ZeveDed/Session/SessionCarrierGameServices.h"

#include <cmath>

#include "ZeveDed/Bridge/BoundClasses.h"
#include "ZeveDed/Entities/DockPoint.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Records/NavalBasic.h"
#include "ZeveDed/Entities/Records/StrategyMapObject.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "world/qlr_baseworld.h"

namespace {

constexpr float DegreesPerRadian = 180.0f / 3.1415927f;

// The dock point entity of the action world behind a script object (null
// for anything else).
game::DockPoint* AsDockPoint(qlr::Instance* object)
{
    return dynamic_cast<game::DockPoint*>(object);
}

} // namespace

CGame* SessionCarrierGameServices::Game()
{
    return dynamic_cast<CGame*>(GetGame());
}

VHPlayer* SessionCarrierGameServices::PlayerOf(const game::UnitOwner* owner)
{
    return dynamic_cast<VHPlayer*>(const_cast<game::UnitOwner*>(owner));
}

int SessionCarrierGameServices::GetIslandArea(qlr::Instance* island)
{
    const IslandModel* model = IslandModel::OfEntity(island);
    return model ? model->GetArea() : -1;
}

qlr::Instance* SessionCarrierGameServices::GetIsland(int area)
{
    const CGame* game = Game();
    const IslandModel* model = game && area >= 0 ? game->GetIsland(area) : nullptr;
    return model ? model->GetEntity() : nullptr;
}

qlr::Instance* SessionCarrierGameServices::GetGameCurrentIsland()
{
    const CGame* game = Game();
    const IslandModel* model = game ? game->GetCurrentIsland() : nullptr;
    return model ? model->GetEntity() : nullptr;
}

qlr::Instance* SessionCarrierGameServices::GetCurrentIsland(const game::UnitOwner* owner)
{
    const VHPlayer* player = PlayerOf(owner);
    return player ? player->GetCurrentIslandObject() : nullptr;
}

bool SessionCarrierGameServices::IsControlledPlayer(const game::UnitOwner* owner)
{
    const VHPlayer* player = PlayerOf(owner);
    return player && player->IsControlled();
}

bool SessionCarrierGameServices::IsIslandOwnedBy(qlr::Instance* island, const game::UnitOwner* owner)
{
    const IslandModel* model = IslandModel::OfEntity(island);
    VHPlayer* player = PlayerOf(owner);
    return model && player && model->GetOwner() == static_cast<IslandOwner*>(player);
}

void SessionCarrierGameServices::AssignToPlayer(qlr::Instance* island, game::UnitOwner* owner, int)
{
    IslandModel* model = IslandModel::OfEntity(island);
    VHPlayer* player = PlayerOf(owner);
    if (model && player)
        model->AssignToPlayer(player);
}

qlr::Instance* SessionCarrierGameServices::GetStockpileIsland(const game::UnitOwner* owner)
{
    const VHPlayer* player = PlayerOf(owner);
    const IslandModel* stockpile = player ? player->GetStockpile() : nullptr;
    return stockpile ? stockpile->GetEntity() : nullptr;
}

qlr::Instance* SessionCarrierGameServices::FindDockPoint(qlr::Instance* island, const game::UnitOwner* owner,
                                                         const qlr::Vector3& near)
{
    // Dock points stand in the loaded island's world only; a side takes
    // its own and those of no side.
    CGame* game = Game();
    qlr::BaseWorld* world = game ? game->GetActionWorld() : nullptr;
    const IslandModel* model = IslandModel::OfEntity(island);
    if (!world || !model || model != game->GetCurrentIsland() || !boundclass::DockPoint)
        return nullptr;
    const VHPlayer* player = PlayerOf(owner);
    if (owner && !player)
        return nullptr;
    game::DockPoint* best = nullptr;
    float bestDistance = 0.0f;
    for (qlr::Entity* it = world->GetNextEntity(nullptr, boundclass::DockPoint); it;
         it = world->GetNextEntity(it, boundclass::DockPoint)) {
        auto* dock = dynamic_cast<game::DockPoint*>(it);
        if (!dock || dock->IsDeleted())
            continue;
        if (player && dock->GetDockPlayer() != 0 && dock->GetDockPlayer() != int(player->GetIndex()))
            continue;
        const qlr::Vector3 at = game->Action2Strategy(dock->GetOrigin());
        const float distance = std::hypot(at.x - near.x, at.y - near.y);
        if (!best || distance < bestDistance) {
            best = dock;
            bestDistance = distance;
        }
    }
    return best;
}

const char* SessionCarrierGameServices::GetDockPointName(qlr::Instance* dockPoint)
{
    const game::DockPoint* dock = AsDockPoint(dockPoint);
    const char* name = dock ? dock->GetName() : nullptr;
    return name ? name : "";
}

void SessionCarrierGameServices::PlaceAt(game::EntityBasic* record, qlr::Instance* dockPoint)
{
    const CGame* game = Game();
    auto* naval = dynamic_cast<game::NavalBasic*>(record);
    const game::DockPoint* dock = AsDockPoint(dockPoint);
    if (!game || !naval || !dock)
        return;
    // The dock point's heading is the way its forward axis points.
    const qlr::Matrix43& matrix = dock->IGetMatrix();
    const float heading = std::atan2(matrix.m[0].y, matrix.m[0].x) * DegreesPerRadian;
    naval->PlaceAt(game->Action2Strategy(dock->GetOrigin()), std::isfinite(heading) ? heading : 0.0f);
}

bool SessionCarrierGameServices::StartAIObject(const game::UnitOwner*, const char*)
{
    return false;
}

qlr::Instance* SessionCarrierGameServices::GetRepairZone(const game::GameEntity*, int)
{
    return nullptr;
}

void SessionCarrierGameServices::LinkMapObject(game::StrategyMapObject* object, game::GameEntity* entity)
{
    if (object)
        object->LinkEntity(entity);
}

void SessionCarrierGameServices::FinishAfterLoad(game::GameEntity* entity)
{
    if (CGame* game = Game())
        game->AddAfterLoadEntity(entity);
}
