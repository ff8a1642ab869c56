// The terrain's collision shape: the cells a box query reports, the ray
// query with its material and normal, the terrain's body, and bodies and
// library queries meeting it.
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "physics/qlr_bulletterrain.h"
#include "physics/qlr_bullettrace.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "physics_fixture.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainquadmaterial.h"

namespace qlr_test {
namespace {

struct Reported : btTriangleCallback {
    struct Triangle {
        btVector3 corners[3];
        int part;
        int index;
    };
    std::vector<Triangle> triangles;
    void processTriangle(btVector3* t, int part, int index) override
    {
        triangles.push_back({{t[0], t[1], t[2]}, part, index});
    }
    std::set<std::pair<int, int>> Cells() const
    {
        std::set<std::pair<int, int>> cells;
        for (const Triangle& t : triangles)
            cells.insert({(t.part >> 16) - 1, t.part & 0xFFFF});
        return cells;
    }
};

// A 32 x 32 cell terrain at the origin, one physics unit (32 engine units)
// per cell, flat at height 0 unless a test raises it.
class TerrainTest : public PhysicsWorldTest {
protected:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        // Surface materials whose physics values are types 0 and 3.
        surfaces = CreateMaterialSystem(nullptr, nullptr, true);
        plainSurface = surfaces->GetMaterial(CStr("terrain/plain"));
        rockSurface = surfaces->GetMaterial(CStr("terrain/rock"));
        rockSurface->SetSurfParms(3u << 24);
        rock = manager->CloneMaterial(CStr("material/rock"), 3, nullptr);
        terrain = Terrain::Create(world, TERRAIN_MODE_GAME);
        terrain->SetUnitScale(32.0f);
        terrain->SetSize(32, 32, 0);
        Heights([](int, int) { return 0.0f; });
        ground = New("terrain", Vector3(0, 0, 0));
        terrain->SetEntity(ground);
    }
    void TearDown() override
    {
        if (ground->GetPhysics())
            physics->DestroyBody(ground);
        delete terrain;
        surfaces->Release();
        manager->GetBaseMaterials()[0] = nullptr;
        manager->GetBaseMaterials()[3] = nullptr;
        PhysicsWorldTest::TearDown();
    }
    // Heights in physics units per vertex.
    template <class F> void Heights(F height)
    {
        std::vector<uint16_t> samples(static_cast<size_t>(terrain->GetSizeX() * terrain->GetSizeY()));
        for (int y = 0; y < terrain->GetSizeY(); ++y)
            for (int x = 0; x < terrain->GetSizeX(); ++x)
                samples[static_cast<size_t>(y * terrain->GetSizeX() + x)] =
                    static_cast<uint16_t>(32768 + std::lround(height(x, y) * 32.0f));
        terrain->SetHeights(samples.data());
    }
    // Paints type 3 (rock) or 0 on the quad at a grid point, in the quad
    // material map of the block that holds the point; Init hands the maps to
    // the blocks.
    void SetPhysType(int x, int y, uint type)
    {
        int ox = 0, oy = 0;
        terrain->GetBlockOrigin(x, y, ox, oy);
        Array2D<unsigned char>& grid = painted[{ox >> 5, oy >> 5}];
        if (grid.IsEmpty()) {
            grid.SetSize(32, 32);
            grid.Zero();
        }
        grid.GetItem(std::min(x - ox, 31), std::min(y - oy, 31)) = type == 3 ? 1 : 0;
    }
    // The terrain's body over base materials 0 (the fixture's) and 3.
    BulletTerrainShape* Init()
    {
        manager->GetBaseMaterials()[0] = material;
        manager->GetBaseMaterials()[3] = rock;
        for (auto& [block, grid] : painted) {
            TerrainQuadMaterial* quads = terrain->GetBlockQuadMaterial(block.first, block.second);
            quads->Release();
            quads->InsertMaterial(plainSurface);
            quads->InsertMaterial(rockSurface);
            EXPECT_TRUE(quads->SetData(grid));
        }
        if (!physics->InitTerrain(terrain))
            return nullptr;
        return static_cast<BulletTerrainShape*>(Object()->getCollisionShape());
    }
    btCollisionObject* Object() { return static_cast<BulletController*>(ground->GetPhysics())->GetCollisionObject(); }
    Reported Query(const btVector3& lo, const btVector3& hi)
    {
        Reported r;
        static_cast<BulletTerrainShape*>(Object()->getCollisionShape())->processAllTriangles(&r, lo, hi);
        return r;
    }

