// Which entities of a world become obstacles of the AI's navigation graph,
// and which the cover search takes as covers (trees as point covers, the
// large solids as box covers).
// An entity qualifies only with a visual object, physics and entity flag 2.
// Trees always do; buildings and static models do when their box is large
// enough (the squared length of its extent at least the minimum size) and
// rises at least the minimum height above the terrain under it (a negative
// terrain height counts as 0; with no terrain answering, the height test
// passes). Every other class is refused. The filter remembers the class
// kind of the last entity it looked at.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

namespace qlr {
class BaseWorld;
class Class;
class Entity;
} // namespace qlr

class NavObstacleFilter {
public:
    // Class kinds: refused, tree, building or static model.
    static constexpr int kOtherKind = 0;
    static constexpr int kTreeKind = 1;
    static constexpr int kSolidKind = 2;
    // The entity flag an obstacle carries.
    static constexpr std::uint32_t kObstacleFlag = 2;

    // What the filter reads of an entity: whether it has a visual object
    // and physics, its flags, its class kind and its box in the world.
    struct Candidate {
        bool visual = false;
        bool physics = false;
        std::uint32_t flags = 0;
        int classKind = kOtherKind;
        qlr::AAB box = qlr::AAB(qlr::Vector3(0.0f, 0.0f, 0.0f), qlr::Vector3(0.0f, 0.0f, 0.0f));
    };

    NavObstacleFilter(float minSize = 0.0f, float minHeight = 0.0f) : m_minSize(minSize), m_minHeight(minHeight) {}
    void SetThresholds(float minSize, float minHeight)
    {
        m_minSize = minSize;
        m_minHeight = minHeight;
    }

    // The entity as an obstacle of the world's navigation (its terrains
    // answer the height under it).
    bool Accept(const qlr::Entity* entity, const qlr::BaseWorld* world);
    // The same for what was read of an entity; terrainHeight is null when
    // no terrain answered.
    bool Accept(const Candidate& candidate, const float* terrainHeight);

    int GetLastKind() const { return m_lastKind; }
    float GetMinSize() const { return m_minSize; }
    float GetMinHeight() const { return m_minHeight; }

    static int ClassKind(const qlr::Class* cls);
    // The height of the first terrain of the world that answers one under
    // the box's centre; false when none does.
    static bool TerrainHeightUnder(const qlr::BaseWorld* world, const qlr::AAB& box, float& height);

private:
    float m_minSize;
    float m_minHeight;
    int m_lastKind = kOtherKind;
};
