// World queries: traces against the world's water plane and the clipping
// of a trace against one entity (its body, its visual object or its box).
#include "materials/qlr_material.h"
#include "physics_fixture.h"
#include "standins/qlr_clipmodelstandin.h"
#include "world/qlr_brush.h"
#include "world/qlr_worldrenderers.h"

namespace qlr_test {
namespace {

class Water : public WaterSurfaceRenderer {
public:
    void Render(Pipeline*, const CameraParams&, const ViewFrustum&, RenderType) override {}
};

using WaterTest = PhysicsWorldTest;

TEST_F(WaterTest, TracesAgainstTheWaterPlane)
{
    MTrace none;
    EXPECT_FALSE(world->TraceWaterSurface(Vector3(0, 0, 10), Vector3(0, 0, -10), &none)) << "no water";

    auto* water = new Water();
    water->SetWaterLevel(100.0f);
    world->SetWaterSurfaceRenderer(water);
    Entity* someone = reinterpret_cast<Entity*>(&none);
    struct Case {
        const char* name;
        float from, to;
        float before; // the trace's fraction so far
        bool hit;
        float fraction;
        bool solid;
    };
    const Case cases[] = {
        {"down through the surface", 110, 90, 1.0f, true, 0.5f, false},
        {"under water all along", 90, 80, 1.0f, true, 0.0f, true},
        {"under water, already hit closer", 90, 80, 0.25f, true, 0.0f, true},
        {"above, going up", 110, 120, 1.0f, false, 0, false},
        {"above, level", 110, 110, 1.0f, false, 0, false},
        {"above, not reaching it", 130, 110, 1.0f, false, 0, false},
        {"something closer was hit", 110, 90, 0.4f, false, 0, false},
        {"just as close", 110, 90, 0.5f, false, 0, false},
        {"up out of the water", 90, 130, 1.0f, true, 0.25f, false},
        {"from the surface down", 100, 80, 1.0f, true, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MTrace t;
        t.fraction = c.before;
        t.hitEntity = someone;
        ASSERT_EQ(world->TraceWaterSurface(Vector3(5, 5, c.from), Vector3(5, 5, c.to), &t), c.hit);
        if (!c.hit) {
            EXPECT_EQ(t.fraction, c.before);
            EXPECT_EQ(t.hitEntity, someone);
            continue;
        }
        EXPECT_NEAR(t.fraction, c.fraction, 1e-6f);
        EXPECT_EQ(t.allSolid != 0, c.solid);
        EXPECT_EQ(t.startSolid != 0, c.solid);
        EXPECT_EQ(t.hitEntity, nullptr);
        EXPECT_EQ(t.plane.normal, Vector3(0, 0, 1));
        EXPECT_EQ(t.plane.dist, 100.0f);
    }
    world->SetWaterSurfaceRenderer(nullptr);
}

// The world's moving trace meets the water plane when it asks for water and
// the world entity is solid.
TEST_F(WaterTest, TheWorldsTraceAsksTheWaterPlane)
{
    auto* water = new Water();
    water->SetWaterLevel(100.0f);
    world->SetWaterSurfaceRenderer(water);
    PhysEntity* worldEntity = New("world", Vector3(0, 0, 0));
    world->SetWorldEntity(worldEntity);
    struct Case {
        const char* name;
        uint traceFlags;
        uint worldFlags;
        bool hit;
    };
    const Case cases[] = {
        {"water trace, solid world", TRACE_WATER, TFL_SOLID, true},
        {"trace without water", 0, TFL_SOLID, false},
        {"world entity not solid", TRACE_WATER, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        worldEntity->ClearFlags(TFL_SOLID);
        worldEntity->SetFlags(c.worldFlags);
        MTrace t;
        t.flags = c.traceFlags;
        t.entityMask = TFL_SOLID;
        ASSERT_EQ(world->TraceMove(nullptr, Vector3(5, 5, 110), Vector3(5, 5, 90), &t), c.hit);
        if (c.hit) {
            EXPECT_NEAR(t.fraction, 0.5f, 1e-6f);
            EXPECT_NEAR(t.end.z, 100.0f, 1e-4f);
            EXPECT_EQ(t.hitEntity, nullptr);
            EXPECT_EQ(t.plane.dist, 100.0f);
        } else {
            EXPECT_EQ(t.fraction, 1.0f);
            EXPECT_EQ(identity::SerialOf(t.hitEntity), identity::SerialOf(worldEntity));
        }
    }
    world->SetWorldEntity(nullptr);
    world->SetWaterSurfaceRenderer(nullptr);
}

class ClipTest : public PhysicsWorldTest {
protected:
    static MTrace Line(const Vector3& from, const Vector3& to)
    {
        MTrace t;
        t.flags = TRACE_LINE;
        t.entityMask = TFL_SOLID;
        t.value = 0xFFFFFFFFu; // every interaction layer
        t.start = from;
        t.end = to;
        t.direction = to - from;
        t.length = t.direction.Length();
        t.direction = t.direction * (1.0f / t.length);
        return t;
    }
    static MTrace Box(const Vector3& from, const Vector3& to, float half)
    {
        MTrace t = Line(from, to);
        t.flags = 0;
        t.mins = Vector3(-half, -half, -half);
        t.maxs = Vector3(half, half, half);
        return t;
    }
};

// Line traces go to the body; box traces and entities without a visual
// object never clip.
TEST_F(ClipTest, ABodyClipsLineTracesOnly)
{
    PhysEntity* body = New("body", Vector3(0, 0, 0));
    ASSERT_NE(DynamicBox(body, Vector3(32, 32, 32), 1.0f), nullptr);
    PhysEntity* bare = New("bare", Vector3(0, 0, 0));
    struct Case {
        const char* name;
        PhysEntity* entity;
        MTrace trace;
        bool clips;
    };
    const Case cases[] = {
        {"line through the body", body, Line(Vector3(-100, 0, 0), Vector3(100, 0, 0)), true},
        {"line past the body", body, Line(Vector3(-100, 200, 0), Vector3(100, 200, 0)), false},
        {"box through the body", body, Box(Vector3(-100, 0, 0), Vector3(100, 0, 0), 4.0f), false},
        {"line through an entity without body or object", bare, Line(Vector3(-100, 0, 0), Vector3(100, 0, 0)),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MTrace t = c.trace;
        t.startSolid = t.allSolid = 1;
        EXPECT_EQ(world->ClipToEntity(c.entity, &t), !c.clips);
        EXPECT_EQ(t.startSolid, 0);
        EXPECT_EQ(t.allSolid, 0);
        if (c.clips) {
            EXPECT_GT(t.fraction, 0.0f);
            EXPECT_LT(t.fraction, 0.5f);
        } else {
            EXPECT_EQ(t.fraction, 1.0f);
        }
    }
}

// An entity with a visual object: the object's own answer first, else its
// box, oriented by the entity's matrix when that rotates.
TEST_F(ClipTest, AVisualObjectClipsByItsAnswerOrItsBox)
{
    ClipModelStandIn model(AAB(-40, -5, -5, 40, 5, 5));
    PhysEntity* e = New("plank", Vector3(0, 0, 0));
    e->SetObject(&model, "model");
    Matrix43 turned(true);
    turned.m[0] = Vector3(0, 1, 0);
    turned.m[1] = Vector3(-1, 0, 0);
    struct Case {
        const char* name;
        int answer;       // the object's own
        bool rotated;
        Vector3 from, to;
        bool clips;
        float fraction;
    };
    const Case cases[] = {
        {"the object clips", 1, false, Vector3(-100, 0, 0), Vector3(100, 0, 0), true, 0.25f},
        {"the object lets it pass", 2, false, Vector3(-100, 0, 0), Vector3(100, 0, 0), false, 1.0f},
        {"the box along X", 0, false, Vector3(-100, 0, 0), Vector3(100, 0, 0), true, 60.0f / 200.0f},
        {"beside the unturned box", 0, false, Vector3(-100, 30, 0), Vector3(100, 30, 0), false, 1.0f},
        {"the turned box lies along Y", 0, true, Vector3(-100, 30, 0), Vector3(100, 30, 0), true, 95.0f / 200.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.m_iMoveResult = c.answer;
        model.m_fHitFraction = 0.25f;
        Matrix43 m = c.rotated ? turned : Matrix43(true);
        e->ISetMatrix(m);
        MTrace t = Line(c.from, c.to);
        EXPECT_EQ(world->ClipToEntity(e, &t), !c.clips);
        EXPECT_NEAR(t.fraction, c.fraction, 0.01f);
        EXPECT_EQ(identity::SerialOf(t.hitEntity), identity::SerialOf(c.clips ? e : nullptr));
    }
    e->SetObject(nullptr, nullptr);
}

// A box hit names the object's first material of the instance's skin as
// the surface; a hit by the object's own answer and a miss leave it.
TEST_F(ClipTest, ABoxHitTakesTheObjectsMaterial)
{
    class Skinned : public ClipModelStandIn {
    public:
        using ClipModelStandIn::ClipModelStandIn;
        uint GetNumMaterials() const override { return 1; }
        SkinMaterial* GetMaterial(uint, uint i) const override { return i == 0 ? surface : nullptr; }
        Material* surface = nullptr;
    };
    Skinned model(AAB(-16, -16, -16, 16, 16, 16));
    auto* surface = new Material(nullptr, CStr("surfaces/steel"));
    surface->SetFlags(0x5000000u);
    model.surface = surface;
    PhysEntity* e = New("crate", Vector3(64, 64, 64));
    e->SetObject(&model, "model");
    struct Case {
        const char* name;
        int answer;
        float y;
        bool named;
    };
    const Case cases[] = {
        {"box hit", 0, 64, true},
        {"box missed", 0, 200, false},
        {"the object's own hit", 1, 64, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.m_iMoveResult = c.answer;
        MTrace t = Line(Vector3(0, c.y, 64), Vector3(128, c.y, 64));
        world->ClipToEntity(e, &t);
        EXPECT_STREQ(t.material ? t.material->GetName() : nullptr, c.named ? "surfaces/steel" : nullptr);
        EXPECT_EQ(t.surfaceFlags, c.named ? surface->GetFlags() : 0u);
        if (c.named) {
            EXPECT_NEAR(t.fraction, 48.0f / 128.0f, 0.01f);
        }
    }
    e->SetObject(nullptr, nullptr);
    surface->Release();
}

} // namespace
} // namespace qlr_test
