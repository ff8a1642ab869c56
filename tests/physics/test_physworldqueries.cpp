// World queries: traces against the world's water plane.
#include "materials/qlr_material.h"
#include "physics_fixture.h"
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

} // namespace
} // namespace qlr_test
