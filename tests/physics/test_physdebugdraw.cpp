// The physics debug view: the library's drawing calls as debug shapes, and
// a controller's bodies drawn by RenderEntity.
#include <cmath>

#include "physics/qlr_bulletdebugdraw.h"
#include "physics_fixture.h"
#include "support/render_fixture.h"
#include "world/qlr_shapes.h"

namespace qlr_test {
namespace {

class DebugDrawTest : public PhysicsWorldTest {
protected:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        collection = new ShapeCollection();
        collection->SetCurrent();
    }
    void TearDown() override
    {
        delete collection;
        PhysicsWorldTest::TearDown();
    }
    std::vector<Shape*> Shapes() const
    {
        std::vector<Shape*> shapes;
        for (uint i = 0; i < collection->GetCapacity(); ++i)
            if (Shape* s = collection->GetShape(i))
                shapes.push_back(s);
        return shapes;
    }
    void Clear()
    {
        delete collection;
        collection = new ShapeCollection();
        collection->SetCurrent();
    }
    ShapeCollection* collection = nullptr;
};

TEST_F(DebugDrawTest, TheLibrarysDrawingCallsBecomeShapesInEngineUnits)
{
    BulletDebugDraw draw;
    EXPECT_EQ(BulletDebugDraw::PackColor(btVector3(1, 0.5f, 0)), 0xFFFF7F00u);
    EXPECT_EQ(BulletDebugDraw::PackColor(btVector3(2, -1, std::nanf(""))), 0xFFFF0000u) << "held to 0-255";

    draw.drawLine(btVector3(1, 2, 3), btVector3(4, 5, 6), btVector3(0, 0, 1));
    std::vector<Shape*> shapes = Shapes();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0]->GetAABB().min, Vector3(32, 64, 96));
    EXPECT_EQ(shapes[0]->GetAABB().max, Vector3(128, 160, 192));
    EXPECT_TRUE(shapes[0]->GetFlags() & 32);

    Clear();
    draw.drawContactPoint(btVector3(1, 1, 1), btVector3(0, 0, 1), 0, 0, btVector3(1, 1, 1));
    shapes = Shapes();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0]->GetAABB().max, Vector3(32, 32, 96)) << "two units along the normal";

    Clear();
    draw.drawTriangle(btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(0, 1, 0), btVector3(0, 1, 0), 0.5f);
    shapes = Shapes();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0]->GetFlags() & 0x24u, 0x24u);
    EXPECT_EQ(shapes[0]->GetAABB().max, Vector3(9999999, 9999999, 9999999));
    EXPECT_EQ(shapes[0]->GetColor(), 0xFF00FF00u);

    Clear();
    draw.drawAabb(btVector3(-1, -1, -1), btVector3(1, 2, 3), btVector3(1, 0, 0));
    btTransform moved;
    moved.setIdentity();
    moved.setOrigin(btVector3(10, 0, 0));
    draw.drawBox(btVector3(-1, -1, -1), btVector3(1, 1, 1), moved, btVector3(1, 0, 0));
    shapes = Shapes();
    ASSERT_EQ(shapes.size(), 2u);
    for (Shape* s : shapes)
        EXPECT_EQ(s->GetFlags() & 36u, 36u);
    EXPECT_EQ(shapes[0]->GetAABB().max, Vector3(32, 64, 96));
    EXPECT_EQ(shapes[1]->GetMatrix().m[3], Vector3(320, 0, 0));

    Clear();
    draw.drawTransform(moved, 2);
    shapes = Shapes();
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[0]->GetAABB().max, Vector3(384, 0, 0));
    EXPECT_EQ(shapes[2]->GetAABB().max, Vector3(320, 0, 64));

    draw.setDebugMode(5);
    EXPECT_EQ(draw.getDebugMode(), 5);
    physics->Advance(1.0f / 60.0f);
}