    BulletPhysicsMaterial* rock = nullptr;
    MaterialSystem* surfaces = nullptr;
    Material* plainSurface = nullptr;
    Material* rockSurface = nullptr;
    std::map<std::pair<int, int>, Array2D<unsigned char>> painted;
    Terrain* terrain = nullptr;
    PhysEntity* ground = nullptr;
};

TEST_F(TerrainTest, InitTerrainGivesTheEntityAStaticSleepingHeightField)
{
    EXPECT_FALSE(physics->InitTerrain(terrain)) << "no base material 0 yet";
    EXPECT_EQ(ground->GetPhysics(), nullptr);
    BulletTerrainShape* shape = Init();
    ASSERT_NE(shape, nullptr);
    btCollisionObject* object = Object();
    EXPECT_EQ(identity::SerialOf(OwnerOf(object)), identity::SerialOf(ground));
    EXPECT_STREQ(shape->getName(), "HEIGHTFIELD");
    EXPECT_EQ(shape->getShapeType(), FAST_CONCAVE_MESH_PROXYTYPE);
    EXPECT_EQ(shape->getLocalScaling(), btVector3(1, 1, 1));
    EXPECT_FLOAT_EQ(shape->getMargin(), 0.0125f);
    EXPECT_EQ(RecordNumber(shape), material->GetRecord()->number);
    EXPECT_TRUE(object->isStaticObject());
    EXPECT_TRUE(object->getCollisionFlags() & btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    EXPECT_EQ(object->getActivationState(), ISLAND_SLEEPING);
    EXPECT_EQ(object->getBroadphaseHandle()->m_collisionFilterGroup, 2);
    EXPECT_EQ(object->getBroadphaseHandle()->m_collisionFilterMask, -3);
    btVector3 lo, hi;
    shape->getAabb(object->getWorldTransform(), lo, hi);
    EXPECT_EQ(lo, btVector3(0, 0, 0));
    EXPECT_EQ(hi, btVector3(32, 32, 0));
}

TEST_F(TerrainTest, ABoxQueryReportsTheCellsUnderItThatReachIt)
{
    ASSERT_NE(Init(), nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        btVector3 lo, hi;
        int x0, x1, y0, y1; // cells reported, bounds included; x1 < x0 for none
    };
    const Case cases[] = {
        {"the listed box", btVector3(3.2f, 5.2f, -1), btVector3(4.5f, 6.5f, 1), 3, 4, 5, 6},
        {"3.95 takes the next column", btVector3(3.2f, 5.2f, -1), btVector3(3.95f, 5.5f, 1), 3, 4, 5, 5},
        {"3.85 does not", btVector3(3.2f, 5.2f, -1), btVector3(3.85f, 5.5f, 1), 3, 3, 5, 5},
        {"clamped at the far edge", btVector3(30.5f, 30.5f, -1), btVector3(100, 100, 1), 30, 31, 30, 31},
        {"negative lower bounds start at 0", btVector3(-5, -5, -1), btVector3(0.5f, 0.5f, 1), 0, 0, 0, 0},
        {"above the highest block", btVector3(3, 3, 0.5f), btVector3(5, 5, 2), 1, 0, 0, 0},
        {"not a number", btVector3(nan, 3, -1), btVector3(5, 5, 1), 1, 0, 0, 0},
        {"entirely beyond the grid", btVector3(40, 40, -1), btVector3(50, 50, 1), 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reported r = Query(c.lo, c.hi);
        std::set<std::pair<int, int>> expected;
        for (int x = c.x0; x <= c.x1; ++x)
            for (int y = c.y0; y <= c.y1; ++y)
                expected.insert({x, y});
        EXPECT_EQ(r.Cells(), expected);
        EXPECT_EQ(r.triangles.size(), expected.size() * 2);
    }
}

TEST_F(TerrainTest, ACellReachingTheBoxGivesTwoTrianglesWithItsPaintedType)
{
    // Column 7 of vertices stands 2 units high: cell 6 reaches a box from
    // height 1, cell 5 beside it does not.
    Heights([](int x, int) { return x == 7 ? 2.0f : 0.0f; });
    SetPhysType(7, 5, 3);
    ASSERT_NE(Init(), nullptr);
    const Reported r = Query(btVector3(5.2f, 5.2f, 1), btVector3(6.5f, 5.5f, 3));
    ASSERT_EQ(r.triangles.size(), 2u);
    const btVector3 p00(6, 5, 0), p10(7, 5, 2), p01(6, 6, 0), p11(7, 6, 2);
    const auto& first = r.triangles[0];
    const auto& second = r.triangles[1];
    EXPECT_EQ(first.corners[0], p11);
    EXPECT_EQ(first.corners[1], p10);
    EXPECT_EQ(first.corners[2], p00);
    EXPECT_EQ(second.corners[0], p00);
    EXPECT_EQ(second.corners[1], p11);
    EXPECT_EQ(second.corners[2], p01);
    EXPECT_EQ(first.part, 5 | (7 << 16));
    EXPECT_EQ(second.part, first.part);
    // The type painted at (x + 1, y).
    EXPECT_EQ(first.index, 3);
    EXPECT_EQ(second.index, 3);
    // Unpainted cells are type 0.
    EXPECT_EQ(Query(btVector3(8.2f, 8.2f, -1), btVector3(8.5f, 8.5f, 1)).triangles.front().index, 0);
}

TEST_F(TerrainTest, TheRayQueryMeetsTheGroundWithItsNormalAndPaintedMaterial)
{
    // A slope rising one unit per cell along X from x = 8 on.
    Heights([](int x, int) { return x > 8 ? static_cast<float>(x - 8) : 0.0f; });
    for (int x = 0; x < 33; ++x)
        for (int y = 0; y < 33; ++y)
            SetPhysType(x, y, x >= 4 && x < 8 ? 3 : 0);
    BulletTerrainShape* shape = Init();
    ASSERT_NE(shape, nullptr);
    const btCollisionObject* object = Object();
    const float slope = std::sqrt(0.5f);
    struct Case {
        const char* name;
        btVector3 from, to;
        float fraction; // negative: that answer
        btVector3 normal;
        bool painted; // met where type 3 is painted
    };
    const Case cases[] = {
        {"straight down in one cell", btVector3(2.5f, 2.5f, 4), btVector3(2.5f, 2.5f, -4), 0.5f, btVector3(0, 0, 1),
         false},
        {"down onto the painted cells", btVector3(5.5f, 5.5f, 1), btVector3(5.5f, 5.5f, -3), 0.25f, btVector3(0, 0, 1),
         true},
        {"across cells into the slope", btVector3(6.5f, 3.5f, 1.5f), btVector3(12.5f, 3.5f, 1.5f), 0.5f,
         btVector3(-slope, 0, slope), false},
        {"staying above the ground", btVector3(2.5f, 2.5f, 4), btVector3(7.5f, 7.5f, 1), -1, btVector3(), false},
        {"starting outside the terrain", btVector3(-1, 2.5f, 4), btVector3(2.5f, 2.5f, -4), -1, btVector3(), false},
        {"within 1/32 of the edge", btVector3(0.5f / 1024, 2.5f, 4), btVector3(0.5f / 1024, 2.5f, -4), -1,
         btVector3(), false},
        {"not a number", btVector3(2.5f, std::nanf(""), 4), btVector3(2.5f, 2.5f, -4), -1, btVector3(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        btVector3 normal(0, 0, 0);
        int record = 0;
        const float f = shape->RayQuery(object, c.from, c.to, normal, record);
        if (c.fraction < 0) {
            EXPECT_EQ(f, c.fraction);
            continue;
        }
        EXPECT_NEAR(f, c.fraction, 1e-4f);
        EXPECT_NEAR(normal.x(), c.normal.x(), 1e-4f);
        EXPECT_NEAR(normal.y(), c.normal.y(), 1e-4f);
        EXPECT_NEAR(normal.z(), c.normal.z(), 1e-4f);
        EXPECT_EQ(record, (c.painted ? rock : material)->GetRecord()->number);
    }
    // Without an owner the object has no query.
    btCollisionObject orphan;
    orphan.setCollisionShape(shape);
    btVector3 normal;
    int record = 0;
    EXPECT_EQ(shape->RayQuery(&orphan, btVector3(2.5f, 2.5f, 4), btVector3(2.5f, 2.5f, -4), normal, record), -2.0f);
}

TEST_F(TerrainTest, ARaisedTerrainIsMetAtItsOwnHeight)
{
    // The island stands 640 units (20 physics units) up, its body with it.
    Matrix43 raised(true);
    raised.m[3] = Vector3(0, 0, 640);
    ground->SetMatrix(raised);
    terrain->SetTranslation(Vector3(0, 0, 640));
    BulletTerrainShape* shape = Init();
    ASSERT_NE(shape, nullptr);
    btVector3 normal(0, 0, 0);
    int record = 0;
    EXPECT_NEAR(shape->RayQuery(Object(), btVector3(2.5f, 2.5f, 24), btVector3(2.5f, 2.5f, 16), normal, record), 0.5f,
                1e-4f);
    EXPECT_NEAR(normal.z(), 1.0f, 1e-4f);
    EXPECT_EQ(shape->RayQuery(Object(), btVector3(2.5f, 2.5f, 4), btVector3(2.5f, 2.5f, -4), normal, record), -1.0f)
        << "nothing at the height of the grid's own origin";
    MTrace trace;
    trace.start = Vector3(2.5f * 32, 2.5f * 32, 704);
    trace.end = Vector3(2.5f * 32, 2.5f * 32, 576);
    trace.length = 128;
    trace.value = ~0u;
    ASSERT_TRUE(ground->GetPhysics()->TraceMove(&trace));
    EXPECT_NEAR(trace.fraction, 0.5f, 1e-4f);
}

TEST_F(TerrainTest, TracesAndTheLibrarysRayTestMeetTheTerrainBody)
{
    SetPhysType(3, 2, 3);
    SetPhysType(2, 2, 3);
    ASSERT_NE(Init(), nullptr);
    // The controller's trace reports the painted material's type.
    MTrace trace;
    trace.start = Vector3(2.5f * 32, 2.5f * 32, 64);
    trace.end = Vector3(2.5f * 32, 2.5f * 32, -64);
    trace.length = 128;
    trace.value = ~0u;
    ASSERT_TRUE(ground->GetPhysics()->TraceMove(&trace));
    EXPECT_NEAR(trace.fraction, 0.5f, 1e-4f);
    EXPECT_NEAR(trace.plane.normal.z, 1.0f, 1e-4f);
    EXPECT_EQ(trace.surfaceFlags, rock->GetFlags());
    EXPECT_EQ(identity::SerialOf(trace.hitEntity), identity::SerialOf(ground));
    EXPECT_TRUE(ground->GetPhysics()->Intersects(trace.start, trace.end, ~0u));
    EXPECT_FALSE(ground->GetPhysics()->Intersects(trace.start, trace.start + Vector3(64, 0, 0), ~0u));

    // The library's own ray test walks the shape's triangles.
    btCollisionWorld::ClosestRayResultCallback ray(btVector3(7.5f, 7.5f, 3), btVector3(7.5f, 7.5f, -1));
    physics->GetBulletWorld()->rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
    ASSERT_TRUE(ray.hasHit());
    ASSERT_NE(ray.m_collisionObject, nullptr);
    EXPECT_EQ(identity::SerialOf(OwnerOf(ray.m_collisionObject)), identity::SerialOf(ground));
    EXPECT_STREQ(ray.m_collisionObject->getCollisionShape()->getName(), "HEIGHTFIELD");
    EXPECT_NEAR(ray.m_closestHitFraction, 0.75f, 1e-3f);
}

TEST_F(TerrainTest, ABoxDroppedOnTheTerrainRestsOnItAndTouchesThePaintedMaterial)
{
    for (int x = 0; x < 33; ++x)
        for (int y = 0; y < 33; ++y)
            SetPhysType(x, y, 3);
    ASSERT_NE(Init(), nullptr);
    PhysEntity* box = New("box", Vector3(8 * 32, 8 * 32, 64), EV_CONTACT);
    BulletDynamicController* c = DynamicBox(box, Vector3(32, 32, 32), 1);
    ASSERT_NE(c, nullptr);
    Steps(180);
    // Resting with its base on the ground (16 below its centre).
    EXPECT_NEAR(box->IGetMatrix().m[3].z, 16.0f, 1.0f);
    EXPECT_NEAR(box->IGetMatrix().m[3].x, 8 * 32, 1.0f);
    ASSERT_FALSE(box->contacts.empty());
    const Contact& first = box->contacts.front();
    EXPECT_EQ(identity::SerialOf(box->contactOthers.front()), identity::SerialOf(ground));
    EXPECT_EQ(MaterialNumber(first.m_pMaterial1), MaterialNumber(material));
    EXPECT_EQ(MaterialNumber(first.m_pMaterial2), MaterialNumber(rock));
    EXPECT_EQ(first.m_iMaterialType2, 3u);
}

TEST_F(TerrainTest, ARayThatIsNotAllFiniteNumbersMeetsNothing)
{
    BulletTerrainShape* shape = Init();
    ASSERT_NE(shape, nullptr);
    btBoxShape box(btVector3(1, 1, 1));
    btStaticPlaneShape plane(btVector3(0, 0, 1), 0);
    btTransform identity;
    identity.setIdentity();
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    const btVector3 rays[][2] = {
        {btVector3(nan, 0, 0), btVector3(0, 0, 0)},
        {btVector3(0, 0, 5), btVector3(0, 0, -inf)},
        {btVector3(inf, 2, 2), btVector3(-inf, 2, 2)},
    };
    for (const auto& ray : rays) {
        btVector3 normal;
        int record = 0;
        EXPECT_EQ(RayQueryShape(&box, identity, ray[0], ray[1], normal, record), -1.0f);
        EXPECT_EQ(RayQueryShape(&plane, identity, ray[0], ray[1], normal, record), -1.0f);
        EXPECT_EQ(RayQueryShape(shape, identity, ray[0], ray[1], normal, record, Object()), -1.0f);
    }
    // Finite but huge: the plane's distances overflow to opposite
    // infinities, whose quotient is no number.
    btStaticPlaneShape tilted(btVector3(0.6f, 0.8f, 0), 0);
    btVector3 normal;
    int record = 0;
    EXPECT_EQ(RayQueryShape(&tilted, identity, btVector3(3.4e38f, 3.4e38f, 0), btVector3(-3.4e38f, -3.4e38f, 0),
                            normal, record),
              -1.0f);
    // Through a body: no hit, the trace untouched.
    PhysEntity* crate = New("crate", Vector3(0, 0, 0));
    ASSERT_NE(DynamicBox(crate, Vector3(32, 32, 32), 1), nullptr);
    MTrace trace;
    trace.start = Vector3(nan, 0, 0);
    trace.end = Vector3(0, 0, 0);
    trace.length = 1;
    trace.value = ~0u;
    trace.fraction = 0.75f;
    EXPECT_FALSE(crate->GetPhysics()->TraceMove(&trace));
    EXPECT_EQ(trace.fraction, 0.75f);
    EXPECT_FALSE(crate->GetPhysics()->Intersects(Vector3(0, 0, nan), Vector3(0, 0, 0), ~0u));
}

} // namespace
} // namespace qlr_test
