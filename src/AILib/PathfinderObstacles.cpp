// The pathfinder's dynamic obstacles and the clearance queries against them.
#include <algorithm>
#include <cmath>

#include "AILib/AIManager.h"
#include "AILib/AddToObstacleList.h"
#include "AILib/CellCollector.h"
#include "AILib/NavPath.h"
#include "AILib/Object.h"
#include "AILib/ObjectIndex.h"
#include "AILib/ObjectIndexCell.h"
#include "AILib/ObstacleShape.h"
#include "AILib/Pathfinder.h"
#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "AILib/Pathfinding/StampShapeLease.h"
#include "AILib/PointCellLocator.h"
#include "AILib/RemoveFromObstacleList.h"
#include "AILib/ScopedMutexLock.h"

namespace {

ObjectIndex* IndexOfManager()
{
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    return manager ? manager->GetObjectIndex() : nullptr;
}

float SqrDistance2D(const qlr::Vector3& a, const qlr::Vector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool IsSmallVector(const qlr::Vector3& v)
{
    return std::fabs(v.x) < 0.001f && std::fabs(v.y) < 0.001f && std::fabs(v.z) < 0.001f;
}

// The squared x-y distance from the point to the box (0 inside it).
float SqrDistanceToBox2D(const qlr::Vector3& p, const qlr::AAB& box)
{
    const float dx = std::max({box.min.x - p.x, 0.0f, p.x - box.max.x});
    const float dy = std::max({box.min.y - p.y, 0.0f, p.y - box.max.y});
    return dx * dx + dy * dy;
}

qlr::AAB SegmentBox(const qlr::Vector3& from, const qlr::Vector3& to)
{
    return qlr::AAB(std::min(from.x, to.x), std::min(from.y, to.y), std::min(from.z, to.z), std::max(from.x, to.x),
                    std::max(from.y, to.y), std::max(from.z, to.z));
}

// The cells the box touches, in the index's order.
void CollectCells(ObjectIndex& index, const qlr::AAB& box, std::vector<ObjectIndexCell*>& out)
{
    CellCollector collector;
    if (!index.Query(box, &collector))
        return;
    for (int i = 0; i < collector.GetResultCount(); ++i)
        out.push_back(collector.GetResult(i));
}

const Object* OwnerOf(const ObstacleShape& shape)
{
    return shape.GetOwnerObject();
}

// The point test of one shape for IsPointClear: true when the shape lets
// the point through.
bool PointPasses(const ObstacleShape& shape, const qlr::Vector3& point, const Object* object, float time)
{
    const Object* owner = OwnerOf(shape);
    if ((owner && owner == object) || !shape.IsBlocking())
        return true;
    qlr::Vector3 at = point;
    if (owner) {
        qlr::Vector3 velocity;
        owner->GetVelocityLocked(velocity);
        if (std::fabs(velocity.x) >= ObstacleShape::kMovingSpeed || std::fabs(velocity.y) >= ObstacleShape::kMovingSpeed ||
            std::fabs(velocity.z) >= ObstacleShape::kMovingSpeed)
            at = point - velocity * time;
    }
    return shape.IsFree(at, object);
}

bool Seen(const std::vector<const ObstacleShape*>& seen, const ObstacleShape* shape)
{
    return std::find(seen.begin(), seen.end(), shape) != seen.end();
}

} // namespace

std::size_t Pathfinder::FindRecord(const ObstacleShape* shape) const
{
    for (std::size_t i = 0; i < m_obstacles.size(); ++i)
        if (m_obstacles[i].shape == shape)
            return i;
    return m_obstacles.size();
}

const ObstacleRecord* Pathfinder::FindObstacle(const ObstacleShape* shape) const
{
    const std::size_t at = FindRecord(shape);
    return at < m_obstacles.size() ? &m_obstacles[at] : nullptr;
}

void Pathfinder::AddObstacle(ObstacleShape* shape)
{
    if (!shape)
        return;
    ObstacleRecord record(shape);
    ScopedMutexLock hold(&m_obstacleLock);
    record.lease = std::make_shared<StampShapeLease>(*shape, m_obstacleLockHolder);
    if (const Object* owner = OwnerOf(*shape)) {
        qlr::Vector3 position;
        owner->GetPositionLocked(position);
        shape->SetCentre(position);
    }
    shape->GetWorldBox(record.box);
    {
        ScopedMutexLock records(&m_recordLock);
        m_obstacles.push_back(record);
    }
    ObjectIndex* index = IndexOfManager();
    if (!index)
        return;
    AddToObstacleList add(shape);
    index->Query(record.box, &add);
}

int Pathfinder::RemoveObstacle(ObstacleShape* shape)
{
    const std::size_t at = FindRecord(shape);
    if (at == m_obstacles.size())
        return -1;
    ObstacleRecord record = m_obstacles[at];
    {
        ScopedMutexLock records(&m_recordLock);
        m_obstacles.erase(m_obstacles.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // The graphs' jobs still queued for the shape stamp nothing from here
    // on; the removal below finds the record by the lease's serial.
    if (record.lease)
        record.lease->Withdraw();
    if (record.applied)
        ApplyObstacle(record, false, true);
    // The shape leaves the cells it is listed in: those of the box it was
    // last filed under.
    ObjectIndex* index = IndexOfManager();
    if (!index || !record.HasBox())
        return 0;
    ScopedMutexLock hold(&m_obstacleLock);
    RemoveFromObstacleList remove(shape);
    index->Query(record.box, &remove);
    return 0;
}

void Pathfinder::SetObstacleBlocking(ObstacleShape* shape, bool blocking)
{
    // Shapes that were never registered (the routes of paths, switched on
    // and off on the pathfinder's thread) are looked up under the records'
    // lock; the records change on the main thread only.
    {
        ScopedMutexLock records(&m_recordLock);
        if (FindRecord(shape) == m_obstacles.size())
            return;
    }
    const std::size_t at = FindRecord(shape);
    ObstacleRecord& record = m_obstacles[at];
    if (blocking && !record.blocking && record.applied)
        ApplyObstacle(record, true, false);
    else if (!blocking && record.blocking && record.applied)
        ApplyObstacle(record, false, false);
    // ApplyObstacle may have come back here through the shape; the record
    // is looked up again.
    const std::size_t again = FindRecord(shape);
    if (again < m_obstacles.size())
        m_obstacles[again].blocking = blocking;
}

void Pathfinder::ApplyObstacle(ObstacleRecord& record, bool add, bool removal)
{
    ObstacleShape* shape = record.shape;
    const int id = shape->AffectsClusters() ? kClusterObstacleAgent : kObstacleAgent;
    NavGraphRegistry* registry = GetRegistry(kGroundClass);
    // The shape's flags are read by the clearance queries under the
    // obstacle lock.
    if (add) {
        if (registry && record.lease) {
            record.lease->Refresh();
            registry->AddObstacle(record.lease, id);
        }
        // The graphs carry it now: the dynamic tests pass it over.
        {
            ScopedMutexLock hold(&m_obstacleLock);
            shape->SetFlag(ObstacleShape::kBlocking, false);
        }
        record.blocking = true;
        record.applied = true;
    } else {
        if (registry && record.lease)
            registry->RemoveObstacle(record.lease, id, removal);
        record.applied = false;
        if (record.blocking) {
            ScopedMutexLock hold(&m_obstacleLock);
            shape->SetFlag(ObstacleShape::kBlocking, true);
        }
    }
    ScopedMutexLock hold(&m_queueLock);
    ReleaseBlockedPaths(*shape);
}

void Pathfinder::ReleaseBlockedPaths(const ObstacleShape& shape)
{
    // A released path stays with its follower (and listed as handed out)
    // until the follower hands it back; it builds and follows no more.
    const Object* owner = OwnerOf(shape);
    for (NavPath* path : m_outstanding)
        if (!path->IsStopped() && (!owner || path->GetObject() != owner) && path->IsBlockedBy(shape))
            path->Release();
}

void Pathfinder::UpdateObstacles()
{
    for (std::size_t i = 0; i < m_obstacles.size(); ++i) {
        if (!m_obstacles[i].blocking)
            continue;
        ObstacleShape* shape = m_obstacles[i].shape;
        qlr::Vector3 p;
        shape->GetPosition(p);
        {
            // The queries test the shape under the obstacle lock.
            ScopedMutexLock hold(&m_obstacleLock);
            shape->SetCentre(p);
        }
        const float pitch = shape->GetPitch();
        ObstacleRecord& record = m_obstacles[i];
        const bool moved = SqrDistance2D(p, record.lastPosition) > kMoveSqrDistance ||
                           (pitch != record.lastPitch && shape->RotationMatters(pitch - record.lastPitch));
        if (moved) {
            if (record.applied && shape->IsStampable())
                ApplyObstacle(record, false, false);
            record.stillSince = ObstacleRecord::kNotTiming;
            UpdateObstacleCells(record);
            record.lastPosition = p;
            record.lastPitch = pitch;
        } else if (!record.applied && shape->IsStampable()) {
            const float now = Now();
            if (record.stillSince < 0.0f)
                record.stillSince = now;
            else if (now - record.stillSince >= kStillTime)
                ApplyObstacle(record, true, false);
        }
    }
}

void Pathfinder::UpdateObstacleCells(ObstacleRecord& record)
{
    ObjectIndex* index = IndexOfManager();
    ScopedMutexLock hold(&m_obstacleLock);
    const qlr::AAB old = record.box;
    const bool hadBox = record.HasBox();
    record.shape->GetWorldBox(record.box);
    if (!index)
        return;
    // Out of the old box's cells, into the new box's: a cell both touch
    // keeps it (the lists are read under the obstacle lock only).
    if (hadBox) {
        RemoveFromObstacleList remove(record.shape);
        index->Query(old, &remove);
    }
    AddToObstacleList add(record.shape);
    index->Query(record.box, &add);
}

// ---- clearance queries

bool Pathfinder::IsPointClear(const qlr::Vector3& point, const Object* object, float time,
                              const std::vector<ObjectIndexCell*>* cells)
{
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    ObjectIndex* index = manager ? manager->GetObjectIndex() : nullptr;
    if (!index)
        return true;
    Pathfinder* self = dynamic_cast<Pathfinder*>(manager->GetPathfinder());
    const qlr::CMutex* lock = self ? &self->m_obstacleLock : nullptr;
    std::vector<ObjectIndexCell*> found;
    if (!cells) {
        PointCellLocator locator(point);
        index->Query(qlr::AAB(point, point), &locator);
        if (!locator.GetCell())
            return true;
        found.push_back(locator.GetCell());
        cells = &found;
    }
    for (ObjectIndexCell* cell : *cells) {
        ScopedMutexLock hold(lock);
        const auto& list = cell->GetObstacles();
        for (unsigned i = 0; i < list.Count(); ++i) {
            const ObstacleShape* shape = dynamic_cast<const ObstacleShape*>(list[i].shape);
            if (shape && !PointPasses(*shape, point, object, time))
                return false;
        }
    }
    return true;
}

bool Pathfinder::IsSegmentClear(const qlr::Vector3& from, const qlr::Vector3& to, const Object* object,
                                std::pair<qlr::Vector3, qlr::Vector3>* hits, float)
{
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    ObjectIndex* index = manager ? manager->GetObjectIndex() : nullptr;
    if (!index || (object && !object->IsAlive()))
        return true;
    Pathfinder* self = dynamic_cast<Pathfinder*>(manager->GetPathfinder());
    const qlr::CMutex* lock = self ? &self->m_obstacleLock : nullptr;
    std::vector<ObjectIndexCell*> cells;
    std::vector<const ObstacleShape*> seen;
    const qlr::Vector3 zero(0.0f, 0.0f, 0.0f);
    qlr::Vector3 entry = to;
    qlr::Vector3 exit = from;
    float bestEntry = SqrDistance2D(from, to);
    float bestExit = bestEntry;
    bool clear = true;
    CollectCells(*index, SegmentBox(from, to), cells);
    for (ObjectIndexCell* cell : cells) {
        ScopedMutexLock hold(lock);
        const auto& list = cell->GetObstacles();
        for (unsigned i = 0; i < list.Count(); ++i) {
            const ObstacleShape* shape = dynamic_cast<const ObstacleShape*>(list[i].shape);
            if (!shape || Seen(seen, shape))
                continue;
            seen.push_back(shape);
            const Object* owner = OwnerOf(*shape);
            if ((owner && owner == object) || !shape->IsBlocking() || (owner && !owner->IsAlive()))
                continue;
            qlr::Vector3 h1 = zero;
            qlr::Vector3 h2 = zero;
            if (shape->IsSegmentFree(from, to, h1, h2, object))
                continue;
            clear = false;
            if (IsSmallVector(h1))
                continue;
            if (!IsSmallVector(entry)) {
                const float d = SqrDistance2D(h1, from);
                if (d < bestEntry) {
                    bestEntry = d;
                    entry = h1;
                }
            }
            if (IsSmallVector(h2)) {
                exit = zero;
            } else if (!IsSmallVector(exit)) {
                const float d = SqrDistance2D(h2, to);
                if (d < bestExit) {
                    bestExit = d;
                    exit = h2;
                }
            }
        }
    }
    if (hits)
        *hits = {entry, exit};
    return clear;
}

int Pathfinder::FindBlockers(const qlr::Vector3& from, const qlr::Vector3& to, const Object* object,
                             std::vector<ObstacleShape*>& list, const std::set<const ObstacleShape*>& exclude)
{
    int flags = 0;
    list.clear();
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    ObjectIndex* index = manager ? manager->GetObjectIndex() : nullptr;
    if (!index)
        return flags;
    Pathfinder* self = dynamic_cast<Pathfinder*>(manager->GetPathfinder());
    const qlr::CMutex* lock = self ? &self->m_obstacleLock : nullptr;
    std::vector<ObjectIndexCell*> cells;
    std::vector<const ObstacleShape*> seen;
    CollectCells(*index, SegmentBox(from, to), cells);
    for (ObjectIndexCell* cell : cells) {
        ScopedMutexLock hold(lock);
        const auto& entries = cell->GetObstacles();
        for (unsigned i = 0; i < entries.Count(); ++i) {
            ObstacleShape* shape = dynamic_cast<ObstacleShape*>(entries[i].shape);
            if (!shape || Seen(seen, shape) || exclude.count(shape) != 0)
                continue;
            seen.push_back(shape);
            const Object* owner = OwnerOf(*shape);
            if ((owner && owner == object) || (owner && !owner->IsAlive()))
                continue;
            if (!shape->IsFree(from, object)) {
                flags |= 1;
                list.push_back(shape);
            }
            if (!shape->IsFree(to, object)) {
                flags |= 2;
                list.push_back(shape);
            }
            qlr::Vector3 h1;
            qlr::Vector3 h2;
            if (!shape->IsSegmentFree(from, to, h1, h2, object)) {
                flags |= 4;
                list.push_back(shape);
            }
        }
    }
    return flags;
}

void Pathfinder::FixPath(std::vector<qlr::Vector3>& points, const Object* object)
{
    const AITuningRecord* nav = object ? object->GetNavigationProfile() : nullptr;
    const float margin = nav ? nav->radius : 0.0f;
    std::set<const ObstacleShape*> exclude;
    std::vector<ObstacleShape*> list;
    std::vector<qlr::Vector3> detour;
    for (int pass = 0; pass < kFixPasses; ++pass) {
        bool removed = false;
        std::size_t s = 0;
        while (s + 1 < points.size()) {
            const int flags = FindBlockers(points[s], points[s + 1], object, list, exclude);
            if (flags & 1) {
                points.erase(points.begin() + static_cast<std::ptrdiff_t>(s));
                removed = true;
                continue;
            }
            if (flags & 2) {
                points.erase(points.begin() + static_cast<std::ptrdiff_t>(s + 1));
                removed = true;
                continue;
            }
            if (!(flags & 4)) {
                ++s;
                continue;
            }
            ObstacleShape* nearest = nullptr;
            float best = 0.0f;
            for (ObstacleShape* shape : list) {
                if (exclude.count(shape) != 0)
                    continue;
                qlr::AAB box;
                shape->GetWorldBox(box);
                const float d = SqrDistanceToBox2D(points[s], box);
                if (!nearest || d < best) {
                    nearest = shape;
                    best = d;
                }
            }
            if (!nearest) {
                ++s;
                continue;
            }
            detour.clear();
            nearest->FindDetour(points[s], points[s + 1], margin, detour);
            // Tried once per call, whether it gave a way round or not, so
            // that a shape without a detour cannot hold the walk.
            exclude.insert(nearest);
            points.insert(points.begin() + static_cast<std::ptrdiff_t>(s + 1), detour.begin(), detour.end());
        }
        if (!removed)
            break;
    }
}