TEST_F(DebugDrawTest, RenderEntityDrawsTheShapesItsFlagsAskFor)
{
    physics->RenderEntity(nullptr, ~0u, nullptr);
    EXPECT_TRUE(Shapes().empty());

    PhysEntity* crate = New("crate", Vector3(64, 0, 0));
    BulletDynamicController* c = DynamicBox(crate, Vector3(32, 64, 96), 1);
    ASSERT_NE(c, nullptr);
    physics->RenderEntity(c, 0, "ignored");
    EXPECT_TRUE(Shapes().empty()) << "boxes only with flag 2";
    physics->RenderEntity(c, 2, nullptr);
    std::vector<Shape*> shapes = Shapes();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0]->GetColor(), 0x4F5F1F3Fu);
    EXPECT_EQ(shapes[0]->GetFlags() & 42u, 42u);
    const btBoxShape* box = static_cast<const btBoxShape*>(c->GetCollisionObject()->getCollisionShape());
    EXPECT_FLOAT_EQ(shapes[0]->GetAABB().max.z, (box->getHalfExtentsWithMargin().z()) * 32);
    EXPECT_EQ(shapes[0]->GetMatrix().m[3], Vector3(64, 0, 0));

    // The centre-of-mass marker: 5% of the box's diagonal, at most 16.
    Clear();
    physics->RenderEntity(c, 0x100, nullptr);
    shapes = Shapes();
    ASSERT_EQ(shapes.size(), 1u);
    btTransform identity;
    identity.setIdentity();
    btVector3 lo, hi;
    box->getAabb(identity, lo, hi);
    EXPECT_NEAR(shapes[0]->GetAABB().max.x, (hi - lo).length() * 32 * 0.05f, 1e-3f);
    EXPECT_EQ(shapes[0]->GetColor(), 0xFFFFFFFFu);

    Clear();
    PhysEntity* hill = New("hill", Vector3(0, 0, 0));
    BulletDynamicController* huge = DynamicBox(hill, Vector3(3200, 3200, 3200), 1);
    ASSERT_NE(huge, nullptr);
    physics->RenderEntity(huge, 0x100, nullptr);
    shapes = Shapes();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_FLOAT_EQ(shapes[0]->GetAABB().max.x, 16.0f);

    // A static body is no dynamic body: no marker.
    Clear();
    PhysEntity* wall = New("wall", Vector3(0, 500, 0));
    PhysicsGeomDef parts[2] = {Box(Vector3(32, 32, 32), Vector3(0, 0, 0)), Box(Vector3(32, 32, 32), Vector3(0, 0, 64))};
    BulletController* w = physics->CreateStaticBody(wall, parts, 2, ~0u);
    ASSERT_NE(w, nullptr);
    physics->RenderEntity(w, 0x102, nullptr);
    shapes = Shapes();
    ASSERT_EQ(shapes.size(), 2u) << "one box per element";
    EXPECT_EQ(shapes[0]->GetMatrix().m[3], Vector3(0, 500, 0));
    EXPECT_EQ(shapes[1]->GetMatrix().m[3], Vector3(0, 500, 64));
}

// Round shapes and meshes are drawn as instances of a debug shape built once
// per collision shape (meshes need the renderer).
class CachedDebugDrawTest : public DebugDrawTest {
protected:
    void SetUp() override
    {
        renderer = render_fixture::NewRenderer(800, 600);
        ASSERT_NE(renderer, nullptr);
        renderer->SetCurrent();
        DebugDrawTest::SetUp();
    }
    void TearDown() override
    {
        DebugDrawTest::TearDown();
        renderer->Release();
    }
    IRenderer* renderer = nullptr;
};

TEST_F(CachedDebugDrawTest, ASphereIsBuiltOnceAndForgottenWithItsBody)
{
    PhysEntity* ball = New("ball", Vector3(0, 0, 64));
    PhysicsGeomDef def;
    def.geometry = physics->CreateSphereGeom(16);
    def.material = material;
    BulletDynamicController* c = physics->CreateDynamicBody(ball, Vector3(0, 0, 0), &def, 1, 1, ~0u);
    ASSERT_NE(c, nullptr);
    const btCollisionShape* shape = c->GetCollisionObject()->getCollisionShape();
    physics->RenderEntity(c, 0, nullptr);
    EXPECT_EQ(manager->GetCached(shape), nullptr) << "spheres only with flag 8";
    physics->RenderEntity(c, 8, nullptr);
    Shape* cached = manager->GetCached(shape);
    ASSERT_NE(cached, nullptr);
    // The next drawing uses the one it has: a mark on it stays in the cache.
    cached->SetOutlineColor(0x51515151u);
    physics->RenderEntity(c, 8, nullptr);
    ASSERT_NE(manager->GetCached(shape), nullptr);
    EXPECT_EQ(manager->GetCached(shape)->GetOutlineColor(), 0x51515151u);
    const std::vector<Shape*> shapes = Shapes();
    ASSERT_EQ(shapes.size(), 2u) << "two instances of the one cached shape";
    EXPECT_EQ(shapes[1]->GetMatrix().m[3], Vector3(0, 0, 64));
    physics->DestroyBody(ball);
    EXPECT_EQ(manager->GetCached(shape), nullptr);
}

TEST_F(CachedDebugDrawTest, ATriangleMeshIsDrawnWhateverTheFlags)
{
    btTriangleMesh triangles;
    triangles.addTriangle(btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(0, 1, 0));
    triangles.addTriangle(btVector3(1, 0, 0), btVector3(1, 1, 0), btVector3(0, 1, 0));
    PhysEntity* floor = New("floor", Vector3(32, 0, 0));
    PhysicsGeomDef def;
    def.geometry = reinterpret_cast<PhysicsGeometry*>(new btBvhTriangleMeshShape(&triangles, true));
    def.material = material;
    BulletController* c = physics->CreateStaticBody(floor, &def, 1, ~0u);
    ASSERT_NE(c, nullptr);
    physics->RenderEntity(c, 0, nullptr);
    const std::vector<Shape*> shapes = Shapes();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0]->GetMatrix().m[3], Vector3(32, 0, 0));
    const Shape* cached = manager->GetCached(c->GetCollisionObject()->getCollisionShape());
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->GetColor(), 0x4F1F3F7Fu);
    EXPECT_EQ(cached->GetAABB().max, Vector3(32, 32, 0));
    // The body's shape goes with the body, before the triangles it reads.
    physics->DestroyBody(floor);
}

} // namespace
} // namespace qlr_test
