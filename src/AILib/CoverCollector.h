// The entity iterator of the cover search's world queries: it takes the
// entities the obstacle filter accepts as covers (trees as point covers,
// buildings and static models that are large and tall enough as box
// covers) and keeps each kind sorted by the squared distance from the
// query's centre to the entity's box (0 inside it), nearest first; of
// equal distances the one offered first stays first. Trees past the limit
// are counted and passed over.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "AILib/Pathfinding/NavObstacleFilter.h"
#include "math/qlr_vector.h"
#include "world/qlr_worldrenderers.h"

class CoverWorld;

class CoverCollector : public qlr::EntityIterator {
public:
    using Entry = std::pair<float, qlr::Entity*>;
    static constexpr int kPointKind = NavObstacleFilter::kTreeKind;

    // The ground heights come from the cover world.
    explicit CoverCollector(const CoverWorld& world) : m_world(world) {}

    // Empties both lists and sets the query up.
    void SetUp(const qlr::Vector3& centre, float minSizeSq, float minHeight, int limit);

    // The obstacle filter's test, with the ground height of the cover
    // world; remembers the entity's kind for OnEntity.
    bool FilterEntity(const qlr::Entity* entity) override;
    // Files the entity by the kind FilterEntity found; false (the query
    // ends) for an entity without a visual object.
    bool OnEntity(qlr::Entity* entity) override;
    // Files the entity as one of the kind.
    bool Collect(qlr::Entity* entity, int kind);
    // Adds an entry to the box list in distance order.
    void AddBox(const Entry& entry) { Insert(m_boxList, entry); }

    const std::vector<Entry>& GetBoxList() const { return m_boxList; }
    const std::vector<Entry>& GetPointList() const { return m_pointList; }
    int GetCount() const { return m_count; }
    const NavObstacleFilter& GetFilter() const { return m_filter; }

    // The squared distance from the point to the box (0 inside).
    static float DistanceSqToBox(const qlr::Vector3& point, const qlr::AAB& box);

protected:
    // The class kind of an entity (the obstacle filter's, by script class).
    virtual int ClassKind(const qlr::Entity* entity) const;

private:
    static void Insert(std::vector<Entry>& list, const Entry& entry);

    const CoverWorld& m_world;
    NavObstacleFilter m_filter;
    qlr::Vector3 m_centre{0.0f, 0.0f, 0.0f};
    int m_limit = 0;
    int m_count = 0;
    int m_kind = NavObstacleFilter::kOtherKind;
    std::vector<Entry> m_boxList;
    std::vector<Entry> m_pointList;
};
