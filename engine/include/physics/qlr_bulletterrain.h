// The collision shape of a terrain: a height field of the engine's own that
// reads the terrain's height map on demand. Asked for the triangles inside a
// box, it makes just the cells under that box, each with the physics
// material painted there; rays meet it through the terrain's own cell walk.
#pragma once
#include <vector>

#include "physics/qlr_bulletworld.h"

#include <BulletCollision/CollisionShapes/btConcaveShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>

namespace qlr {

class Terrain;

class QLR_API BulletTerrainShape : public btConcaveShape {
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    // A concave type that no path of the library casts to a shape class of
    // its own: its height field (24) goes to the library's height-field
    // ray test and the custom concave type (29) to its signed-distance
    // shape in the convex-against-concave test. Every test of this one
    // walks its triangles.
    static constexpr int SHAPE_TYPE = FAST_CONCAVE_MESH_PROXYTYPE;
    // The height map's units per physics unit.
    static constexpr float HEIGHT_FACTOR = 0.03125f;

    // Heights in physics units.
    BulletTerrainShape(Terrain* terrain, BulletWorld* world, float lowest, float highest);

    void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override;
    void setLocalScaling(const btVector3& scaling) override { m_LocalScaling = scaling; }
    const btVector3& getLocalScaling() const override { return m_LocalScaling; }
    void calculateLocalInertia(btScalar, btVector3& inertia) const override { inertia.setValue(0, 0, 0); }
    const char* getName() const override { return "HEIGHTFIELD"; }
    // The two triangles of each cell under the box (shape frame, physics
    // units) that reaches the box's lowest point. Each goes with its part
    // identifier y | ((x + 1) << 16) and, as its triangle index, the
    // physics type painted at grid point (x + 1, y).
    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override;

    // The ray query (physics units, world frame): the fraction, -1 for no
    // hit, -2 for an object without an owner; the normal and the record
    // number of the material painted where the ray met the ground.
    float RayQuery(const btCollisionObject* object, const btVector3& from, const btVector3& to, btVector3& normal,
                   int& record) const;

    // The record number of base material t (0 without one).
    int TypeRecord(uint type) const;
    // Whether a shape is a terrain shape.
    static bool Is(const btCollisionShape* shape)
    {
        return shape && shape->getShapeType() == SHAPE_TYPE && dynamic_cast<const BulletTerrainShape*>(shape);
    }

    // The terrain is going: from now on the shape reports no triangles and
    // no ray meets it (its bounds stay).
    void ReleaseTerrain() { m_pTerrain = nullptr; }
    Terrain* GetTerrain() const { return m_pTerrain; }
    BulletWorld* GetWorld() const { return m_pWorld; }
    float GetMinHeight() const { return m_fMinHeight; }
    float GetMaxHeight() const { return m_fMaxHeight; }
    const btVector3& GetLocalMin() const { return m_LocalMin; }
    const btVector3& GetLocalMax() const { return m_LocalMax; }

private:
    Terrain* m_pTerrain;
    BulletWorld* m_pWorld;
    int m_iSizeX;
    int m_iSizeY;
    float m_fMinHeight;
    float m_fMaxHeight;
    float m_fLastX;
    float m_fLastY;
    float m_fHeightFactor = HEIGHT_FACTOR;
    btVector3 m_LocalMin;
    btVector3 m_LocalMax;
    btVector3 m_LocalOrigin;
    btVector3 m_LocalScaling;
};

} // namespace qlr
