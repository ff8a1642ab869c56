// The terrain's collision shape and the terrain's collision object.
#include "physics/qlr_bulletterrain.h"

#include <cmath>

#include "physics/qlr_bulletworld.h"
#include "physics/qlr_bulletmaterials.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainquadmaterial.h"
#include "terrain/qlr_intersectedtriangle.h"
#include "world/qlr_entity.h"

namespace qlr {

namespace {

constexpr float MARGIN = 0.0125f;

// The first cell of a range: the coordinate truncated, at least 0; the
// caller knows the coordinate is a number.
int LowerCell(float c, int limit)
{
    if (!(c > 0.0f))
        return 0;
    return c >= static_cast<float>(limit) ? limit : static_cast<int>(c);
}

// The bound past the last cell of a range: the coordinate plus 0.1 rounded
// up, at most the limit.
int UpperCell(float c, int limit)
{
    const float up = std::ceil(c + 0.1f);
    if (!(up > 0.0f))
        return 0;
    return up >= static_cast<float>(limit) ? limit : static_cast<int>(up);
}

// One reported triangle; the batch of a query is shared by every terrain
// shape and reused (queries run one at a time, inside the step).
struct TerrainBatchTriangle {
    btVector3 corners[3];
    int part;
    int type;
};

std::vector<TerrainBatchTriangle>& Batch()
{
    static std::vector<TerrainBatchTriangle> batch;
    return batch;
}

} // namespace

BulletTerrainShape::BulletTerrainShape(Terrain* terrain, BulletWorld* world, float lowest, float highest)
    : m_pTerrain(terrain), m_pWorld(world), m_iSizeX(terrain->GetSizeX()), m_iSizeY(terrain->GetSizeY()),
      m_fMinHeight(lowest), m_fMaxHeight(highest), m_fLastX(static_cast<float>(m_iSizeX - 1)),
      m_fLastY(static_cast<float>(m_iSizeY - 1))
{
    m_shapeType = SHAPE_TYPE;
    m_LocalMin = btVector3(0.0f, 0.0f, lowest);
    m_LocalMax = btVector3(m_fLastX, m_fLastY, highest);
    m_LocalOrigin = (m_LocalMin + m_LocalMax) * 0.5f;
    m_LocalScaling = btVector3(1.0f, 1.0f, 1.0f);
    setMargin(MARGIN);
}

void BulletTerrainShape::getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const
{
    const btVector3 half = (m_LocalMax - m_LocalMin) * m_LocalScaling * 0.5f;
    const btVector3 centre = t(m_LocalOrigin * m_LocalScaling);
    aabbMin = centre - half;
    aabbMax = centre + half;
}

int BulletTerrainShape::TypeRecord(uint type) const
{
    BulletManager* manager = m_pWorld ? m_pWorld->GetBulletManager() : nullptr;
    BulletPhysicsMaterial* material = manager ? manager->GetBaseMaterial(type) : nullptr;
    const BulletMaterialRecord* record = material ? material->GetRecord() : nullptr;
    return record ? record->number : 0;
}

void BulletTerrainShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                             const btVector3& aabbMax) const
{
    if (!m_pTerrain)
        return;
    for (int i = 0; i < 3; ++i)
        if (std::isnan(aabbMin[i]) || std::isnan(aabbMax[i]))
            return;
    const float sx = m_LocalScaling.x();
    const float sy = m_LocalScaling.y();
    if (!(sx > 0.0f) || !(sy > 0.0f) || m_iSizeX < 2 || m_iSizeY < 2)
        return;
    const int x0 = LowerCell(aabbMin.x() / sx, m_iSizeX - 1);
    const int y0 = LowerCell(aabbMin.y() / sy, m_iSizeY - 1);
    const int x1 = UpperCell(aabbMax.x() / sx, m_iSizeX - 1);
    const int y1 = UpperCell(aabbMax.y() / sy, m_iSizeY - 1);
    if (x1 <= x0 || y1 <= y0)
        return;
    const float lowest = aabbMin.z();
    const float factor = m_fHeightFactor;

    // Nothing when no block under the range reaches the box.
    const uint shift = m_pTerrain->GetBlockShift();
    bool reached = false;
    for (int by = y0 >> shift; !reached && by <= (y1 - 1) >> static_cast<int>(shift); ++by)
        for (int bx = x0 >> shift; !reached && bx <= (x1 - 1) >> static_cast<int>(shift); ++bx) {
            const uint block = m_pTerrain->GetBlockIndexOfPoint(bx << shift, by << shift);
            reached = m_pTerrain->GetBlockMaxHeight(block) * factor >= lowest;
        }
    if (!reached)
        return;

    std::vector<TerrainBatchTriangle>& batch = Batch();
    batch.clear();
    const uint16_t* heights = m_pTerrain->GetHeightMap();
    const auto height = [&](int x, int y) {
        return static_cast<float>(static_cast<int>(heights[static_cast<size_t>(y) * m_iSizeX + x]) -
                                  Terrain::SAMPLE_ZERO) *
               factor;
    };
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float h00 = height(x, y);
            const float h10 = height(x + 1, y);
            const float h01 = height(x, y + 1);
            const float h11 = height(x + 1, y + 1);
            if (h00 < lowest && h10 < lowest && h01 < lowest && h11 < lowest)
                continue;
            // The type painted at grid point (x + 1, y), relative to the
            // block that holds it; 0 beyond the grid.
            int type = 0;
            if (x + 1 <= m_iSizeX - 1 && y <= m_iSizeY - 1) {
                const uint block = m_pTerrain->GetBlockIndexOfPoint(x + 1, y);
                if (const TerrainQuadMaterial* material = m_pTerrain->GetQuadMaterial(block)) {
                    int ox = 0;
                    int oy = 0;
                    m_pTerrain->GetBlockOrigin(x + 1, y, ox, oy);
                    type = static_cast<int>(
                        material->GetPhysMaterial(static_cast<float>(x + 1 - ox), static_cast<float>(y - oy)) >> 24);
                }
            }
            const float fx = static_cast<float>(x) * sx;
            const float fy = static_cast<float>(y) * sy;
            const float gx = static_cast<float>(x + 1) * sx;
            const float gy = static_cast<float>(y + 1) * sy;
            const btVector3 p00(fx, fy, h00);
            const btVector3 p10(gx, fy, h10);
            const btVector3 p01(fx, gy, h01);
            const btVector3 p11(gx, gy, h11);
            const int part = y | ((x + 1) << 16);
            batch.push_back({{p11, p10, p00}, part, type});
            batch.push_back({{p00, p11, p01}, part, type});
        }
    }
    for (TerrainBatchTriangle& t : batch)
        callback->processTriangle(t.corners, t.part, t.type);
}

