// The strategic map's telemetry entity base: the mesh it shows and owns,
// the anchors of its rings, its screen scale over the strategy camera's
// zoom (and before the screen has a height), and its on and off switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/Control/StrategyCamera.h"
#include "ZeveDed/Control/StrategyCameraZoom.h"
#include "ZeveDed/StrategyMap/MapZoom.h"
#include "ZeveDed/StrategyMap/StrategyLineMesh.h"
#include "ZeveDed/StrategyMap/StrategyRingMesh.h"
#include "ZeveDed/StrategyMap/StrategySegmentedRingMesh.h"
#include "ZeveDed/StrategyMap/StrategyTelemetry.h"
#include "math/qlr_matrix.h"
#include "render/qlr_renderer.h"
#include "strategy_mesh_fixture.h"
#include "support/log_capture.h"
#include "world/qlr_world.h"

namespace {

using game::StrategyTelemetry;
using strategymap::StrategyRingMesh;
using strategymap::StrategySegmentedRingMesh;

class StrategyTelemetryTest : public strategy_mesh::MeshTest {
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        world.SetCurrent();
    }
    void TearDown() override
    {
        strategymap::MapZoom::Choose(nullptr);
        for (qlr::Entity* entity : made) {
            if (qlr::BaseWorld* in = entity->GetWorld())
                in->RemoveEntity(entity);
            delete entity;
        }
        MeshTest::TearDown();
    }
    template <class T, class... Args> T* Make(Args&&... args)
    {
        T* entity = new T(std::forward<Args>(args)...);
        made.push_back(entity);
        return entity;
    }
    StrategyTelemetry* Telemetry() { return Make<StrategyTelemetry>(nullptr, nullptr); }

    qlr::World world;
    std::vector<qlr::Entity*> made;
};

TEST_F(StrategyTelemetryTest, ThePlainRingsAnchorIsItsCentreAndASegmentedRingsLieOnItsMiddleLine)
{
    StrategyTelemetry* plain = Telemetry();
    qlr::Vector2 out(5.0f, 5.0f);
    plain->GetAnchor(out, 0);
    EXPECT_EQ(out.x, 0.0f) << "no mesh";
    EXPECT_EQ(out.y, 0.0f);

    auto* ring = new StrategyRingMesh(Material);
    ring->SetRing(plain, 1000.0f, 20.0f, 1.0f, true);
    plain->SetMesh(ring);
    for (int index : {0, 1, 2, 3}) {
        out = qlr::Vector2(5.0f, 5.0f);
        plain->GetAnchor(out, index);
        EXPECT_EQ(out.x, 0.0f) << index;
        EXPECT_EQ(out.y, 0.0f) << index;
    }

    StrategyTelemetry* segmented = Telemetry();
    auto* cut = new StrategySegmentedRingMesh(Material, 4);
    cut->SetRingWithGap(segmented, 1000.0f, 8.0f, 30.0f, 1.0f);
    segmented->SetMesh(cut);
    // A quarter turn per index on the ring's middle line, r - w / 2.
    const float r = 996.0f;
    const float expect[4][2] = {{r, 0.0f}, {0.0f, r}, {-r, 0.0f}, {0.0f, -r}};
    for (int index = 0; index < 4; ++index) {
        segmented->GetAnchor(out, index);
        EXPECT_NEAR(out.x, expect[index][0], 1e-3f) << index;
        EXPECT_NEAR(out.y, expect[index][1], 1e-3f) << index;
    }

    // A mesh without anchors answers the centre.
    StrategyTelemetry* line = Telemetry();
    line->SetMesh(new strategymap::StrategyLineMesh(Material));
    out = qlr::Vector2(5.0f, 5.0f);
    line->GetAnchor(out, 2);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
}

TEST_F(StrategyTelemetryTest, TheMeshIsShownOwnedAndLetGoOnceAtTheCleanUp)
{
    // Without a mesh the clean-up has nothing to let go.
    StrategyTelemetry* empty = Telemetry();
    empty->CleanUp();
    empty->CleanUp();
    EXPECT_EQ(empty->GetMesh(), nullptr);
    EXPECT_EQ(empty->GetVObject(), nullptr);

    StrategyTelemetry* shown = Telemetry();
    EXPECT_FALSE(shown->GetFlags() & qlr::TFL_SOLID);
    auto* first = new StrategyRingMesh(Material);
    auto* second = new StrategyRingMesh(Material);
    first->AddRef();
    second->AddRef();
    shown->SetMesh(first);
    EXPECT_EQ(shown->GetVObject(), first);
    EXPECT_EQ(shown->GetVisualObject(), first);
    EXPECT_EQ(shown->GetFlags() & (qlr::TFL_VISIBLE | qlr::TFL_ACTIVE), qlr::TFL_VISIBLE | qlr::TFL_ACTIVE);
    // The test's reference, the entity's own and its instance's.
    EXPECT_EQ(first->RefCount(), 3);
    // A new mesh lets the old one go.
    shown->SetMesh(second);
    EXPECT_EQ(first->RefCount(), 1);
    EXPECT_EQ(shown->GetVObject(), second);
    shown->CleanUp();
    EXPECT_EQ(second->RefCount(), 1);
    EXPECT_EQ(shown->GetMesh(), nullptr);
    EXPECT_EQ(shown->GetVObject(), nullptr);
    EXPECT_EQ(shown->GetVisualObject(), nullptr);
    shown->CleanUp();
    EXPECT_EQ(second->RefCount(), 1);
    first->Release();
    second->Release();
}

