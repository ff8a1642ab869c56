// Single-body traces: the ray queries of boxes and planes, other shapes
// through Bullet's test, the layer filter and compound elements.
#include <cmath>

#include "physics/qlr_bullettrace.h"
#include "physics_fixture.h"
#include "world/qlr_brush.h"

namespace qlr_test {
namespace {

class TraceTest : public PhysicsWorldTest {
protected:
    BaseTrace Line(const Vector3& from, const Vector3& to, uint layers = ~0u)
    {
        BaseTrace t;
        t.flags = 0x20;
        t.start = from;
        t.end = to;
        t.length = (to - from).Length();
        t.value = layers;
        t.fraction = 0.75f;
        return t;
    }
    // The box body's half extent as made (engine units, margin included).
    static float Half(PhysicsController* c)
    {
        auto* box = static_cast<btBoxShape*>(static_cast<BulletController*>(c)->GetCollisionObject()->getCollisionShape());
        return box->getHalfExtentsWithMargin().x() * 32.0f;
    }
};

TEST_F(TraceTest, BoxBodies)
{
    PhysEntity* e = New("box", Vector3(0, 0, 0));
    material->SetTypeIndex(3);
    PhysicsGeomDef def = Box(Vector3(64, 64, 64));
    BulletController* c = physics->CreateStaticBody(e, &def, 1, ~0u);
    ASSERT_NE(c, nullptr);
    const float h = Half(c);
    ASSERT_NEAR(h, 32.0f, 1e-4f) << "the extents as made, margin included";
    struct Case {
        const char* name;
        Vector3 from, to;
        bool hit;
        float fraction;
        Vector3 normal;
    };
    const Case cases[] = {
        {"from above", Vector3(0, 0, 100), Vector3(0, 0, -100), true, (100 - h) / 200, Vector3(0, 0, 1)},
        {"from the side", Vector3(-100, 10, 0), Vector3(100, 10, 0), true, (100 - h) / 200, Vector3(-1, 0, 0)},
        {"from below, slanted", Vector3(5, 0, -100), Vector3(-5, 0, 100), true, (100 - h) / 200, Vector3(0, 0, -1)},
        {"on an edge", Vector3(h, -100, h), Vector3(h, 100, h), true, (100 - h) / 200, Vector3(0, -1, 0)},
        {"inside, going +X", Vector3(0, 0, 0), Vector3(100, 0, 0), true, 0, Vector3(-1, 0, 0)},
        {"inside, going up", Vector3(0, 0, 0), Vector3(1, 1, 100), true, 0, Vector3(0, 0, -1)},
        {"inside, a tie prefers Z", Vector3(0, 0, 0), Vector3(0, 50, -50), true, 0, Vector3(0, 0, 1)},
        {"on the surface", Vector3(h, 0, 0), Vector3(200, 0, 0), true, 0, Vector3(-1, 0, 0)},
        {"beside", Vector3(100, 100, 100), Vector3(100, 100, -100), false, 0, Vector3()},
        {"short of the box", Vector3(0, 0, 100), Vector3(0, 0, 50), false, 0, Vector3()},
        {"past a corner", Vector3(-100, 20, 0), Vector3(20, -100, 0), false, 0, Vector3()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BaseTrace t = Line(k.from, k.to);
        ASSERT_EQ(c->TraceMove(&t), k.hit);
        EXPECT_EQ(c->Intersects(k.from, k.to, ~0u), k.hit);
        if (!k.hit) {
            EXPECT_EQ(t.fraction, 0.75f) << "untouched";
            EXPECT_EQ(t.hitEntity, nullptr);
            continue;
        }
        EXPECT_NEAR(t.fraction, k.fraction, 1e-4f);
        EXPECT_NEAR(t.plane.normal.x, k.normal.x, 1e-5f);
        EXPECT_NEAR(t.plane.normal.y, k.normal.y, 1e-5f);
        EXPECT_NEAR(t.plane.normal.z, k.normal.z, 1e-5f);
        const Vector3 at = k.from + (k.to - k.from) * t.fraction;
        EXPECT_NEAR(t.plane.dist, Vector3::Dot(k.normal, at), 1e-3f);
        EXPECT_EQ(identity::SerialOf(t.hitEntity), identity::SerialOf(e));
        EXPECT_EQ(t.contents, 1u);
        EXPECT_EQ(t.bone, -1);
        EXPECT_EQ(t.surfaceFlags >> 24, 3u);
    }
    // An empty trace tests nothing.
    BaseTrace empty = Line(Vector3(0, 0, 0), Vector3(0, 0, 0));
    EXPECT_FALSE(c->TraceMove(&empty));
    EXPECT_EQ(empty.fraction, 0.75f);
}

TEST_F(TraceTest, ATurnedBoxIsTestedInItsOwnFrame)
{
    PhysEntity* e = New("box", Vector3(0, 0, 0));
    const float s = std::sqrt(0.5f);
    e->ISetMatrix(Matrix43(s, s, 0, -s, s, 0, 0, 0, 1, 0, 0, 0));
    PhysicsGeomDef def = Box(Vector3(64, 64, 64));
    BulletController* c = physics->CreateStaticBody(e, &def, 1, ~0u);
    ASSERT_NE(c, nullptr);
    const float h = Half(c);
    BaseTrace t = Line(Vector3(-200, 0, 0), Vector3(200, 0, 0));
    ASSERT_TRUE(c->TraceMove(&t));
    // The corner comes first, at h * sqrt(2) from the centre.
    EXPECT_NEAR(t.fraction, (200 - h * std::sqrt(2.0f)) / 400, 1e-4f);
    EXPECT_NEAR(t.plane.normal.x, -s, 1e-4f);
    EXPECT_NEAR(std::fabs(t.plane.normal.y), s, 1e-4f);
    // Beside the corner, in the box's old outline, nothing.
    BaseTrace miss = Line(Vector3(-200, h * 1.45f, 0), Vector3(200, h * 1.45f, 0));
    EXPECT_FALSE(c->TraceMove(&miss));
}

TEST_F(TraceTest, PlanesAndOtherShapes)
{
    PhysEntity* ground = New("ground", Vector3(0, 0, 0));
    BulletController* plane = StaticPlane(ground);
    PhysEntity* ball = New("ball", Vector3(1000, 0, 0));
    PhysicsGeomDef def;
    def.geometry = physics->CreateSphereGeom(32);
    def.material = material;
    BulletController* sphere = physics->CreateStaticBody(ball, &def, 1, ~0u);
    ASSERT_TRUE(plane && sphere);
    struct Case {
        const char* name;
        PhysicsController* body;
        Vector3 from, to;
        bool hit;
        float fraction;
        Vector3 normal;
    };
    const Case cases[] = {
        {"above the plane", plane, Vector3(0, 0, 100), Vector3(50, 0, 10), false, 0, Vector3()},
        {"through the plane", plane, Vector3(0, 0, 100), Vector3(0, 40, -100), true, 0.5f, Vector3(0, 0, 1)},
        {"up through the plane", plane, Vector3(0, 0, -30), Vector3(0, 0, 90), true, 0.25f, Vector3(0, 0, 1)},
        {"below the plane", plane, Vector3(0, 0, -10), Vector3(0, 0, -90), true, 0, Vector3(0, 0, 1)},
        {"through the sphere", sphere, Vector3(1000, 0, 100), Vector3(1000, 0, -100), true, 68.0f / 200,
         Vector3(0, 0, 1)},
        {"beside the sphere", sphere, Vector3(1040, 0, 100), Vector3(1040, 0, -100), false, 0, Vector3()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BaseTrace t = Line(k.from, k.to);
        ASSERT_EQ(k.body->TraceMove(&t), k.hit);
        EXPECT_EQ(k.body->Intersects(k.from, k.to, ~0u), k.hit);
        if (!k.hit)
            continue;
        EXPECT_NEAR(t.fraction, k.fraction, 2e-3f);
        EXPECT_NEAR(t.plane.normal.z, k.normal.z, 1e-3f);
        EXPECT_EQ(identity::SerialOf(t.hitEntity), OwnerSerial(k.body));
    }
}

TEST_F(TraceTest, TheCallersLayersSelectBodiesAndElements)
{
    PhysEntity* single = New("single", Vector3(0, 0, 0));
    PhysicsGeomDef def = Box(Vector3(64, 64, 64));
    def.layerBits = 1;
    BulletController* c = physics->CreateStaticBody(single, &def, 1, ~0u);
    PhysEntity* pair = New("pair", Vector3(1000, 0, 0));
    PhysicsGeomDef defs[2] = {Box(Vector3(32, 32, 32), Vector3(-40, 0, 0)), Box(Vector3(32, 32, 32), Vector3(40, 0, 0))};
    defs[0].layerBits = 2;
    defs[1].layerBits = 1;
    BulletController* p = physics->CreateStaticBody(pair, defs, 2, ~0u);
    ASSERT_TRUE(c && p);
    struct Case {
        const char* name;
        PhysicsController* body;
        float x;
        uint layers;
        bool hit;
    };
    const Case cases[] = {
        {"same layer", c, 0, 1, true},
        {"another layer", c, 0, 2, false},
        {"no layers", c, 0, 0, false},
        {"all layers", c, 0, ~0u, true},
        {"element in the caller's layer", p, 1040, 1, true},
        {"element outside the caller's layer", p, 960, 1, false},
        {"that element in its own layer", p, 960, 2, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BaseTrace t = Line(Vector3(k.x, 0, 100), Vector3(k.x, 0, -100), k.layers);
        EXPECT_EQ(k.body->TraceMove(&t), k.hit);
        EXPECT_EQ(k.body->Intersects(t.start, t.end, k.layers), k.hit);
    }
    // Joining layers 1 and 2 lets a layer-2 caller see the layer-1 body.
    physics->SetInteractionLayer(1, 2, true);
    BaseTrace t = Line(Vector3(0, 0, 100), Vector3(0, 0, -100), 2);
    EXPECT_TRUE(c->TraceMove(&t));
    t = Line(Vector3(960, 0, 100), Vector3(960, 0, -100), 1);
    EXPECT_TRUE(p->TraceMove(&t));
}

TEST_F(TraceTest, ShapesWithoutAQueryOfTheirOwnAnswerMinusTwo)
{
    btSphereShape sphere(1.0f);
    btTransform identity;
    identity.setIdentity();
    btVector3 normal;
    int record = -5;
    EXPECT_EQ(RayQueryShape(&sphere, identity, btVector3(0, 0, 5), btVector3(0, 0, -5), normal, record), -2.0f);
    btBoxShape box(btVector3(1, 1, 1));
    EXPECT_EQ(RayQueryShape(&box, identity, btVector3(5, 0, 0), btVector3(6, 0, 0), normal, record), -1.0f);
    // Bad numbers never make a hit of a miss or a fraction out of range.
    const float nan = std::nanf("");
    for (const btVector3& to : {btVector3(nan, 0, 0), btVector3(1e30f, 1e30f, -1e30f), btVector3(0, 0, -1e38f)}) {
        const float f = RayQueryShape(&box, identity, btVector3(0, 0, 5), to, normal, record);
        EXPECT_TRUE(f < 0.0f || (f >= 0.0f && f <= 1.0f)) << f;
    }
}

} // namespace
} // namespace qlr_test