float BulletTerrainShape::RayQuery(const btCollisionObject* object, const btVector3& from, const btVector3& to,
                                   btVector3& normal, int& record) const
{
    if (!OwnerOf(object))
        return -2.0f;
    if (!m_pTerrain)
        return -1.0f;
    const Vector3 s = BulletWorld::btVector2Point(from);
    const Vector3 e = BulletWorld::btVector2Point(to);
    const Vector3& origin = m_pTerrain->GetOrigin();
    const float cell = m_pTerrain->GetCellSize();
    const float inset = 1.0f / 32.0f;
    const float left = origin.x + inset;
    const float right = origin.x + m_fLastX * cell - inset;
    const float bottom = origin.y + inset;
    const float top = origin.y + m_fLastY * cell - inset;
    auto inside = [&](const Vector3& p) {
        return p.x >= left && p.x <= right && p.y >= bottom && p.y <= top && std::isfinite(p.z);
    };
    if (!inside(s) || !inside(e))
        return -1.0f;
    const float inv = m_pTerrain->GetInvCellSize();
    const float hf = m_pTerrain->GetHeightFactor();
    // Terrain coordinates: samples along x and y, raw heights along z (the
    // shape's heights stand above the raw height SAMPLE_ZERO, which lies at
    // the height of the terrain's body).
    const float rawZero = static_cast<float>(Terrain::SAMPLE_ZERO);
    const float base = object->getWorldTransform().getOrigin().z() * BulletWorld::TO_ENGINE;
    const Vector3 gs((s.x - origin.x) * inv, (s.y - origin.y) * inv, (s.z - base) / hf + rawZero);
    const Vector3 ge((e.x - origin.x) * inv, (e.y - origin.y) * inv, (e.z - base) / hf + rawZero);
    // Inside the bounds the grid coordinates lie on the grid, but a terrain
    // too large for floats may still give no number.
    auto onGrid = [&](const Vector3& g) {
        return g.x >= 0.0f && g.x <= m_fLastX && g.y >= 0.0f && g.y <= m_fLastY && std::isfinite(g.z);
    };
    if (!onGrid(gs) || !onGrid(ge))
        return -1.0f;
    IntersectedTriangle hit;
    const uint cx = static_cast<uint>(gs.x);
    const uint cy = static_cast<uint>(gs.y);
    const bool found = cx == static_cast<uint>(ge.x) && cy == static_cast<uint>(ge.y)
                           ? m_pTerrain->TestTerrainQuadSimple(gs, ge, hit, cx, cy, 0.001f) == TERRINTERS_HIT
                           : m_pTerrain->TestIntersectionTTT(gs, ge, ge - gs, hit, false);
    if (!found)
        return -1.0f;
    record = TypeRecord(m_pTerrain->GetQuadPhysMaterialTC(static_cast<float>(hit.quadX),
                                                          static_cast<float>(hit.quadY)) >>
                        24);
    // The triangle's edges with the height axis brought to cells (raw
    // heights times the height scale over the cell size), so that all three
    // axes share one unit; the normal faces up.
    const float up = hf / cell;
    const btVector3 a(hit.corners[0].x, hit.corners[0].y, hit.corners[0].z * up);
    const btVector3 b(hit.corners[1].x, hit.corners[1].y, hit.corners[1].z * up);
    const btVector3 c(hit.corners[2].x, hit.corners[2].y, hit.corners[2].z * up);
    btVector3 n = (b - a).cross(c - a);
    if (n.z() < 0.0f)
        n = -n;
    const float length = n.length();
    normal = std::isfinite(length) && length > 0.0f ? n / length : btVector3(0, 0, 1);
    // A fraction that is no number (coordinates too large for floats) is no
    // hit; one just past the end within the quad test's tolerance is the end.
    if (std::isnan(hit.fraction))
        return -1.0f;
    return hit.fraction > 1.0f ? 1.0f : hit.fraction;
}

