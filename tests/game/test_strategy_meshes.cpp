// The strategic map's dynamic meshes on the headless device: the visual
// object's buffers, locks, draws and rebuild after a device reset; the line,
// ring, segmented ring, arc and range-mask geometry; the path's strip; and
// the small display routines (segment counts, the pulse, the unit icons).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "ZeveDed/StrategyMap/DisplayUtilities.h"
#include "ZeveDed/StrategyMap/PulseTimer.h"
#include "ZeveDed/StrategyMap/StrategyArcMesh.h"
#include "ZeveDed/StrategyMap/StrategyLineMesh.h"
#include "ZeveDed/StrategyMap/StrategyRangeMaskMesh.h"
#include "ZeveDed/StrategyMap/StrategyRingMesh.h"
#include "ZeveDed/StrategyMap/StrategySegmentedRingMesh.h"
#include "ZeveDed/StrategyMap/StripRecord.h"
#include "ZeveDed/StrategyMap/VObjectPath.h"
#include "datalib/generated/TemplateRecords.h"
#include "strategy_mesh_fixture.h"

namespace {

using strategymap::VStrategyObject;
using Vertex = VStrategyObject::Vertex;
namespace gfx = plat::gfx9;

constexpr float kPi = std::numbers::pi_v<float>;

// The angle of a vertex's position in degrees, 0..360.
float AngleOf(const Vertex& v)
{
    const float a = std::atan2(v.position.y, v.position.x) * 180.0f / kPi;
    return a < 0.0f ? a + 360.0f : a;
}
float RadiusOf(const Vertex& v)
{
    return std::hypot(v.position.x, v.position.y);
}
// The difference of two angles the short way round, in degrees.
float AngleGap(float a, float b)
{
    const float d = std::fabs(std::fmod(a - b + 720.0f, 360.0f));
    return std::fmin(d, 360.0f - d);
}

class StrategyMeshTest : public strategy_mesh::MeshTest {
protected:
    template <class Mesh> std::vector<Vertex> VerticesOf(const Mesh& mesh)
    {
        return Contents<Vertex>(mesh.GetVertexBuffer(), mesh.GetGeometryRecord().vertexCount);
    }
    template <class Mesh> std::vector<uint16_t> IndicesOf(const Mesh& mesh)
    {
        return Contents<uint16_t>(mesh.GetIndexBuffer(), mesh.GetGeometryRecord().primitiveCount * 3);
    }
};

// ---------------------------------------------------------------------------
// Display routines

TEST(StrategyDisplay, SegmentCountRoundsHalvesToEvenAndKeepsWithinOneTo360)
{
    const struct {
        float length, segment;
        uint32_t count;
    } cases[] = {
        {0.0f, 4.0f, 1},     {360.0f, 4.0f, 90},  {10.0f, 4.0f, 2},   {14.0f, 4.0f, 4},   {18.0f, 4.0f, 4},
        {6.0f, 4.0f, 2},     {360.0f, 1e9f, 1},   {360.0f, 1e-4f, 360}, {360.0f, 0.0f, 360}, {-90.0f, 1.0f, 1},
        {0.0f, 0.0f, 1},     {359.0f, 1.0f, 359},
    };
    for (const auto& c : cases)
        EXPECT_EQ(strategymap::SegmentCount(c.length, c.segment), c.count) << c.length << " / " << c.segment;
}

TEST(StrategyDisplay, PulseCyclesUpToItsLimitAndStopsAtOne)
{
    // A step past a whole half-cycle completes one cycle a step.
    struct Case {
        const char* what;
        int32_t limit;
        int steps;
        bool active;
        int32_t cycles;
    };
    const Case cases[] = {
        {"limit 2: one cycle done", 2, 1, true, 1},
        {"limit 2: stopped after the second", 2, 2, false, 0},
        {"limit 1", 1, 1, false, 0},
        {"unlimited", -1, 50, true, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PulseTimer pulse;
        pulse.StartPulse(1.0f, 1.0f, c.limit, false);
        EXPECT_FLOAT_EQ(pulse.PulseValue(), 1.0f) << "starts at -pi/2";
        float value = 0.0f;
        for (int i = 0; i < c.steps; ++i)
            value = pulse.AdvancePulse(10.0f);
        EXPECT_EQ(pulse.IsActive(), c.active);
        EXPECT_EQ(pulse.GetCycles(), c.cycles);
        if (!c.active) {
            EXPECT_NEAR(value, 1.0f, 1e-6f);
            EXPECT_FLOAT_EQ(pulse.GetAngle(), kPi / 2);
            // A stopped pulse stays where it is.
            EXPECT_NEAR(pulse.AdvancePulse(0.3f), 1.0f, 1e-6f);
            EXPECT_FLOAT_EQ(pulse.GetAngle(), kPi / 2);
        }
    }
}

TEST(StrategyDisplay, PulseFallsAtTheFallingSpeedBelowZeroAndRisesAboveIt)
{
    PulseTimer pulse;
    pulse.StartPulse(0.0f, 1.0f, -1, false);
    pulse.AdvancePulse(1.0f);
    EXPECT_FLOAT_EQ(pulse.GetAngle(), 1.0f - kPi / 2);
    pulse.AdvancePulse(1.0f);
    EXPECT_FLOAT_EQ(pulse.GetAngle(), 2.0f - kPi / 2) << "still below zero before the step";
    pulse.AdvancePulse(1.0f);
    EXPECT_FLOAT_EQ(pulse.GetAngle(), 2.0f - kPi / 2) << "no rising speed";

    // From zero the value starts at 0 and follows sin^2.
    pulse.StartPulse(0.5f, 0.5f, -1, true);
    EXPECT_EQ(pulse.PulseValue(), 0.0f);
    EXPECT_NEAR(pulse.AdvancePulse(0.5f), std::pow(std::sin(0.25f), 2.0f), 1e-6f);
    pulse.ClearPulse();
    EXPECT_FALSE(pulse.IsActive());
    EXPECT_EQ(pulse.GetAngle(), 0.0f);
    EXPECT_EQ(pulse.AdvancePulse(5.0f), 0.0f) << "a cleared pulse does not move";
}

TEST(StrategyDisplay, UnitIconsByEntitySortAndUnitKindIndexes)
{
    const struct {
        int32_t sort;
        const char* icon;
    } icons[] = {
        {5211, "set:vhgui_quellar image:IconRizir"},
        {5212, "set:vhgui_quellar image:IconRoridu"},
        {5210, "set:vhgui_quellar image:IconCarrier"},
        {5213, ""},
        {-1, ""},
    };
    for (const auto& c : icons) {
        CItemSortTemplate sort;
        sort.ID = c.sort;
        CItemTemplate item;
        item.EntitySortRef = &sort;
        EXPECT_STREQ(strategymap::UnitIconName(&item), c.icon) << c.sort;
    }
    CItemTemplate unsorted;
    EXPECT_STREQ(strategymap::UnitIconName(&unsorted), "");
    EXPECT_STREQ(strategymap::UnitIconName(nullptr), "");
    const int kinds[][2] = {{3, 1}, {4, 2}, {0, 0}, {1, 0}, {5, 0}, {-1, 0}};
    for (const auto& k : kinds)
        EXPECT_EQ(strategymap::UnitKindIndex(k[0]), k[1]) << k[0];
}

// ---------------------------------------------------------------------------
// The visual object

TEST_F(StrategyMeshTest, BuffersAreDynamicSixteenBitAndFilledThroughDiscardingLocks)
{
    strategymap::StrategyRingMesh ring(Material);
    EXPECT_EQ(ring.GetBoundingBox().min.z, -32.0f);
    EXPECT_EQ(ring.GetBoundingBox().max.x, 1.0f);
    ring.SetRing(nullptr, 100.0f, 10.0f, 1.0f, false);
    // 90 segments: two rows of 91 vertices, 180 triangles.
    ASSERT_TRUE(ring.IsDrawn());
    EXPECT_EQ(ring.GetGeometryRecord().vertexCount, 182u);
    EXPECT_EQ(ring.GetGeometryRecord().primitiveCount, 180u);

    const auto vertexBuffers = Calls(gfx::Call::CreateVertexBuffer);
    ASSERT_EQ(vertexBuffers.size(), 1u);
    EXPECT_EQ(vertexBuffers[0][0], 182u * 32u);
    EXPECT_EQ(vertexBuffers[0][1], 0x208u);
    const auto indexBuffers = Calls(gfx::Call::CreateIndexBuffer);
    ASSERT_EQ(indexBuffers.size(), 1u);
    EXPECT_EQ(indexBuffers[0][0], 540u * 2u);
    EXPECT_EQ(indexBuffers[0][1], 0x208u);
    EXPECT_EQ(indexBuffers[0][2], 101u);
    EXPECT_EQ(ring.GetVertexBuffer()->GetStride(), 32u);
    EXPECT_TRUE(ring.GetIndexBuffer()->Is16Bit());
    const auto locks = Locks();
    ASSERT_EQ(locks.size(), 2u);
    for (const auto& lock : locks)
        EXPECT_EQ(lock.second, 0x2000u);
    EXPECT_FALSE(ring.GetVertexBuffer()->GetD3DBuffer()->IsLocked());
    EXPECT_FALSE(ring.GetIndexBuffer()->GetD3DBuffer()->IsLocked());

    // The same parameters build nothing; new ones of the same counts keep
    // the buffers.
    ring.SetRing(nullptr, 100.0f, 10.0f, 1.0f, false);
    EXPECT_EQ(Locks().size(), 2u);
    ring.SetRing(nullptr, 120.0f, 10.0f, 1.0f, false);
    EXPECT_EQ(Locks().size(), 4u);
    EXPECT_EQ(Calls(gfx::Call::CreateVertexBuffer).size(), 1u);
    ring.Rebuild();
    EXPECT_EQ(Locks().size(), 6u) << "a rebuild is forced";

    // Another segment count sizes the buffers anew.
    ring.SetRing(nullptr, 120.0f, 10.0f, 2.0f, false);
    EXPECT_EQ(ring.GetGeometryRecord().vertexCount, 92u);
    EXPECT_EQ(ring.GetVertexBuffer()->GetNumVerts(), 92u);
    EXPECT_EQ(Calls(gfx::Call::CreateVertexBuffer).size(), 2u);
}

TEST_F(StrategyMeshTest, AnUnbuiltObjectDrawsNothingAndNeverRebuilds)
{
    strategymap::StrategyRingMesh ring(Material);
    strategy_mesh::ShowingEntity shown(&ring);
    EXPECT_FALSE(ring.Render(Visible(shown.entity), pipeline));
    EXPECT_EQ(pipeline->GetNumObjects(), 0u);
    EXPECT_EQ(pipeline->GetNumMeshes(), 0u);
    EXPECT_TRUE(Locks().empty());
    EXPECT_EQ(Calls(gfx::Call::CreateVertexBuffer).size(), 0u);
}

TEST_F(StrategyMeshTest, ADrawFilesOneObjectWithOneMeshOfTheGeometry)
{
    strategymap::StrategyRingMesh ring(Material);
    strategy_mesh::ShowingEntity shown(&ring);
    ASSERT_NE(shown.entity->GetInstance(), nullptr);
    EXPECT_EQ(shown.entity->GetInstance()->GetFlags() & 0x800001u, 0x800001u);
    ring.SetRing(shown.entity, 100.0f, 10.0f, 1.0f, false);
    ASSERT_TRUE(ring.Render(Visible(shown.entity), pipeline));

    ASSERT_EQ(pipeline->GetNumObjects(), 1u);
    ASSERT_EQ(pipeline->GetNumMeshes(), 1u);
    EXPECT_EQ(pipeline->GetCurrentObject(), nullptr) << "the object was ended";
    const qlr::MeshItem* mesh = pipeline->GetMesh(0);
    EXPECT_EQ(mesh->primitiveType, 4u);
    EXPECT_EQ(mesh->vertexStride, 32u);
    EXPECT_EQ(mesh->vertexCount, 182);
    EXPECT_EQ(mesh->primitiveCount, 180);
    EXPECT_EQ(render_fixture::BufferIdOf(mesh->vertexBuffer), render_fixture::BufferIdOf(ring.GetVertexBuffer()));
    EXPECT_EQ(render_fixture::BufferIdOf(mesh->indexBuffer), render_fixture::BufferIdOf(ring.GetIndexBuffer()));
    ASSERT_NE(ring.GetDrawMaterial(), nullptr);
    EXPECT_EQ(ring.GetDrawMaterial()->GetCreationFlags(), 0x1000u) << "the vertex-processing variant";
    const auto entries = AmbientEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(pipeline_fixture::IsSameMeshItem(entries[0].mesh, mesh));
    EXPECT_TRUE(pipeline_fixture::IsSameModelContext(entries[0].object, pipeline->GetObject(0)));
    EXPECT_EQ(DrawAmbient(), std::vector<std::string>{"RenderPass:4:182:180"});
}

TEST_F(StrategyMeshTest, ADeviceResetRebuildsOnceBeforeTheNextDraw)
{
    strategymap::StrategyRingMesh ring(Material);
    strategy_mesh::ShowingEntity shown(&ring);
    ring.SetRing(nullptr, 100.0f, 10.0f, 1.0f, false);
    ASSERT_TRUE(ring.Render(Visible(shown.entity), pipeline));
    ASSERT_EQ(Locks().size(), 2u);
    const uint32_t before = ring.GetVertexBuffer()->GetID();

    ASSERT_EQ(renderer->Reset(nullptr), 0u);
    ASSERT_NE(ring.GetVertexBuffer()->GetID(), before) << "the device made the buffers anew";
    pipeline->BeginFrame(nullptr, qlr::RENDER_NORMAL, 0, qlr::ViewFrustum());
    device()->ClearRecords();
    ASSERT_TRUE(ring.Render(Visible(shown.entity), pipeline));
    EXPECT_EQ(Locks().size(), 2u) << "one rebuild: both buffers filled again";
    EXPECT_EQ(Calls(gfx::Call::CreateVertexBuffer).size(), 0u) << "into the same buffers";
    // The refilled ring is the ring.
    for (const Vertex& v : VerticesOf(ring))
        EXPECT_TRUE(std::fabs(RadiusOf(v) - 100.0f) < 1e-2f || std::fabs(RadiusOf(v) - 90.0f) < 1e-2f);
    ASSERT_TRUE(ring.Render(Visible(shown.entity), pipeline));
    EXPECT_EQ(Locks().size(), 2u) << "no second rebuild";
    EXPECT_EQ(pipeline->GetNumMeshes(), 2u);
}

// The world hands a visual object the run of its visible entities at once:
// each entry in the view is drawn, an entry visible only elsewhere (its
// shadow) is not. The path answers the same.
TEST_F(StrategyMeshTest, TheWorldsRunOfVisibleEntitiesDrawsEachOneInTheView)
{
    strategymap::StrategyRingMesh ring(Material);
    strategy_mesh::ShowingEntity first(&ring), second(&ring), shadowOnly(&ring);
    ring.SetRing(nullptr, 100.0f, 10.0f, 1.0f, false);
    qlr::TVisibleEntity run[3] = {Visible(first.entity), Visible(shadowOnly.entity), Visible(second.entity)};
    run[0].flags = qlr::VISIBLE_VIEW;
    run[1].flags = 0;
    run[2].flags = qlr::VISIBLE_VIEW;
    qlr::VisibleGroup group{0, 3, 0};
    EXPECT_TRUE(qlr::WorldVisual::Of(&ring)->RenderGroup(run, 0, &group, pipeline));
    EXPECT_EQ(pipeline->GetNumObjects(), 2u);
    EXPECT_EQ(DrawAmbient(), (std::vector<std::string>{"RenderPass:4:182:180", "RenderPass:4:182:180"}));

    // From the middle of the run on: the one entry in view after it.
    pipeline->BeginFrame(nullptr, qlr::RENDER_NORMAL, 0, qlr::ViewFrustum());
    EXPECT_TRUE(qlr::WorldVisual::Of(&ring)->RenderGroup(run, 1, &group, pipeline));
    EXPECT_EQ(pipeline->GetNumObjects(), 1u);

    strategymap::VObjectPath path(Material);
    strategy_mesh::ShowingEntity line(&path);
    strategymap::StripRecord records[2];
    strategymap::StripRecord::CentredBand({0.0f, 0.0f}, {10.0f, 0.0f}, 1.0f, 1.0f, 0.0f, 1.0f, records);
    ASSERT_TRUE(path.Upload(records, 2));
    qlr::TVisibleEntity one[1] = {Visible(line.entity)};
    one[0].flags = qlr::VISIBLE_VIEW;
    qlr::VisibleGroup single{0, 1, 0};
    pipeline->BeginFrame(nullptr, qlr::RENDER_NORMAL, 0, qlr::ViewFrustum());
    EXPECT_TRUE(qlr::WorldVisual::Of(&path)->RenderGroup(one, 0, &single, pipeline));
    EXPECT_EQ(pipeline->GetNumObjects(), 1u);
    EXPECT_EQ(pipeline->GetNumMeshes(), 1u);
}

// ---------------------------------------------------------------------------
// Rings, arcs and masks

TEST_F(StrategyMeshTest, RingsKeepAnInnerRadiusOfOneWhenTheWidthReachesTheRadius)
{
    const struct {
        float radius, width, inner;
    } cases[] = {{100.0f, 10.0f, 90.0f}, {100.0f, 100.0f, 1.0f}, {100.0f, 250.0f, 1.0f}, {50.0f, 49.5f, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width));
        strategymap::StrategyRingMesh ring(Material);
        ring.SetRing(nullptr, c.radius, c.width, 1.0f, false);
        const std::vector<Vertex> v = VerticesOf(ring);
        ASSERT_EQ(v.size(), 182u);
        for (size_t i = 0; i < 91; ++i) {
            EXPECT_NEAR(RadiusOf(v[i]), c.radius, 1e-2f);
            EXPECT_NEAR(RadiusOf(v[91 + i]), c.inner, 1e-3f);
        }
        EXPECT_EQ(ring.GetBoundingBox().max.x, c.radius);
        EXPECT_EQ(ring.GetBoundingBox().min.y, -c.radius);
        EXPECT_EQ(ring.GetBoundingSphere(), c.radius);
        EXPECT_EQ(ring.GetAnchor(3).x, 0.0f);
        EXPECT_EQ(ring.GetAnchor(3).y, 0.0f);
    }
}

TEST_F(StrategyMeshTest, SegmentedRingStylesCutTheirArcsAtTheGapsWithAHalfGapOfAtMost44)
{
    // Density 1: 45 segments, halves of 22 and quarters of 11.
    struct Arc {
        float from, to;
        uint32_t segments;
    };
    struct Case {
        int style;
        float gap;
        std::vector<Arc> arcs;
    };
    const Case cases[] = {
        {1, 30.0f, {{195, 525, 45}}},
        {2, 30.0f, {{15, 165, 22}, {195, 345, 22}}},
        {3, 20.0f, {{10, 80, 11}, {100, 170, 11}, {190, 350, 22}}},
        {4, 30.0f, {{15, 75, 11}, {105, 165, 11}, {195, 255, 11}, {285, 345, 11}}},
        {5, 30.0f, {{105, 435, 45}}},
        {6, 100.0f, {{44, 316, 45}}},
        {6, -20.0f, {{0, 360, 45}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style) + " gap " + std::to_string(c.gap));
        strategymap::StrategySegmentedRingMesh ring(Material, c.style);
        ring.SetRingWithGap(nullptr, 200.0f, 20.0f, c.gap, 1.0f);
        ASSERT_TRUE(ring.IsDrawn());
        const std::vector<Vertex> v = VerticesOf(ring);
        const std::vector<uint16_t> idx = IndicesOf(ring);
        uint32_t base = 0, firstIndex = 0;
        for (const Arc& arc : c.arcs) {
            const uint32_t rows = arc.segments + 1;
            ASSERT_LE(base + 2 * rows, v.size());
            EXPECT_LT(AngleGap(AngleOf(v[base]), arc.from), 1e-2f);
            EXPECT_LT(AngleGap(AngleOf(v[base + arc.segments]), arc.to), 1e-2f);
            EXPECT_NEAR(RadiusOf(v[base]), 220.0f, 1e-2f);
            EXPECT_NEAR(RadiusOf(v[base + rows]), 180.0f, 1e-2f);
            // The arc's triangles use its own vertices only.
            for (uint32_t i = firstIndex; i < firstIndex + 6 * arc.segments; ++i) {
                EXPECT_GE(idx[i], base);
                EXPECT_LT(idx[i], base + 2 * rows);
            }
            base += 2 * rows;
            firstIndex += 6 * arc.segments;
        }
        EXPECT_EQ(v.size(), base);
        EXPECT_EQ(idx.size(), firstIndex);
        EXPECT_EQ(ring.GetBoundingSphere(), 220.0f);
    }
    strategymap::StrategySegmentedRingMesh wide(Material, 6);
    wide.SetRingWithGap(nullptr, 200.0f, 20.0f, 100.0f, 1.0f);
    EXPECT_EQ(wide.GetHalfGap(), 44.0f);

    // The full ring, and a style that builds nothing.
    strategymap::StrategySegmentedRingMesh full(Material, 0);
    full.Set(nullptr, 200.0f, 20.0f, 1.0f);
    EXPECT_EQ(full.GetGeometryRecord().vertexCount, 92u);
    strategymap::StrategySegmentedRingMesh none(Material, 7);
    none.Set(nullptr, 200.0f, 20.0f, 1.0f);
    EXPECT_FALSE(none.IsDrawn());
    strategy_mesh::ShowingEntity shown(&none);
    EXPECT_FALSE(none.Render(Visible(shown.entity), pipeline));

    // Anchors sit at quarter turns on the middle of the inner half.
    const qlr::Vector2 anchors[] = {{190.0f, 0.0f}, {0.0f, 190.0f}, {-190.0f, 0.0f}, {0.0f, -190.0f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(full.GetAnchor(i).x, anchors[i].x, 1e-3f) << i;
        EXPECT_NEAR(full.GetAnchor(i).y, anchors[i].y, 1e-3f) << i;
    }
}

TEST_F(StrategyMeshTest, ArcSegmentsStayWithinOneTo360WhateverTheDensity)
{
    const struct {
        float from, to, density;
        uint32_t segments;
    } cases[] = {
        {0.0f, 90.0f, 1.0f, 22},     {90.0f, 0.0f, 1.0f, 22},     {0.0f, 90.0f, 1000.0f, 1},
        {0.0f, 360.0f, 0.0001f, 360}, {10.0f, 10.0f, 1.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to) + " at " + std::to_string(c.density));
        strategymap::StrategyArcMesh arc(Material);
        arc.SetArc(nullptr, 100.0f, 5.0f, c.from, c.to, c.density, false);
        EXPECT_EQ(arc.GetGeometryRecord().vertexCount, 2 * c.segments + 2);
        EXPECT_EQ(arc.GetGeometryRecord().primitiveCount, 2 * c.segments);
        const std::vector<Vertex> v = VerticesOf(arc);
        EXPECT_LT(AngleGap(AngleOf(v[0]), c.from), 1e-2f);
        EXPECT_LT(AngleGap(AngleOf(v[c.segments]), c.to), 1e-2f);
        EXPECT_NEAR(RadiusOf(v[0]), 105.0f, 1e-2f);
        EXPECT_NEAR(RadiusOf(v[c.segments + 1]), 95.0f, 1e-2f);
    }
    // Unchanged parameters build nothing; forced they do.
    strategymap::StrategyArcMesh arc(Material);
    arc.SetArc(nullptr, 100.0f, 200.0f, 0.0f, 90.0f, 1.0f, false);
    EXPECT_NEAR(RadiusOf(VerticesOf(arc)[23]), 1.0f, 1e-4f) << "inner radius 1";
    const size_t locks = Locks().size();
    arc.SetArc(nullptr, 100.0f, 200.0f, 0.0f, 90.0f, 1.0f, false);
    EXPECT_EQ(Locks().size(), locks);
    arc.Rebuild();
    EXPECT_EQ(Locks().size(), locks + 2);
}

TEST_F(StrategyMeshTest, TheRangeMaskCoversTheSquareOutsideTheClosedCircle)
{
    const float r = 300.0f, h = 500.0f;
    strategymap::StrategyRangeMaskMesh mask(Material);
    mask.SetMask(nullptr, r, h, false);
    ASSERT_TRUE(mask.IsDrawn());
    // 90 segments: 91 circle vertices, the last closing the loop.
    const uint32_t n = 91;
    EXPECT_LE(mask.GetGeometryRecord().vertexCount, 2 * n + 4);
    EXPECT_LE(mask.GetGeometryRecord().primitiveCount * 3, 6 * n + 24);
    EXPECT_EQ(mask.GetVertexBuffer()->GetNumVerts(), 2 * n + 4);
    EXPECT_EQ(mask.GetIndexBuffer()->GetSize(), 6 * n + 24);
    const std::vector<Vertex> v = VerticesOf(mask);
    const std::vector<uint16_t> idx = IndicesOf(mask);
    EXPECT_FLOAT_EQ(v[0].position.x, v[n - 1].position.x);
    EXPECT_FLOAT_EQ(v[0].position.y, v[n - 1].position.y);

    // The triangles tile the square less the 90-gon: an open wedge or an
    // overlap would change the sum of their areas.
    double area = 0.0;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const Vertex &a = v[idx[t]], &b = v[idx[t + 1]], &c = v[idx[t + 2]];
        area += std::fabs(double(b.position.x - a.position.x) * (c.position.y - a.position.y) -
                          double(c.position.x - a.position.x) * (b.position.y - a.position.y)) *
                0.5;
    }
    const double polygon = 0.5 * 90.0 * r * r * std::sin(2.0 * std::numbers::pi / 90.0);
    EXPECT_NEAR(area, 4.0 * h * h - polygon, 1.0);
    for (const Vertex& p : v) {
        EXPECT_LE(std::fabs(p.position.x), h + 1e-3f);
        EXPECT_LE(std::fabs(p.position.y), h + 1e-3f);
        EXPECT_NEAR(p.u, (p.position.x - h) / (2 * h), 1e-6f);
        EXPECT_NEAR(p.v, (p.position.y - h) / (2 * h), 1e-6f);
    }
    EXPECT_EQ(mask.GetBoundingBox().max.x, h);
    EXPECT_EQ(mask.GetBoundingSphere(), h);

