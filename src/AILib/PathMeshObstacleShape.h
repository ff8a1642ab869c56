// The walk-blocking polygons of a model's path mesh as an obstacle: convex
// polygons in the carrying entity's frame, each a run of edges. An edge
// names two vertices and the polygons on its two sides; a polygon's
// vertices run in the order of its edges, each edge starting at its first
// vertex for the polygon on its first side and at its second for the other.
// The local box takes x and y from the path mesh's box and z from the
// entity's visual box. Every test holds the entity's world mutex while it
// reads the entity; an inactive shape is free everywhere and has empty
// boxes and a zero position.
#pragma once

#include <vector>

#include "AILib/ObstacleShape.h"

namespace qlr {
struct XPathMesh;
}

class ObstacleEntityFace;

class PathMeshObstacleShape : public ObstacleShape {
public:
    // Null, with a warning in the log, for a path mesh whose polygons or
    // edges name entries past its tables or whose polygon has fewer than
    // three edges.
    static PathMeshObstacleShape* Create(ObstacleEntityFace* entity, const qlr::XPathMesh* mesh,
                                         const qlr::Terrain* terrain);

    const qlr::AAB& GetBox() const { return m_localBox; }

    // Blocked inside any polygon (its edges count as inside).
    bool IsFree(const qlr::Vector3& point, const Object* querying) const override;
    // Blocked where the segment crosses a polygon edge: the crossings
    // nearest to the start and to the end, at local height 0, are the hits.
    bool IsSegmentFree(const qlr::Vector3& from, const qlr::Vector3& to, qlr::Vector3& firstHit,
                       qlr::Vector3& secondHit, const Object* querying) const override;
    // The point test at the transform's position.
    bool IsBoxFree(const qlr::AAB& box, const qlr::Matrix43& transform, const Object* querying) const override;
    // Round the path mesh's vertices.
    void FindDetour(const qlr::Vector3& start, const qlr::Vector3& end, float margin,
                    std::vector<qlr::Vector3>& out) const override;
    void GetWorldBox(qlr::AAB& out) const override;
    void GetLocalBox(qlr::AAB& out) const override;
    void GetPosition(qlr::Vector3& out) const override;
    float GetPitch() const override;
    // Whether the turn moves the footprint's far corner by more than 32.
    bool RotationMatters(float angle) const override;

private:
    PathMeshObstacleShape(ObstacleEntityFace* entity, const qlr::XPathMesh* mesh, const qlr::Terrain* terrain,
                          std::vector<std::vector<qlr::Vector3>> polygons);
    bool IsLocalPointFree(const qlr::Vector3& local) const;

    ObstacleEntityFace* m_entity;
    const qlr::XPathMesh* m_mesh;
    qlr::AAB m_localBox;
    // Each polygon's vertices in the order of its edges.
    std::vector<std::vector<qlr::Vector3>> m_polygons;
};