// ---------------------------------------------------------------------------
// The terrain's collision object

bool BulletWorld::InitTerrain(PhysicsTerrain* given)
{
    Terrain* terrain = Terrain::From(given);
    BulletPhysicsMaterial* base = m_pManager ? m_pManager->GetBaseMaterial(0) : nullptr;
    if (!base || !m_pDynamicsWorld || !terrain || terrain->GetSizeX() < 2 || terrain->GetSizeY() < 2)
        return false;
    Entity* entity = Entity::From(terrain->GetEntity());
    if (!entity)
        return false;
    auto* shape = new BulletTerrainShape(terrain, this, terrain->GetMinHeight() * TO_PHYSICS,
                                         terrain->GetMaxHeight() * TO_PHYSICS);
    const float scale = terrain->GetCellSize() * TO_PHYSICS;
    shape->setLocalScaling(btVector3(scale, scale, 1.0f));
    shape->setMargin(MARGIN);
    BulletController::GiveMaterial(shape, base);

    auto* object = new btCollisionObject();
    object->setUserPointer(entity);
    BulletController::SetBodyFlags(object, 0);
    BulletController::SetLayers(object, 0xFFFFFFFFu);
    auto* controller = new BulletController(object);
    controller->m_pPhysicsWorld = this;
    entity->SetPhysicsController(controller);
    object->setWorldTransform(Matrix2btTransform(entity->IGetMatrix()));
    object->setCollisionShape(shape);
    object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    object->setActivationState(ISLAND_SLEEPING);
    m_pDynamicsWorld->addCollisionObject(object, btBroadphaseProxy::StaticFilter,
                                         btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    controller->UpdateEntityFlags(entity, 0, entity->GetFlags());
    controller->UpdateEntityEvents(entity, 0, entity->GetEventMask());
    return true;
}

void BulletWorld::ReleaseTerrain(PhysicsTerrain* given)
{
    Terrain* terrain = Terrain::From(given);
    if (!terrain || !m_pDynamicsWorld)
        return;
    // The shape lets go of the terrain rather than leaving its body: this
    // holds inside a step too, where bodies cannot leave the world.
    auto release = [terrain](btCollisionObject* object) {
        btCollisionShape* shape = object ? object->getCollisionShape() : nullptr;
        if (BulletTerrainShape::Is(shape) && static_cast<BulletTerrainShape*>(shape)->GetTerrain() == terrain)
            static_cast<BulletTerrainShape*>(shape)->ReleaseTerrain();
    };
    const btCollisionObjectArray& objects = m_pDynamicsWorld->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i)
        release(objects[i]);
    for (btCollisionObject* object : m_Deferred)
        release(object);
}

} // namespace qlr
