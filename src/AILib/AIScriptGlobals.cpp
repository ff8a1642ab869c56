#include "AILib/AIScriptGlobals.h"

#include "AILib/AIManager.h"
#include "AILib/Cover.h"
#include "AILib/NavShapeRegistry.h"
#include "AILib/NearestWaypointSearch.h"
#include "AILib/Object.h"
#include "AILib/ObjectIndex.h"
#include "AILib/ObjectIndexCell.h"
#include "AILib/Player.h"
#include "AILib/SphereQueryCells.h"
#include "AILib/WPInst.h"
#include "script/qlr_scriptlibrary.h"
#include "script/qlr_scriptvariable.h"

namespace {

// The filters of the extended query.
struct SphereFilter {
    const Player* player = nullptr;
    bool includeEnemies = true;
    bool includeOthers = true;
    bool movingOnly = false;

    bool Passes(const Object& object) const
    {
        if (player && !(includeEnemies && includeOthers)) {
            const Player* side = dynamic_cast<const Player*>(object.GetPlayer());
            if (!(player->IsEnemyOf(side) ? includeEnemies : includeOthers))
                return false;
        }
        if (movingOnly) {
            const AITuningRecord* profile = object.GetNavigationProfile();
            if (!profile || profile->movementKind == 0)
                return false;
        }
        return true;
    }
};

ObjectIndex* Index()
{
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    return manager ? manager->GetObjectIndex() : nullptr;
}

const qlr::Vector3* VectorArg(qlr::IVariable** args, unsigned index)
{
    return args && args[index] ? static_cast<const qlr::Vector3*>(args[index]->p) : nullptr;
}

float FloatArg(qlr::IVariable** args, unsigned index)
{
    return args && args[index] ? args[index]->f : 0.0f;
}

bool BoolArg(qlr::IVariable** args, unsigned index)
{
    return args && args[index] && args[index]->i != 0;
}

// The sphere query over the cells the scratch list collects; the array is
// argument arrayArg, the count the one after it.
void QueryBySphere(qlr::IVariable** args, qlr::Variable* result, unsigned arrayArg, SphereQueryCells& cells,
                   const SphereFilter& filter)
{
    const qlr::Variable* declared = qlr::scriptlib::ParmDef(arrayArg);
    const unsigned size = declared && declared->IsPtr() ? declared->ArraySize() : 0u;
    auto* elements = args && args[arrayArg] ? static_cast<qlr::IVariable*>(args[arrayArg]->p) : nullptr;
    qlr::IVariable* count = args ? args[arrayArg + 1] : nullptr;
    if (!elements)
        return;
    for (unsigned i = 0; i < size; ++i)
        elements[i].SetPtr(nullptr);
    if (count)
        count->SetInt(0);
    if (size == 0)
        return;
    const auto answer = [result](bool found) {
        if (result)
            result->value.SetInt(found ? 1 : 0);
    };
    const qlr::Vector3* centre = VectorArg(args, 0);
    const float radius = FloatArg(args, 1);
    ObjectIndex* index = Index();
    cells.Clear();
    if (!centre || !index) {
        answer(false);
        return;
    }
    const qlr::Vector3 half(radius, radius, 0.0f);
    if (!index->Query(qlr::AAB(*centre - half, *centre + half), &cells)) {
        answer(false);
        return;
    }
    const float limit = radius * radius;
    unsigned taken = 0;
    for (ObjectIndexCell* cell : cells.GetCells())
        for (const ObjectListEntry& entry : cell->GetObjects()) {
            Object* object = entry.object;
            if (!object || !(object->GetTargeting().GetHealth() > 0.0f))
                continue;
            qlr::Vector3 at;
            object->GetPositionLocked(at);
            const float dx = at.x - centre->x;
            const float dy = at.y - centre->y;
            if (!(dx * dx + dy * dy <= limit) || !filter.Passes(*object))
                continue;
            elements[taken].SetPtr(static_cast<qlr::Instance*>(object));
            ++taken;
            if (count)
                count->SetInt(static_cast<int>(taken));
            if (taken == size) {
                answer(true);
                return;
            }
        }
    answer(true);
}

WPInst* FindWaypoint(const qlr::Vector3& centre, float radius, qlr::Instance* threat, qlr::Instance* excluded,
                     int kind)
{
    ObjectIndex* index = Index();
    if (!index)
        return nullptr;
    qlr::Vector3 threatPoint(0.0f, 0.0f, 0.0f);
    if (const Object* object = dynamic_cast<const Object*>(threat))
        object->GetPositionLocked(threatPoint);
    return NearestWaypointSearch::Find(*index, centre, threatPoint, kind, radius,
                                       dynamic_cast<const WPInst*>(excluded));
}

} // namespace

