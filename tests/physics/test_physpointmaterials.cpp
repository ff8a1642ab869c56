// Materials at contact points: each point takes the records of the shapes
// that touch (a mesh triangle's own entry, a compound child's, the body's),
// combines their friction and restitution, and keeps the two record
// numbers for the contact events.
#include "physics/qlr_bulletgeometry.h"
#include "physics/qlr_bulletmaterials.h"
#include "physics_fixture.h"

namespace qlr_test {
namespace {

class PointMaterialTest : public PhysicsWorldTest {
protected:
    BulletPhysicsMaterial* Make(const char* name, uint type, float friction, float restitution, bool replace = false)
    {
        BulletPhysicsMaterial* m = manager->CloneMaterial(CStr(name), type, nullptr);
        m->GetRecord()->friction = friction;
        m->GetRecord()->restitution = restitution;
        m->GetRecord()->combineMode = replace ? BulletMaterialRecord::COMBINE_REPLACE : BulletMaterialRecord::COMBINE_NORMAL;
        return m;
    }
    // A flat square of two triangles, 8 physics units wide, at height 0;
    // the first triangle has its own table entry, the second falls back to
    // the shape's material.
    static BulletMeshShape* Floor(BulletMaterialRecord* firstTriangle)
    {
        btAlignedObjectArray<float> vertices;
        for (float v : {-4.f, -4.f, 0.f, 4.f, -4.f, 0.f, -4.f, 4.f, 0.f, 4.f, 4.f, 0.f})
            vertices.push_back(v);
        btAlignedObjectArray<ushort> indices;
        for (ushort i : {0, 1, 2, 1, 3, 2})
            indices.push_back(i);
        auto* mesh = new BulletMeshShape(vertices, indices, btVector3(-4, -4, 0), btVector3(4, 4, 0));
        mesh->GetMaterialTable().push_back(BulletMeshShape::MaterialEntry{firstTriangle, 0});
        return mesh;
    }
    // The touching points between two bodies, whichever is first.
    std::vector<const btManifoldPoint*> Points(PhysicsController* x, PhysicsController* y, bool& xFirst)
    {
        std::vector<const btManifoldPoint*> out;
        const btCollisionObject* a = static_cast<BulletController*>(x)->GetCollisionObject();
        const btCollisionObject* b = static_cast<BulletController*>(y)->GetCollisionObject();
        btDispatcher* dispatcher = physics->GetBulletWorld()->getDispatcher();
        for (int m = 0; m < dispatcher->getNumManifolds(); ++m) {
            btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
            const bool ab = manifold->getBody0() == a && manifold->getBody1() == b;
            if (!ab && !(manifold->getBody0() == b && manifold->getBody1() == a))
                continue;
            xFirst = ab;
            for (int p = 0; p < manifold->getNumContacts(); ++p)
                out.push_back(&manifold->getContactPoint(p));
        }
        return out;
    }
};

// A box resting on each triangle of the floor in turn: the point's friction
// and restitution come from the box's record and the triangle's, by the
// combining rule, and its materials are those two records' owners.
TEST_F(PointMaterialTest, APointCombinesTheBoxAndTheTouchedTriangle)
{
    BulletPhysicsMaterial* rubber = Make("material/rubber", 2, 0.8f, 0.5f);
    BulletPhysicsMaterial* ice = Make("material/ice", 4, 0.25f, 0.4f);
    BulletPhysicsMaterial* glue = Make("material/glue", 5, 3.0f, 0.5f, true);
    BulletPhysicsMaterial* stone = Make("material/stone", 6, 0.5f, 0.2f);
    struct Case {
        const char* name;
        BulletPhysicsMaterial* box;
        BulletPhysicsMaterial* triangle; // the first triangle's entry
        float x;                         // the box rests at (x, x) over the floor
        BulletPhysicsMaterial* touched;  // the floor's material at that point
        float friction;
        float restitution;
    };
    const Case cases[] = {
        {"first triangle: its own entry", rubber, ice, -64.0f, ice, 0.8f * 0.25f, 0.5f * 0.4f},
        {"second triangle: the shape's", rubber, ice, 64.0f, stone, 0.8f * 0.5f, 0.5f * 0.2f},
        {"a replacing triangle gives its friction", rubber, glue, -64.0f, glue, 3.0f, 0.5f * 0.5f},
        {"a replacing box gives its friction", glue, ice, -64.0f, ice, 3.0f, 0.5f * 0.4f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PhysEntity* ground = New("ground", Vector3(128, 128, 0), EV_CONTACT);
        PhysEntity* box = New("box", Vector3(128 + k.x, 128 + k.x, 20), EV_CONTACT);
        PhysicsGeomDef floor;
        floor.geometry = reinterpret_cast<PhysicsGeometry*>(static_cast<btCollisionShape*>(Floor(k.triangle->GetRecord())));
        floor.material = stone;
        BulletController* g = physics->CreateStaticBody(ground, &floor, 1, ~0u);
        PhysicsGeomDef cube = Box(Vector3(32, 32, 32));
        cube.material = k.box;
        BulletController* c = physics->CreateDynamicBody(box, Vector3(0, 0, 0), &cube, 1, 1.0f, ~0u);
        ASSERT_TRUE(g && c);
        c->SetVelocity(Vector3(0, 0, -64));
        Steps(20);

        bool boxFirst = false;
        const std::vector<const btManifoldPoint*> points = Points(c, g, boxFirst);
        ASSERT_FALSE(points.empty());
        const int boxSide = boxFirst ? 0 : 1;
        for (const btManifoldPoint* p : points) {
            EXPECT_FLOAT_EQ(p->m_combinedFriction, k.friction);
            EXPECT_FLOAT_EQ(p->m_combinedRestitution, k.restitution);
            // Numbers, not addresses, ride on the point.
            EXPECT_EQ(BulletWorld::GetPointRecord(*p, boxSide), k.box->GetRecord()->number);
            EXPECT_EQ(BulletWorld::GetPointRecord(*p, 1 - boxSide), k.touched->GetRecord()->number);
        }
        // The first touch's event names the same two materials, each entity's
        // own first.
        ASSERT_FALSE(box->contacts.empty());
        EXPECT_EQ(MaterialNumber(box->contacts.front().m_pMaterial1), MaterialNumber(k.box));
        EXPECT_EQ(MaterialNumber(box->contacts.front().m_pMaterial2), MaterialNumber(k.touched));
        ASSERT_FALSE(ground->contacts.empty());
        EXPECT_EQ(MaterialNumber(ground->contacts.front().m_pMaterial1), MaterialNumber(k.touched));
        EXPECT_EQ(MaterialNumber(ground->contacts.front().m_pMaterial2), MaterialNumber(k.box));
        // The next case starts on an empty floor.
        physics->DestroyBody(box);
        physics->DestroyBody(ground);
        Steps(1);
    }
}

// A compound's point takes the touching child's record, not the first
// child's that the compound itself carries.
TEST_F(PointMaterialTest, ACompoundPointTakesTheTouchingChild)
{
    BulletPhysicsMaterial* wood = Make("material/wood", 2, 0.6f, 0.1f);
    BulletPhysicsMaterial* metal = Make("material/metal", 3, 0.3f, 0.7f);
    PhysEntity* ground = New("ground", Vector3(0, 0, 0));
    StaticPlane(ground);
    PhysEntity* e = New("dumbbell", Vector3(0, 0, 80), EV_CONTACT);
    // The upper child is wood, the lower one (which lands) metal.
    PhysicsGeomDef parts[2] = {Box(Vector3(32, 32, 32), Vector3(0, 0, 40)), Box(Vector3(32, 32, 32))};
    parts[0].material = wood;
    parts[1].material = metal;
    BulletController* c = physics->CreateDynamicBody(e, Vector3(0, 0, 0), parts, 2, 1.0f, ~0u);
    ASSERT_NE(c, nullptr);
    Steps(60);
    ASSERT_FALSE(e->contacts.empty());
    EXPECT_EQ(MaterialNumber(e->contacts.front().m_pMaterial1), MaterialNumber(metal));
    EXPECT_EQ(MaterialNumber(e->contacts.front().m_pMaterial2), MaterialNumber(material));
    bool first = false;
    for (const btManifoldPoint* p : Points(c, ground->GetPhysics(), first)) {
        EXPECT_FLOAT_EQ(p->m_combinedFriction, 0.3f * material->GetRecord()->friction);
        EXPECT_FLOAT_EQ(p->m_combinedRestitution, 0.7f * material->GetRecord()->restitution);
    }
}

} // namespace
} // namespace qlr_test
