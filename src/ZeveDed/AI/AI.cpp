#include "ZeveDed/AI/AI.h"

#include <memory>

#include "AILib/AICoverWorld.h"
#include "AILib/CoverCollector.h"
#include "AILib/CoverSearch.h"
#include "AILib/Object.h"
#include "ZeveDed/AI/AgentThrottle.h"
#include "ZeveDed/AI/GameAIEventSink.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Shell/GameSession.h"
#include "math/qlr_intersection.h"
#include "world/qlr_entity.h"

AI::AI(qlr::BaseWorld* world) : tideai::AIManager(world)
{
    SetEventSink(std::make_unique<game::GameAIEventSink>());
}

tideai::AIManager* AI::CreateInstance(qlr::BaseWorld* world)
{
    return new AI(world);
}

bool AI::Init()
{
    tideai::AIManager::Init();
    auto search = std::make_unique<CoverSearch>(std::make_unique<AICoverWorld>(*this));
    search->SetCollector(std::make_unique<CoverCollector>(search->GetWorld()));
    search->RegisterAgentSize(kInfantryType, qlr::AAB(-32.0f, -32.0f, 0.0f, 32.0f, 32.0f, 64.0f));
    search->RegisterAgentSize(kVehicleType, qlr::AAB(-128.0f, -128.0f, 0.0f, 128.0f, 128.0f, 96.0f));
    SetCoverSearch(std::move(search));
    return true;
}

void AI::RemoveObject(Object* object)
{
    // Only a dynamic object leaves: a static one stays as it is.
    const bool leaving = object && IsListed(object) && !object->IsStatic();
    tideai::AIManager::RemoveObject(object);
    if (!leaving)
        return;
    if (auto* unit = dynamic_cast<game::InteractiveEntity*>(object->GetEntity()))
        unit->OnAIRemoved(*object);
}

void AI::Update(int frameStamp, float timeSlice)
{
    tideai::AIManager::Update(frameStamp, timeSlice);
    LimitActiveUnits();
}

unsigned AI::LimitActiveUnits()
{
    const GameSession* game = GetGame();
    if (!game || game->IsClient())
        return 0;
    return AgentThrottle::Run(*this, game->GetControlledUnit());
}

void AI::QueryPlayerEntitiesInSphere(const qlr::Vector3& centre, float radius,
                                     std::vector<std::pair<float, qlr::Entity*>>& out) const
{
    const GameSession* game = GetGame();
    if (!game)
        return;
    std::vector<qlr::Entity*> entities;
    game->CollectCarriersAtCurrentIsland(entities);
    const float radiusSq = radius * radius;
    for (qlr::Entity* entity : entities) {
        if (!entity || !entity->GetInstance())
            continue;
        const qlr::AAB& box = entity->GetBBox();
        if (qlr::IntersectionSphereAABB(centre, radiusSq, box.min, box.max))
            out.emplace_back(qlr::Vector3::DistanceSq(centre, entity->GetOrigin()), entity);
    }
}