    // Less than a unit of radius keeps the mask; a unit, a new half-size
    // or a forced call build it again.
    const struct {
        float radius, half;
        bool force, builds;
    } steps[] = {
        {300.5f, 500.0f, false, false}, {299.2f, 500.0f, false, false}, {301.0f, 500.0f, false, true},
        {301.0f, 400.0f, false, true},  {301.0f, 400.0f, true, true},   {301.9f, 400.0f, false, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.radius) + " " + std::to_string(s.half));
        const size_t before = Locks().size();
        mask.SetMask(nullptr, s.radius, s.half, s.force);
        EXPECT_EQ(Locks().size(), before + (s.builds ? 2u : 0u));
    }
    EXPECT_EQ(mask.GetRadius(), 301.0f);
}

// ---------------------------------------------------------------------------
// Lines and paths

TEST_F(StrategyMeshTest, LinesAreOneQuadCentredOrOnOneSide)
{
    struct Case {
        const char* what;
        bool oneSided;
        // Offsets of the four vertices (y only: the line runs along x).
        float offsets[4];
    };
    // From (0, 0) to (10, 0): the side vector (dy, -dx) is (0, -1); widths
    // 2 at the start and 4 at the end.
    const Case cases[] = {
        {"centred on half widths", false, {1.0f, -1.0f, 2.0f, -2.0f}},
        {"one-sided on full widths", true, {0.0f, -2.0f, 0.0f, -4.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        strategymap::StrategyLineMesh line(Material);
        EXPECT_EQ(line.GetStart().x, 1000000.0f);
        if (c.oneSided)
            line.SetOneSidedLine(nullptr, {0.0f, 0.0f}, {10.0f, 0.0f}, 2.0f, 4.0f);
        else
            line.SetCenteredLine(nullptr, {0.0f, 0.0f}, {10.0f, 0.0f}, 2.0f, 4.0f);
        ASSERT_TRUE(line.IsDrawn());
        EXPECT_EQ(line.GetGeometryRecord().vertexCount, 4u);
        EXPECT_EQ(line.GetGeometryRecord().primitiveCount, 2u);
        const std::vector<Vertex> v = VerticesOf(line);
        const float centres[4] = {0.0f, 0.0f, 10.0f, 10.0f};
        for (int w = 0; w < 4; ++w) {
            EXPECT_EQ(v[w].position.x, centres[w]) << w;
            EXPECT_EQ(v[w].position.y, 0.0f) << w;
            EXPECT_EQ(v[w].normal.x, 0.0f) << w;
            EXPECT_FLOAT_EQ(v[w].normal.y, c.offsets[w]) << w;
            EXPECT_EQ(v[w].u, float(w % 2)) << w;
            EXPECT_EQ(v[w].v, float(w / 2)) << w;
        }
        EXPECT_EQ(IndicesOf(line), (std::vector<uint16_t>{0, 1, 2, 2, 3, 1}));
        float low = 0.0f, high = 0.0f;
        for (float o : c.offsets) {
            low = std::fmin(low, o);
            high = std::fmax(high, o);
        }
        EXPECT_EQ(line.GetBoundingBox().min.y, low);
        EXPECT_EQ(line.GetBoundingBox().max.y, high);
        EXPECT_EQ(line.GetBoundingBox().max.x, 10.0f);
    }
}

TEST_F(StrategyMeshTest, ALineIsBuiltAgainOnlyWhenItChanges)
{
    strategymap::StrategyLineMesh line(Material);
    line.SetCenteredLine(nullptr, {0.0f, 0.0f}, {10.0f, 5.0f}, 1.0f, 1.0f);
    EXPECT_EQ(Locks().size(), 2u);
    line.SetCenteredLine(nullptr, {0.0f, 0.0f}, {10.0f, 5.0f}, 1.0f, 1.0f);
    EXPECT_EQ(Locks().size(), 2u);
    // The same points on one side are another quad.
    line.SetOneSidedLine(nullptr, {0.0f, 0.0f}, {10.0f, 5.0f}, 1.0f, 1.0f);
    EXPECT_EQ(Locks().size(), 4u);
    EXPECT_TRUE(line.IsOneSided());
    EXPECT_EQ(VerticesOf(line)[0].normal.x, 0.0f);
    line.SetOneSidedLine(nullptr, {0.0f, 0.0f}, {10.0f, 5.5f}, 1.0f, 1.0f);
    EXPECT_EQ(Locks().size(), 6u);
    line.Rebuild();
    EXPECT_EQ(Locks().size(), 8u);
    // A line of no length is a quad of no width, not one of undefined points.
    line.SetCenteredLine(nullptr, {3.0f, 3.0f}, {3.0f, 3.0f}, 2.0f, 2.0f);
    for (const Vertex& v : VerticesOf(line)) {
        EXPECT_EQ(v.normal.x, 0.0f);
        EXPECT_EQ(v.normal.y, 0.0f);
    }
}

TEST_F(StrategyMeshTest, APathDrawsOneStripOfItsRecordPairsAndNothingWithoutAQuad)
{
    strategymap::VObjectPath path(Material);
    strategy_mesh::ShowingEntity shown(&path);
    EXPECT_EQ(shown.entity->GetInstance()->GetFlags() & 0x800001u, 0x800001u);
    EXPECT_EQ(path.GetBoundingBox().min.x, -32.0f);
    EXPECT_EQ(path.GetBoundingBox().max.z, 32.0f);
    EXPECT_FALSE(path.Render(Visible(shown.entity), pipeline)) << "no records";

    strategymap::StripRecord records[5];
    strategymap::StripRecord::CentredBand({0.0f, 0.0f}, {10.0f, 0.0f}, 1.0f, 1.0f, 0.8f, 0.9f, records);
    strategymap::StripRecord::OneSidedBand({10.0f, 0.0f}, {10.0f, 20.0f}, 2.0f, 3.0f, 0.5f, 0.75f, records + 2);
    records[4] = records[0];
    ASSERT_TRUE(path.Upload(records, 1));
    EXPECT_FALSE(path.Render(Visible(shown.entity), pipeline)) << "one record makes no quad";
    EXPECT_EQ(pipeline->GetNumMeshes(), 0u);

    // Five records: two quads, the odd record left out of the strip.
    ASSERT_TRUE(path.Upload(records, 5));
    EXPECT_EQ(path.GetIndexCount(), 11u);
    EXPECT_EQ(Contents<uint16_t>(path.GetIndexBuffer(), 11),
              (std::vector<uint16_t>{0, 1, 2, 3, 3, 4, 4, 5, 6, 7, 7}));
    EXPECT_EQ(path.GetIndexBuffer()->GetSize(), 15u);
    EXPECT_EQ(path.GetVertexBuffer()->GetNumVerts(), 10u);
    const std::vector<Vertex> v = Contents<Vertex>(path.GetVertexBuffer(), 10);
    EXPECT_EQ(v[5].position.x, 10.0f);
    EXPECT_EQ(v[5].normal.x, 2.0f) << "the one-sided band's second side";
    EXPECT_EQ(v[4].normal.x, 0.0f);
    EXPECT_EQ(v[5].v, 0.5f);
    EXPECT_EQ(v[7].v, 0.75f);
    EXPECT_EQ(path.GetBoundingBox().min.y, -1.0f);
    EXPECT_EQ(path.GetBoundingBox().max.y, 20.0f);
    EXPECT_EQ(path.GetBoundingBox().max.x, 13.0f);

    ASSERT_TRUE(path.Render(Visible(shown.entity), pipeline));
    ASSERT_EQ(pipeline->GetNumMeshes(), 1u);
    const qlr::MeshItem* mesh = pipeline->GetMesh(0);
    EXPECT_EQ(mesh->primitiveType, 5u);
    EXPECT_EQ(mesh->vertexStride, 32u);
    EXPECT_EQ(mesh->vertexCount, 10);
    EXPECT_EQ(mesh->primitiveCount, 8);
    EXPECT_EQ(pipeline->GetCurrentObject(), nullptr);
    EXPECT_EQ(DrawAmbient(), std::vector<std::string>{"RenderPass:5:10:8"});

    // Each upload makes its buffers anew; the old ones go.
    const uint32_t live = device()->GetLiveObjectCount();
    ASSERT_TRUE(path.Upload(records, 4));
    EXPECT_EQ(device()->GetLiveObjectCount(), live);
    ASSERT_TRUE(path.Upload(nullptr, 0));
    EXPECT_EQ(device()->GetLiveObjectCount(), live - 2);
    EXPECT_FALSE(path.Render(Visible(shown.entity), pipeline));
}

} // namespace
