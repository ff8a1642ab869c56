#include "AILib/AICoverWorld.h"

#include "AILib/AIManager.h"
#include "AILib/ObjectIndex.h"
#include "AILib/ObjectIndexCell.h"
#include "AILib/Pathfinder.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "world/qlr_baseworld.h"

namespace {
// The world's static and dynamic entities.
constexpr qlr::uint kEntityLists = 3;
} // namespace

float AICoverWorld::GetCoverTime() const { return m_manager.GetWorldTime(); }

qlr::ScriptModule* AICoverWorld::GetCoverModule() const { return m_manager.GetScriptModule(); }

const NavUnit* AICoverWorld::FindCoverTemplate(int objectType) const
{
    return m_manager.FindTemplateByType(objectType);
}

const NavGraph* AICoverWorld::GetCoverGraph() const
{
    const auto* pathfinder = dynamic_cast<const Pathfinder*>(m_manager.GetPathfinder());
    const NavGraphRegistry* registry = pathfinder ? pathfinder->GetRegistry(Pathfinder::kGroundClass) : nullptr;
    return registry ? registry->GetGraph(0, 0) : nullptr;
}

bool AICoverWorld::GetCoverGroundHeight(float x, float y, float& z) const { return m_manager.GetGroundHeight(x, y, z); }

bool AICoverWorld::QueryCoverEntities(const qlr::AAB& box, qlr::EntityIterator& iterator)
{
    qlr::BaseWorld* world = m_manager.GetWorld();
    return world && world->QueryEntitiesByAABB(nullptr, box, &iterator, kEntityLists);
}

void AICoverWorld::QueryPlayerEntitiesInSphere(const qlr::Vector3& centre, float radius,
                                               std::vector<std::pair<float, qlr::Entity*>>& out)
{
    m_manager.QueryPlayerEntitiesInSphere(centre, radius, out);
}

bool AICoverWorld::CollectCoverWaypoints(const qlr::AAB& box, std::vector<WPInst*>& out)
{
    ObjectIndex* index = m_manager.GetObjectIndex();
    m_cells.Clear();
    if (!index || !index->Query(box, &m_cells))
        return false;
    for (ObjectIndexCell* cell : m_cells.GetCells())
        for (WPInst* waypoint : cell->GetWaypoints())
            out.push_back(waypoint);
    return true;
}
