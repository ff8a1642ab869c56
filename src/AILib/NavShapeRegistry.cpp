#include "AILib/NavShapeRegistry.h"

#include <algorithm>

#include "AILib/ObjectIndex.h"
#include "AILib/ObjectIndexCell.h"
#include "AILib/PointCellLocator.h"
#include "AILib/QueryVisitor.h"

namespace {

// Files the shape in every cell the box walk reaches (once per cell).
class FileShape : public QueryVisitor {
public:
    explicit FileShape(NavShape* shape) : m_shape(shape) {}

    bool Visit(ObjectIndexCell& cell, const qlr::Vector2&, const qlr::Vector2&) override
    {
        if (cell.GetNavShapes().Find(m_shape) < 0)
            cell.GetNavShapes().Insert(m_shape);
        return true;
    }

private:
    NavShape* m_shape;
};

// Takes the shape out of every cell the box walk reaches.
class UnfileShape : public QueryVisitor {
public:
    explicit UnfileShape(NavShape* shape) : m_shape(shape) {}

    bool Visit(ObjectIndexCell& cell, const qlr::Vector2&, const qlr::Vector2&) override
    {
        qlr::Array<NavShape*>& shapes = cell.GetNavShapes();
        for (qlr::uint i = 0; i < shapes.Count();) {
            if (shapes[i] == m_shape)
                shapes.RemoveAt(i);
            else
                ++i;
        }
        return true;
    }

private:
    NavShape* m_shape;
};

void KeepNearer(SegmentHit& best, const NavShape& shape, const qlr::Vector3& from, const qlr::Vector3& to)
{
    SegmentHit hit;
    shape.IntersectSegment(hit, from, to);
    if (hit.IsHit() && hit.fraction < best.fraction)
        best = hit;
}

// Casts the segment on the shapes of the cells along it, each shape once per
// cast: a shape carries the number of the last cast that asked it.
class CastSegment : public QueryVisitor {
public:
    CastSegment(SegmentHit& best, std::int32_t request, const qlr::Vector3& from, const qlr::Vector3& to)
        : m_best(best), m_request(request), m_from(from), m_to(to)
    {
    }

    bool Visit(ObjectIndexCell& cell, const qlr::Vector2&, const qlr::Vector2&) override
    {
        for (NavShape* shape : cell.GetNavShapes()) {
            if (shape->GetLastRequest() == m_request)
                continue;
            shape->SetLastRequest(m_request);
            KeepNearer(m_best, *shape, m_from, m_to);
        }
        return true;
    }

private:
    SegmentHit& m_best;
    std::int32_t m_request;
    qlr::Vector3 m_from;
    qlr::Vector3 m_to;
};

bool Holds(const std::vector<std::unique_ptr<NavShape>>& shapes, const NavShape* shape)
{
    return std::any_of(shapes.begin(), shapes.end(), [shape](const auto& held) { return held.get() == shape; });
}

} // namespace

NavShapeRegistry::NavShapeRegistry(ObjectIndex* index) : m_index(index) {}

NavShapeRegistry::~NavShapeRegistry()
{
    m_lock.Lock();
    // The cells forget the shapes before they go.
    for (const std::unique_ptr<NavShape>& shape : m_positional)
        if (m_index) {
            UnfileShape unfile(shape.get());
            m_index->Query(shape->GetWorldBox(), &unfile);
        }
    m_positional.clear();
    m_global.clear();
    m_lock.Unlock();
}

NavShape* NavShapeRegistry::Add(std::unique_ptr<NavShape> shape)
{
    if (!shape)
        return nullptr;
    m_lock.Lock();
    NavShape* added = shape.get();
    if (added->IsGlobal()) {
        if (!Holds(m_global, added))
            m_global.push_back(std::move(shape));
    } else if (!Holds(m_positional, added)) {
        m_positional.push_back(std::move(shape));
        if (m_index) {
            FileShape file(added);
            m_index->Query(added->GetWorldBox(), &file);
        }
    }
    m_lock.Unlock();
    return added;
}

std::unique_ptr<NavShape> NavShapeRegistry::Remove(NavShape* shape)
{
    std::unique_ptr<NavShape> removed;
    if (!shape)
        return removed;
    m_lock.Lock();
    std::vector<std::unique_ptr<NavShape>>& list = shape->IsGlobal() ? m_global : m_positional;
    auto it = std::find_if(list.begin(), list.end(), [shape](const auto& held) { return held.get() == shape; });
    if (it != list.end()) {
        removed = std::move(*it);
        list.erase(it);
        if (!shape->IsGlobal() && m_index) {
            UnfileShape unfile(shape);
            m_index->Query(shape->GetWorldBox(), &unfile);
        }
    }
    m_lock.Unlock();
    return removed;
}

SegmentHit NavShapeRegistry::IntersectSegment(const qlr::Vector3& from, const qlr::Vector3& to)
{
    SegmentHit best;
    m_lock.Lock();
    for (const std::unique_ptr<NavShape>& shape : m_global)
        KeepNearer(best, *shape, from, to);
    if (m_index) {
        if (from.x == to.x && from.y == to.y) {
            PointCellLocator locator(from);
            m_index->Query(qlr::AAB(from, from), &locator);
            if (ObjectIndexCell* cell = locator.GetCell()) {
                m_index->GetLock().Lock();
                for (NavShape* shape : cell->GetNavShapes())
                    KeepNearer(best, *shape, from, to);
                m_index->GetLock().Unlock();
            }
        } else {
            const std::int32_t request = ++m_requests;
            CastSegment cast(best, request, from, to);
            m_index->QuerySegment(from, to, &cast);
        }
    }
    m_lock.Unlock();
    return best;
}

float NavShapeRegistry::GetHeight(const qlr::Vector3& point, float start, const NavUnit* asker, bool skipGlobal)
{
    float result = start;
    m_lock.Lock();
    auto ask = [&](const NavShape& shape) {
        float height = 0.0f;
        if (shape.GetHeight(point, height, asker) && height > result)
            result = height;
    };
    if (!skipGlobal)
        for (const std::unique_ptr<NavShape>& shape : m_global)
            ask(*shape);
    if (m_index) {
        PointCellLocator locator(point);
        m_index->Query(qlr::AAB(point, point), &locator);
        if (ObjectIndexCell* cell = locator.GetCell()) {
            m_index->GetLock().Lock();
            for (NavShape* shape : cell->GetNavShapes())
                ask(*shape);
            m_index->GetLock().Unlock();
        }
    }
    m_lock.Unlock();
    return result;
}

int NavShapeRegistry::GetGlobalCount() const
{
    m_lock.Lock();
    const int count = static_cast<int>(m_global.size());
    m_lock.Unlock();
    return count;
}

int NavShapeRegistry::GetPositionalCount() const
{
    m_lock.Lock();
    const int count = static_cast<int>(m_positional.size());
    m_lock.Unlock();
    return count;
}
