#include "ZeveDed/AI/AI.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AILib/AICoverWorld.h"
#include "AILib/AIScriptModuleFunctions.h"
#include "AILib/CoverCollector.h"
#include "AILib/CoverSearch.h"
#include "AILib/Object.h"
#include "ZeveDed/AI/AgentThrottle.h"
#include "ZeveDed/AI/GameAIEventListener.h"
#include "ZeveDed/AI/IslandTacticsSides.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/KeyPoint.h"
#include "ZeveDed/IslandAI/AmbushBehavior.h"
#include "ZeveDed/IslandAI/GroupEntity.h"
#include "ZeveDed/IslandAI/GuardBehavior.h"
#include "ZeveDed/IslandAI/IslandAI.h"
#include "ZeveDed/IslandAI/IslandNames.h"
#include "ZeveDed/IslandAI/IslandTactic.h"
#include "ZeveDed/IslandAI/ReinforcementsBehavior.h"
#include "ZeveDed/IslandAI/StrikeBackBehavior.h"
#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_logseam.h"
#include "math/qlr_intersection.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"

namespace {

// The AI script's "NewFightGroup", which the fight-group pass calls (it
// holds nothing of its own).
tideai::AIScriptModuleFunctions g_scriptFunctions;

} // namespace

AI::AI(qlr::BaseWorld* world) : tideai::AIManager(world)
{
    SetEventSink(std::make_unique<game::GameAIEventListener>());
    SetScriptFunctions(&g_scriptFunctions);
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

namespace {

// The order in which an island's tactics are linked: the behaviours by
// their kind, then the plain tactics.
int LinkRank(const game::IslandTactic* tactic)
{
    if (dynamic_cast<const game::GuardBehavior*>(tactic))
        return 0;
    if (dynamic_cast<const game::AmbushBehavior*>(tactic))
        return 1;
    if (dynamic_cast<const game::ReinforcementsBehavior*>(tactic))
        return 2;
    if (dynamic_cast<const game::StrikeBackBehavior*>(tactic))
        return 3;
    return 4;
}

} // namespace

void AI::LoadGameDataFromWorld(qlr::BaseWorld* world)
{
    if (!world)
        return;
    const GameSession* game = GetGame();
    const bool loadingSave = game && game->IsLoadingGame();
    m_keyPoints.clear();
    std::vector<game::IslandTactic*> behaviours;
    // Each island AI with the index of its first tactic in behaviours.
    std::vector<std::pair<game::IslandAI*, std::size_t>> islandTactics;
    std::size_t islands = 0, groups = 0;
    for (qlr::Entity* entity = world->GetNextEntity(nullptr, nullptr); entity;
         entity = world->GetNextEntity(entity, nullptr)) {
        if (entity->IsDeleted())
            continue;
        if (auto* island = dynamic_cast<game::IslandAI*>(entity)) {
            // A saved game brings its island AI back linked.
            if (loadingSave)
                continue;
            islandTactics.emplace_back(island, behaviours.size());
            LinkIslandAI(*world, *island, behaviours);
            ++islands;
        } else if (dynamic_cast<game::KeyPoint*>(entity)) {
            KeyPointRecord record;
            record.entitySerial = entity->GetSerial();
            record.name = entity->GetName() ? entity->GetName() : "";
            record.position = entity->GetOrigin();
            const int index = static_cast<int>(m_keyPoints.size());
            m_keyPoints.emplace(index, std::move(record));
        } else if (auto* group = dynamic_cast<game::GroupEntity*>(entity)) {
            if (loadingSave)
                continue;
            LinkGroup(*world, *group);
            ++groups;
        }
    }
    // Nothing of the island AI starts in a game with a network host.
    const bool netHost = game && game->GetNetHost();
    if (!netHost) {
        for (game::IslandTactic* behaviour : behaviours)
            behaviour->PostInit();
        for (std::size_t i = 0; i < islandTactics.size(); ++i) {
            const std::size_t end = i + 1 < islandTactics.size() ? islandTactics[i + 1].second : behaviours.size();
            int spawned = 0;
            for (std::size_t t = islandTactics[i].second; t < end; ++t)
                spawned += behaviours[t]->GetSpawnedAtStart();
            const char* name = islandTactics[i].first->GetName();
            qlr::LogSeamF(0, "Island AI %s: spawned %d defenders", name ? name : "", spawned);
        }
    }
    qlr::LogSeamF(0, "AI island set-up: %zu island AIs, %zu tactics %s, %zu groups", islands, behaviours.size(),
                  netHost ? "not started (network game)" : "started", groups);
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

void AI::LinkIslandAI(qlr::BaseWorld& world, game::IslandAI& island, std::vector<game::IslandTactic*>& behaviours)
{
    std::vector<game::IslandTactic*> tactics;
    for (const std::string& name : game::IslandNames::Of(island.GetChildTactics())) {
        auto* tactic = dynamic_cast<game::IslandTactic*>(world.FindNamedEntity(qlr::CStr(name.c_str())));
        if (!tactic || tactic->IsDeleted()) {
            qlr::LogSeamF(4, "Tactics entity %s is referenced in .ent but not present on map. Remove it!", name.c_str());
            continue;
        }
        // A tactic named twice is linked once.
        if (std::find(tactics.begin(), tactics.end(), tactic) == tactics.end())
            tactics.push_back(tactic);
    }
    std::stable_sort(tactics.begin(), tactics.end(),
                     [](const game::IslandTactic* a, const game::IslandTactic* b) { return LinkRank(a) < LinkRank(b); });
    for (game::IslandTactic* tactic : tactics) {
        tactic->Link(island);
        behaviours.push_back(tactic);
    }
    // The tactics work for the side that holds the island.
    if (game::IslandTacticsSides* sides = game::IslandTacticsSides::Get())
        island.SetTacticsPlayer(sides->GetIslandDefenderSide());
}

void AI::LinkGroup(qlr::BaseWorld& world, game::GroupEntity& group)
{
    for (const std::string& name : game::IslandNames::Of(group.GetMembers())) {
        auto* member = dynamic_cast<game::GameEntity*>(world.FindNamedEntity(qlr::CStr(name.c_str())));
        if (!member || member->IsDeleted()) {
            qlr::LogSeamF(4, "Group unit %s is referenced in .ent but not present on map. Remove it!", name.c_str());
            continue;
        }
        group.JoinMember(member);
    }
    if (!group.BuildSquad(-1))
        group.Disband();
}