float AIScriptGlobals::GetHeight(const qlr::Vector3& point)
{
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    NavShapeRegistry* shapes = manager ? manager->GetNavShapes() : nullptr;
    return shapes ? shapes->GetHeight(point, 0.0f, nullptr, false) : 0.0f;
}

void AIScriptGlobals::QueryUnitsBySphere(qlr::IVariable** args, qlr::Variable* result)
{
    static SphereQueryCells cells;
    QueryBySphere(args, result, 2, cells, SphereFilter());
}

void AIScriptGlobals::QueryUnitsBySphereEx(qlr::IVariable** args, qlr::Variable* result)
{
    static SphereQueryCells cells;
    SphereFilter filter;
    filter.player = args && args[2] ? dynamic_cast<const Player*>(static_cast<qlr::Instance*>(args[2]->p)) : nullptr;
    filter.includeEnemies = BoolArg(args, 3);
    filter.includeOthers = BoolArg(args, 4);
    filter.movingOnly = BoolArg(args, 5);
    QueryBySphere(args, result, 6, cells, filter);
}

qlr::Vector3 AIScriptGlobals::FindClosestWayPoint(const qlr::Vector3& centre, float radius, qlr::Instance* excluded)
{
    ObjectIndex* index = Index();
    if (!index)
        return qlr::Vector3(0.0f, 0.0f, 0.0f);
    // Any waypoint: the radius bounds only the box.
    NearestWaypointSearch search(centre, qlr::Vector3(0.0f, 0.0f, 0.0f), NearestWaypointSearch::kAnyWaypoint,
                                 kAnyWaypointStart, dynamic_cast<const WPInst*>(excluded));
    const qlr::Vector3 half(radius, radius, radius);
    if (!index->Query(qlr::AAB(centre - half, centre + half), &search) || !search.GetResult())
        return qlr::Vector3(0.0f, 0.0f, 0.0f);
    return search.GetResult()->GetPosition();
}

WPInst* AIScriptGlobals::FindClosestCoverPoint(const qlr::Vector3& centre, float radius, qlr::Instance* threat,
                                               qlr::Instance* excluded)
{
    return FindWaypoint(centre, radius, threat, excluded, NearestWaypointSearch::kCoverPoint);
}

void AIScriptGlobals::FindClosestCover(qlr::IVariable** args, qlr::Variable* result)
{
    if (!result)
        return;
    result->value.SetPtr(nullptr);
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    const auto instanceArg = [args](unsigned index) {
        return args && args[index] ? static_cast<qlr::Instance*>(args[index]->p) : nullptr;
    };
    const auto* agent = dynamic_cast<const Object*>(instanceArg(0));
    const auto* threat = dynamic_cast<const Object*>(instanceArg(3));
    const qlr::Vector3* point = VectorArg(args, 1);
    if (!manager || !agent || !threat || !point)
        return;
    qlr::Vector3 threatAt;
    threat->GetPositionLocked(threatAt);
    int slot = -1;
    const Cover* previous = Cover::FromInstance(instanceArg(5));
    Cover* cover = manager->FindCover(threatAt, *point, *agent, FloatArg(args, 2), previous, &slot);
    if (!cover)
        return;
    if (args && args[4])
        args[4]->SetInt(slot);
    result->value.SetPtr(static_cast<qlr::Instance*>(cover));
}

WPInst* AIScriptGlobals::FindClosestSnipePoint(const qlr::Vector3& centre, float radius, qlr::Instance* threat,
                                               qlr::Instance* excluded)
{
    return FindWaypoint(centre, radius, threat, excluded, NearestWaypointSearch::kSnipePoint);
}
