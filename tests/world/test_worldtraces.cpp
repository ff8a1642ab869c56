// World traces: the moving trace against entity boxes and models, the line
// of sight with bodies over Bullet, partial occluders and terrains, the box and
// position tests, the view-cone list, and traces without a tree.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "bsp_fixture.h"
#include "standins/qlr_clipmodelstandin.h"
#include "terrain/qlr_terrain.h"
#include "physics/qlr_bulletcontroller.h"
#include "physics/qlr_bulletmanager.h"
#include "physics/qlr_bulletworld.h"
#include "support/identity.h"

namespace qlr_test {
namespace {

// A stand-in model whose instances ask to clip movement themselves.
class SelfClipping : public ClipModelStandIn {
public:
    using ClipModelStandIn::ClipModelStandIn;
    VObjectInstance* AllocInstance(VObjectOwner* owner, CStr) override { return new Instance(this, owner); }

private:
    class Instance : public VObjectInstance {
    public:
        Instance(VObject* object, VObjectOwner* owner) : VObjectInstance(object, owner) { m_iFlags = 0x60; }
    };
};

class TraceTest : public BSPWorldTest {
protected:
    void TearDown() override
    {
        // The entities let go of their models before the models go.
        for (BoxEntity* e : withModels)
            e->SetObject(nullptr, nullptr);
        BSPWorldTest::TearDown();
    }
    BoxEntity* Put(const char* name, const AAB& box, uint flags = TFL_VISIBLE | TFL_SOLID | TFL_STATIC)
    {
        BoxEntity* e = NewBox(name, flags);
        e->Place(box);
        return e;
    }
    // Moving traces clip an entity through its visual object (one without
    // is never hit): a box with a model of its own size, which leaves the
    // clipping to its box.
    BoxEntity* PutModel(const char* name, const AAB& box, uint flags = TFL_VISIBLE | TFL_SOLID | TFL_STATIC)
    {
        BoxEntity* e = NewBox(name, flags);
        models.push_back(std::make_unique<ClipModelStandIn>(box));
        e->SetObject(models.back().get(), "box");
        withModels.push_back(e);
        e->Place(box);
        return e;
    }
    std::vector<std::unique_ptr<ClipModelStandIn>> models;
    std::vector<BoxEntity*> withModels;
    static MTrace Mover(uint flags, float half = 0.0f)
    {
        MTrace t;
        t.flags = flags;
        t.entityMask = TFL_SOLID;
        t.mins = Vector3(-half, -half, -half);
        t.maxs = Vector3(half, half, half);
        return t;
    }
};

TEST_F(TraceTest, PointTraceHitsTheNearestEntityBox)
{
    Build8();
    BoxEntity* near = PutModel("near", AAB(100, 90, 90, 110, 110, 110));
    PutModel("far", AAB(200, 90, 90, 210, 110, 110));
    PutModel("notsolid", AAB(50, 90, 90, 60, 110, 110), TFL_VISIBLE | TFL_STATIC);
    // Without a visual object an entity's box does not stop a moving trace.
    Put("bare", AAB(70, 90, 90, 80, 110, 110));

    MTrace t = Mover(TRACE_ENTS);
    EXPECT_TRUE(world->TraceMove(nullptr, Vector3(10, 100, 100), Vector3(250, 100, 100), &t));
    EXPECT_TRUE(t.flags & TRACE_POINT);
    EXPECT_EQ(identity::SerialOf(t.hitEntity), identity::SerialOf(near));
    EXPECT_NEAR(t.fraction, 90.0f / 240.0f, 0.001f);
    EXPECT_NEAR(t.end.x, 100.0f, 0.05f);
    EXPECT_EQ(t.direction, Vector3(1, 0, 0));
    EXPECT_EQ(t.length, 240.0f);
    EXPECT_EQ(t.bone, -1);

    // The tracing entity itself and a filtered one are never hit.
    MTrace self = Mover(TRACE_ENTS);
    self.entity = near;
    EXPECT_TRUE(world->TraceMove(nullptr, Vector3(10, 100, 100), Vector3(250, 100, 100), &self));
    EXPECT_EQ(static_cast<BoxEntity*>(self.hitEntity)->name, "far");

    // Nothing hit: fraction 1, the requested end, the world entity.
    MTrace miss = Mover(TRACE_ENTS);
    EXPECT_FALSE(world->TraceMove(nullptr, Vector3(10, 10, 10), Vector3(250, 10, 10), &miss));
    EXPECT_EQ(miss.fraction, 1.0f);
    EXPECT_EQ(miss.end, Vector3(250, 10, 10));
    EXPECT_EQ(identity::SerialOf(miss.hitEntity), identity::SerialOf(world->GetWorldEntity()));

    // Without TRACE_ENTS nothing is gathered.
    MTrace none = Mover(0);
    EXPECT_FALSE(world->TraceMove(nullptr, Vector3(10, 100, 100), Vector3(250, 100, 100), &none));
}

TEST_F(TraceTest, BoxTraceAndExclusions)
{
    Build8();
    PutModel("glass", AAB(100, 90, 90, 110, 110, 110), TFL_VISIBLE | TFL_SOLID | TFL_STATIC | TFL_TRANSLUCENT);
    PutModel("wall", AAB(150, 90, 90, 160, 110, 110));
    MTrace box = Mover(TRACE_ENTS, 5.0f);
    EXPECT_TRUE(world->TraceMove(nullptr, Vector3(10, 100, 100), Vector3(250, 100, 100), &box));
    EXPECT_FALSE(box.flags & TRACE_POINT);
    EXPECT_EQ(static_cast<BoxEntity*>(box.hitEntity)->name, "glass");
    // The box's leading face stops at the glass.
    EXPECT_NEAR(box.end.x, 95.0f, 0.05f);

    MTrace pass = Mover(TRACE_ENTS | TRACE_PASSTRANSLUCENT, 5.0f);
    EXPECT_TRUE(world->TraceMove(nullptr, Vector3(10, 100, 100), Vector3(250, 100, 100), &pass));
    EXPECT_EQ(static_cast<BoxEntity*>(pass.hitEntity)->name, "wall");
}

TEST_F(TraceTest, ModelsClipThemselvesOncePerTrace)
{
    Build8();
    SelfClipping model(AAB(-40, -5, -5, 40, 5, 5));
    model.m_iMoveResult = 1;
    model.m_fHitFraction = 0.25f;
    // A moving entity over several leaves, whose instance asks to clip
    // movement itself.
    BoxEntity* e = Put("long", AAB(60, 95, 95, 140, 105, 105), TFL_VISIBLE | TFL_SOLID);
    e->SetObject(&model, "model");
    e->Place(AAB(60, 95, 95, 140, 105, 105));
    ASSERT_GT(LeavesOf(e).size(), 1u);

    MTrace t = Mover(TRACE_ENTS);
    EXPECT_TRUE(world->TraceMove(nullptr, Vector3(10, 100, 100), Vector3(250, 100, 100), &t));
    EXPECT_EQ(model.m_iMoveCalls, 1u);
    EXPECT_EQ(identity::SerialOf(t.hitEntity), identity::SerialOf(e));
    EXPECT_EQ(t.fraction, 0.25f);

    // Answer 2: no hit, and the box clip is not tried.
    model.m_iMoveResult = 2;
    MTrace clear = Mover(TRACE_ENTS);
    EXPECT_FALSE(world->TraceMove(nullptr, Vector3(10, 100, 100), Vector3(250, 100, 100), &clear));
    EXPECT_EQ(model.m_iMoveCalls, 2u);
}

// The line of sight asks each entity's body whether the line meets it,
// under the trace's layer word; the body here is a Bullet box that the test
// moves onto the line and away from it.
TEST_F(TraceTest, LineOfSightWithBodiesOccludersAndFilters)
{
    Build8();
    auto* physicsManager = new BulletManager();
    physicsManager->SetCurrent();
    auto* physics = static_cast<BulletWorld*>(physicsManager->CreatePhysicsWorld(CStr("traces")));
    ASSERT_NE(physics, nullptr);
    physics->InitWorld(world, false, AAB(0, 0, 0, 0, 0, 0));
    BoxEntity* body = Put("body", AAB(100, 90, 90, 110, 110, 110));
    PhysicsGeomDef def;
    def.geometry = physics->CreateBoxGeom(Vector3(10, 10, 10));
    def.material = physicsManager->CloneMaterial(CStr("material/test"), 0, nullptr);
    BulletController* controller = physics->CreateStaticBody(body, &def, 1, 0xFFFFFFFFu);
    ASSERT_NE(controller, nullptr);
    auto place = [&](const Vector3& at) {
        Matrix43 m(true);
        m.m[3] = at;
        controller->SetMatrix(m);
    };
    const uint all = 0xFFFFFFFFu;
    const Vector3 a(10, 100, 100), b(250, 100, 100);
    place(Vector3(105, 100, 400));
    EXPECT_TRUE(world->TraceLine(nullptr, a, b, TRACE_ENTS, nullptr, nullptr, all));
    place(Vector3(105, 100, 100));
    EXPECT_FALSE(world->TraceLine(nullptr, a, b, TRACE_ENTS, nullptr, nullptr, all));
    // A trace of no layers meets no body.
    EXPECT_TRUE(world->TraceLine(nullptr, a, b, TRACE_ENTS, nullptr, nullptr, 0));

    class SkipAll : public EntityTraceFilter {
    public:
        bool Filter(Entity*) override
        {
            ++calls;
            return false;
        }
        uint calls = 0;
    } skip;
    EXPECT_TRUE(world->TraceLine(nullptr, a, b, TRACE_ENTS, &skip, nullptr, all));
    EXPECT_EQ(skip.calls, 1u);
    place(Vector3(105, 100, 400));

    // Partial occluders are summed only with the flag and an out value.
    ClipModelStandIn smoke(AAB(-5, -5, -5, 5, 5, 5));
    smoke.m_fOcclusion = 0.25f;
    BoxEntity* cloud = Put("cloud", AAB(150, 95, 95, 160, 105, 105), TFL_VISIBLE | TFL_STATIC | 0x100000);
    cloud->SetObject(&smoke, "smoke");
    cloud->Place(AAB(150, 95, 95, 160, 105, 105));
    float sum = -1.0f;
    EXPECT_TRUE(world->TraceLine(nullptr, a, b, TRACE_ENTS | TRACE_TRANSPARENT_OCCLUDERS, nullptr, &sum, 0));
    EXPECT_EQ(sum, 0.25f);
    EXPECT_TRUE(world->TraceLine(nullptr, a, b, TRACE_ENTS | TRACE_TRANSPARENT_OCCLUDERS, nullptr, nullptr, 0));
    EXPECT_EQ(smoke.m_iOccluderCalls, 1u);

    // P2PTest (all layers): no visibility data, so the vis-test flag does
    // not fail it.
    place(Vector3(105, 100, 100));
    EXPECT_FALSE(world->P2PTest(a, b, TRACE_ENTS | TRACE_VISTEST));
    EXPECT_TRUE(world->P2PTest(a, b, TRACE_ENTS | TRACE_NOTRACE));
    EXPECT_TRUE(world->GetModel().P2PVisibility(a, b));

    physics->DestroyBody(body);
    physics->Destroy();
    physicsManager->Release();
}

TEST_F(TraceTest, BoxAndPositionTests)
{
    Build8();
    Put("crate", AAB(100, 100, 100, 120, 120, 120));
    BoxEntity* trigger =
        Put("trigger", AAB(200, 200, 200, 220, 220, 220), TFL_VISIBLE | TFL_SOLID | TFL_STATIC | TFL_TRIGGER);
    MTrace free = Mover(TRACE_ENTS);
    EXPECT_TRUE(world->TraceBox(nullptr, Vector3(50, 50, 50), AAB(-5, -5, -5, 5, 5, 5), &free));
    EXPECT_EQ(free.fraction, 1.0f);
    EXPECT_EQ(free.entityMask, TFL_SOLID);

    // Entities without a visual instance are passed over: give the crate a
    // model whose box clip is the brush test.
    MModel crateModel;
    crateModel.CreateFromBox(Vector3(-10, -10, -10), Vector3(10, 10, 10));
    BoxEntity* crate = Put("crate2", AAB(140, 140, 140, 160, 160, 160));
    crate->SetObject(&crateModel, "crate");
    crate->SetOrigin(150, 150, 150);
    crate->Place(AAB(140, 140, 140, 160, 160, 160));
    MTrace blocked = Mover(TRACE_ENTS);
    EXPECT_FALSE(world->TraceBox(nullptr, Vector3(162, 150, 150), AAB(-5, -5, -5, 5, 5, 5), &blocked));
    EXPECT_EQ(identity::SerialOf(blocked.hitEntity), identity::SerialOf(crate));
    MTrace beside = Mover(TRACE_ENTS);
    EXPECT_TRUE(world->TraceBox(nullptr, Vector3(170, 150, 150), AAB(-5, -5, -5, 5, 5, 5), &beside));

    // A trigger never blocks a box.
    ClipModelStandIn triggerModel(AAB(-10, -10, -10, 10, 10, 10));
    triggerModel.m_iBoxResult = 1;
    trigger->SetObject(&triggerModel, "trigger");
    trigger->SetOrigin(210, 210, 210);
    trigger->Place(AAB(200, 200, 200, 220, 220, 220));
    MTrace atTrigger = Mover(TRACE_ENTS);
    EXPECT_TRUE(world->TraceBox(nullptr, Vector3(210, 210, 210), AAB(-5, -5, -5, 5, 5, 5), &atTrigger));
    EXPECT_EQ(triggerModel.m_iBoxCalls, 0u);

    // TracePosition: the entity's model box at its position, grown by 4.
    ClipModelStandIn probeModel(AAB(-5, -5, -5, 5, 5, 5));
    BoxEntity* probe = Put("probe", AAB(170, 145, 145, 180, 155, 155), TFL_VISIBLE | TFL_SOLID);
    probe->SetObject(&probeModel, "probe");
    probe->SetOrigin(162, 150, 150);
    EXPECT_FALSE(world->TracePosition(probe, TRACE_ENTS));
    probe->SetOrigin(170, 150, 150);
    EXPECT_TRUE(world->TracePosition(probe, TRACE_ENTS));
}

TEST_F(TraceTest, VisEntitiesByDistanceAndCone)
{
    Build8();
    Put("ahead", AAB(150, 95, 95, 160, 105, 105));
    Put("behind", AAB(40, 95, 95, 50, 105, 105));
    Put("aside", AAB(100, 200, 95, 110, 210, 105));
    Put("faraway", AAB(240, 240, 240, 250, 250, 250));
    auto names = [](Entity** list, uint n) {
        std::vector<std::string> out;
        for (uint i = 0; i < n; ++i)
            out.push_back(static_cast<BoxEntity*>(list[i])->name);
        std::sort(out.begin(), out.end());
        return out;
    };
    Entity* out[8];
    const Vector3 eye(100, 100, 100);
    uint n = world->VisEntities(eye, Vector3(2, 0, 0), -1.0f, 120.0f, out, 8, TFL_SOLID);
    EXPECT_EQ(names(out, n), (std::vector<std::string>{"ahead", "aside", "behind"}));
    n = world->VisEntities(eye, Vector3(2, 0, 0), 60.0f, 120.0f, out, 8, TFL_SOLID);
    EXPECT_EQ(names(out, n), (std::vector<std::string>{"ahead"}));
    EXPECT_EQ(world->VisEntities(eye, Vector3(1, 0, 0), -1.0f, 120.0f, out, 2, TFL_SOLID), 2u);
    EXPECT_EQ(world->VisEntities(eye, Vector3(1, 0, 0), -1.0f, 120.0f, out, 8, TFL_TRIGGER), 0u);
}

TEST_F(TraceTest, TracesWithoutATreeTouchNothing)
{
    Put("x", AAB(0, 0, 0, 10, 10, 10));
    MTrace t = Mover(TRACE_ENTS | TRACE_WORLD);
    EXPECT_FALSE(world->TraceMove(nullptr, Vector3(-5, 5, 5), Vector3(20, 5, 5), &t));
    EXPECT_EQ(t.fraction, 1.0f);
    EXPECT_TRUE(world->TraceLine(nullptr, Vector3(-5, 5, 5), Vector3(20, 5, 5), TRACE_ENTS | TRACE_WORLD, nullptr,
                                 nullptr, 0));
    MTrace b = Mover(TRACE_ENTS);
    EXPECT_TRUE(world->TraceBox(nullptr, Vector3(5, 5, 5), AAB(-1, -1, -1, 1, 1, 1), &b));
    EXPECT_FALSE(world->IsPointInSolid(Vector3(5, 5, 5)));
}

// A trace run from inside another trace's filter keeps its own candidates:
// the outer trace still finds its hit.
TEST_F(TraceTest, TraceInsideAFilterKeepsItsOwnLists)
{
    Build8();
    PutModel("first", AAB(100, 90, 90, 110, 110, 110));
    class Nested : public MTrace {
    public:
        bool Filter(Entity* e) override
        {
            MTrace inner;
            inner.flags = TRACE_ENTS;
            inner.entityMask = TFL_SOLID;
            w->TraceMove(nullptr, Vector3(20, 20, 20), Vector3(30, 20, 20), &inner);
            MTrace box;
            box.flags = TRACE_ENTS;
            w->TraceBox(nullptr, Vector3(20, 20, 20), AAB(-1, -1, -1, 1, 1, 1), &box);
            return MTrace::Filter(e);
        }
        World* w = nullptr;
    } t;
    t.w = world;
    t.flags = TRACE_ENTS;
    t.entityMask = TFL_SOLID;
    EXPECT_TRUE(world->TraceMove(nullptr, Vector3(10, 100, 100), Vector3(250, 100, 100), &t));
    EXPECT_EQ(static_cast<BoxEntity*>(t.hitEntity)->name, "first");
}

} // namespace
} // namespace qlr_test