// The line constant of each telemetry class at three of the strategy
// camera's zoom levels: the same width on screen at every zoom.
TEST_F(StrategyTelemetryTest, TheScreenScaleFollowsTheCamerasZoomForEachClassesLine)
{
    const unsigned height = qlr::g_pRender->GetSetupHeight();
    ASSERT_GT(height, 0u);
    game::StrategyCamera* camera = Make<game::StrategyCamera>(nullptr, nullptr);
    camera->InitFromSource(nullptr);
    game::StrategyCameraZoom zoom(*camera);
    strategymap::MapZoom::Choose(&zoom);
    const int levels = int(camera->GetLevels().size());
    ASSERT_GE(levels, 3);
    struct Line {
        const char* name;
        float constant;
    };
    const Line lines[] = {
        {"unit ring", StrategyTelemetry::UnitRingLine},
        {"carrier ring", StrategyTelemetry::CarrierRingLine},
        {"island circle", StrategyTelemetry::IslandCircleLine},
        {"island highlight", StrategyTelemetry::IslandHighlightLine},
        {"island max circle", StrategyTelemetry::IslandMaxCircleLine},
        {"carrier's own ring", StrategyTelemetry::CarrierOwnRingLine},
        {"carrier range ring", StrategyTelemetry::CarrierRangeRingLine},
        {"link", StrategyTelemetry::LinkLine},
        {"path", StrategyTelemetry::PathLine},
    };
    StrategyTelemetry* telemetry = Telemetry();
    std::vector<float> ratios;
    for (int level : {0, levels / 2, levels - 1}) {
        camera->SetLevel(level);
        const float ratio = camera->GetZoomFraction();
        EXPECT_FLOAT_EQ(StrategyTelemetry::GetZoomRatio(), ratio) << level;
        ratios.push_back(ratio);
        for (const Line& line : lines) {
            telemetry->SetScreenScale(line.constant);
            EXPECT_FLOAT_EQ(telemetry->GetVars().scale, 32.0f * 240.0f * ratio / float(height) * line.constant)
                << line.name << " at level " << level;
        }
    }
    EXPECT_LT(ratios[0], ratios[1]);
    EXPECT_LT(ratios[1], ratios[2]);
    // The columns come from the camera too.
    EXPECT_EQ(StrategyTelemetry::GetZoomValue(game::StrategyCamera::ScaleUnitSelection),
              camera->GetZoomLevel(game::StrategyCamera::ScaleUnitSelection));
}

TEST_F(StrategyTelemetryTest, WithoutACameraTheMapDrawsAtRatioOne)
{
    StrategyTelemetry* telemetry = Telemetry();
    telemetry->SetScreenScale(0.5f);
    EXPECT_FLOAT_EQ(telemetry->GetVars().scale, 32.0f * 240.0f / float(qlr::g_pRender->GetSetupHeight()) * 0.5f);
    EXPECT_EQ(StrategyTelemetry::GetZoomValue(game::StrategyCamera::IconIsland), 1.0f);
}

TEST_F(StrategyTelemetryTest, BeforeTheScreenHasAHeightTheScaleStaysAndOneWarningTellsIt)
{
    StrategyTelemetry* telemetry = Telemetry();
    telemetry->SetScreenScale(0.25f);
    const float before = telemetry->GetVars().scale;
    qlr::Renderer* current = qlr::g_pRender;
    qlr::g_pRender = nullptr;
    {
        LogCapture log;
        telemetry->SetScreenScale(0.125f);
        telemetry->SetScreenScale(0.5f);
        EXPECT_EQ(telemetry->GetVars().scale, before);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].rfind("3 !!! ", 0), 0u) << log.lines[0];
        EXPECT_EQ(StrategyTelemetry::ScreenScaleFactor(), 0.0f);
    }
    qlr::g_pRender = current;
    telemetry->SetScreenScale(0.5f);
    EXPECT_FLOAT_EQ(telemetry->GetVars().scale, before * 2.0f);
}

TEST_F(StrategyTelemetryTest, SwitchedOffByItsEntityItHidesAndOnItShows)
{
    StrategyTelemetry* telemetry = Telemetry();
    game::MapTelemetry* face = telemetry;
    telemetry->SetMesh(new StrategyRingMesh(Material));
    ASSERT_TRUE(telemetry->GetFlags() & qlr::TFL_VISIBLE);
    face->SetEnabledState(false);
    EXPECT_FALSE(telemetry->GetFlags() & qlr::TFL_VISIBLE);
    face->SetEnabledState(true);
    EXPECT_TRUE(telemetry->GetFlags() & qlr::TFL_VISIBLE);
    // Placing sets the matrix as given.
    qlr::Matrix43 at(true);
    at[3] = qlr::Vector3(10.0f, 20.0f, 0.0f);
    telemetry->Place(at);
    EXPECT_EQ(telemetry->IGetMatrix()[3].x, 10.0f);
    EXPECT_EQ(telemetry->IGetMatrix()[3].y, 20.0f);
}

} // namespace
