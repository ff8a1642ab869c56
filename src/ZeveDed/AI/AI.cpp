#include "ZeveDed/AI/AI.h"

#include <memory>

#include "AILib/AICoverWorld.h"
#include "AILib/CoverCollector.h"
#include "AILib/CoverSearch.h"
#include "AILib/Object.h"
#include "ZeveDed/AI/AgentThrottle.h"
#include "ZeveDed/AI/GameAIEventSink.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/KeyPoint.h"
#include "world/qlr_baseworld.h"
#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_logseam.h"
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

bool AI::AddObject(Object* object)
{
    if (!tideai::AIManager::AddObject(object))
        return false;
    if (m_keyPointGrid && object->GetType() != kNoGridCellType && !m_gridCells.count(object->GetSerial()))
        PlaceOnGrid(*object);
    return true;
}

void AI::RemoveObject(Object* object)
{
    // Only a dynamic object leaves: a static one stays as it is.
    const bool leaving = object && IsListed(object) && !object->IsStatic();
    tideai::AIManager::RemoveObject(object);
    if (object)
        m_gridCells.erase(object->GetSerial());
    if (!leaving)
        return;
    if (auto* unit = dynamic_cast<game::InteractiveEntity*>(object->GetEntity()))
        unit->OnAIRemoved(*object);
}

void AI::Update(int frameStamp, float timeSlice)
{
    if (m_keyPointGrid)
        for (Object* object : GetDynamicObjects()) {
            const auto cell = m_gridCells.find(object->GetSerial());
            if (cell == m_gridCells.end())
                continue;
            qlr::Vector3 position;
            object->GetPositionLocked(position);
            if (qlr::Vector3::DistanceSq(position, object->GetIndexedPosition()) >
                Object::kRefileDistance * Object::kRefileDistance)
                cell->second = m_keyPointGrid->FindNearestCell(qlr::Vector2(position.x, position.y), -1);
        }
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

void AI::LoadGameDataFromWorld(qlr::BaseWorld* world)
{
    if (!world)
        return;
    m_keyPoints.clear();
    for (qlr::Entity* entity = world->GetNextEntity(nullptr, nullptr); entity;
         entity = world->GetNextEntity(entity, nullptr)) {
        if (entity->IsDeleted() || !dynamic_cast<game::KeyPoint*>(entity))
            continue;
        KeyPointRecord record;
        record.entitySerial = entity->GetSerial();
        record.name = entity->GetName() ? entity->GetName() : "";
        record.position = entity->GetOrigin();
        const int index = static_cast<int>(m_keyPoints.size());
        m_keyPoints.emplace(index, std::move(record));
    }
    std::vector<qlr::Vector2> points;
    for (const auto& [index, record] : m_keyPoints)
        points.emplace_back(record.position.x, record.position.y);
    m_keyPointGrid = KeyPointGrid::Make(points);
    std::size_t placed = 0;
    if (m_keyPointGrid)
        for (Object* object : GetDynamicObjects())
            if (object->GetType() != kNoGridCellType && object->GetType() != kLateGridCellType &&
                !m_gridCells.count(object->GetSerial())) {
                PlaceOnGrid(*object);
                ++placed;
            }
    qlr::LogSeamF(0, "AI key points: %zu, %s, %zu objects placed on it", m_keyPoints.size(),
                  m_keyPointGrid ? "a grid over them" : "no grid", placed);
}

std::optional<int> AI::GetGridCell(const Object& object) const
{
    const auto cell = m_gridCells.find(object.GetSerial());
    if (cell == m_gridCells.end())
        return std::nullopt;
    return cell->second;
}

void AI::PlaceOnGrid(Object& object)
{
    qlr::Vector3 position;
    object.GetPositionLocked(position);
    m_gridCells[object.GetSerial()] = m_keyPointGrid->FindNearestCell(qlr::Vector2(position.x, position.y), -1);
}
