// Landmark strips on the stand-in terrain: registering points, stretching
// and closing segments, the finalize triggers, continuing a strip, the
// class parameters, and drawing growing and finished strips.
#include <gtest/gtest.h>

#include <cmath>

#include "decal_fixture.h"
#include "render/qlr_rendindexbuffer.h"

using namespace qlr;
using namespace decal_fixture;

namespace {

const Vector3 kUp(0.0f, 0.0f, 1.0f);

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A flat terrain of 10 x 10 cells of 20 units at height 0, under one entity.
template <class Base> struct StripSetUp : Base {
    StandInDecalTerrain terrain{10, 10, 20.0f, 1.0f};
    Entity* ground = nullptr;

    void SetUp() override
    {
        Base::SetUp();
        ground = this->NewHook();
        ground->SetObject(&terrain, "");
    }
    void TearDown() override
    {
        terrain.ReleaseData(this->world);
        Base::TearDown();
    }
    // A strip of width 2 starting at (x, y) with value 1.
    LandMarkDecal* Start(float x, float y, LandMarkDecal* previous = nullptr)
    {
        return this->world->CreateLandMarkDecal(ground, Vector3(x, y, 0), kUp, 2.0f, 10.0f, this->variant, previous,
                                                1.0f);
    }
};

using LandMarkTest = StripSetUp<DecalTest>;
using LandMarkRenderTest = StripSetUp<DecalRenderTest>;

} // namespace

TEST_F(LandMarkTest, PointsCloserThanTheMinimumAreIgnored)
{
    LandMarkDecal* d = Start(10, 10);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetPointCount(), 1u);
    EXPECT_FALSE(d->HasGeometry());
    EXPECT_FLOAT_EQ(d->GetTextureScale(), 0.5f); // 1 / size on a square texture
    EXPECT_TRUE(d->AddPoint(Vector3(13, 10, 0), kUp, 1.0f));
    ExpectNear(d->GetRegisteredPoint(), Vector3(10, 10, 0));
    EXPECT_FALSE(d->HasGeometry());
    EXPECT_EQ(terrain.GetDecals(), nullptr);

    EXPECT_TRUE(d->AddPoint(Vector3(15, 10, 0), kUp, 1.0f));
    EXPECT_TRUE(d->HasGeometry());
    ExpectNear(d->GetRegisteredPoint(), Vector3(15, 10, 0));
    ASSERT_NE(terrain.GetDecals(), nullptr);
    EXPECT_TRUE(IsSameDecal(terrain.GetDecals()->GetFirst(), d));
    EXPECT_TRUE(world->IsLiveDecal(d));
    EXPECT_FALSE(d->IsFinalized());
    // The strip covers 5 x 2 units: its box.
    ExpectNear(d->GetLocalBox().min, Vector3(10, 9, 0));
    ExpectNear(d->GetLocalBox().max, Vector3(15, 11, 0));
    // Growing strips do not age.
    ProcessDecals(world, 100.0f);
    EXPECT_TRUE(world->IsLiveDecal(d));
    EXPECT_FLOAT_EQ(d->GetOwnLifeTime(), 10.0f);
}

TEST_F(LandMarkTest, AStraightShortSegmentStretchesAndALongOneCloses)
{
    LandMarkDecal* d = Start(10, 10);
    for (float x = 20; x <= 70; x += 10) {
        ASSERT_TRUE(d->AddPoint(Vector3(x, 10, 0), kUp, 1.0f));
        EXPECT_EQ(d->GetSegmentFirstIndex(), 0u) << x;
        ExpectNear(d->GetLastPoint(), Vector3(10, 10, 0));
        ExpectNear(d->GetRegisteredPoint(), Vector3(x, 10, 0));
    }
    // Only one segment: every index lies in it, with v running 0..30 along.
    const uint stretched = d->GetIndexCount();
    float vMax = 0.0f;
    for (uint i = 0; i < d->GetVertexCount(); ++i)
        vMax = std::max(vMax, d->GetVertices()[i].v);
    EXPECT_NEAR(vMax, 30.0f, 1e-3f);

    ASSERT_TRUE(d->AddPoint(Vector3(80, 10, 0), kUp, 0.0f));
    ExpectNear(d->GetLastPoint(), Vector3(80, 10, 0));
    EXPECT_FLOAT_EQ(d->GetLength(), 70.0f);
    EXPECT_EQ(d->GetSegmentFirstIndex(), d->GetIndexCount());
    EXPECT_GE(d->GetIndexCount(), stretched);
    EXPECT_NEAR(d->GetTexturePosition(), 35.0f, 1e-3f);
    EXPECT_FALSE(d->IsFinalized());
    // The opacity falls from 1 at the start to 0 at the closing point.
    int lowest = 255, highest = 0;
    for (const LandMarkFrame& f : d->GetFrames()) {
        lowest = std::min(lowest, f.alpha);
        highest = std::max(highest, f.alpha);
    }
    EXPECT_EQ(highest, 255);
    EXPECT_EQ(lowest, 0);
    // The next segment starts at the closing point.
    const uint first = d->GetSegmentFirstIndex();
    ASSERT_TRUE(d->AddPoint(Vector3(90, 10, 0), kUp, 1.0f));
    EXPECT_EQ(d->GetSegmentFirstIndex(), first);
    EXPECT_GT(d->GetIndexCount(), first);
}

TEST_F(LandMarkTest, TurnsCloseTheSegment)
{
    // 45 degrees: closed, and the strip goes on.
    LandMarkDecal* d = Start(10, 10);
    ASSERT_TRUE(d->AddPoint(Vector3(30, 10, 0), kUp, 1.0f));
    ASSERT_TRUE(d->AddPoint(Vector3(40, 40, 0), kUp, 1.0f));
    ExpectNear(d->GetLastPoint(), Vector3(40, 40, 0));
    ExpectNear(d->GetLastDirection(), Vector3(1, 1, 0).Normalized());
    EXPECT_GT(d->GetSegmentFirstIndex(), 0u);
    EXPECT_FALSE(d->IsFinalized());
    d->Finalize(false, 0.0f);

    // 90 degrees: closed; the new segment's quad would twist over the old
    // end, so the strip is finished there.
    LandMarkDecal* e = Start(110, 10);
    ASSERT_TRUE(e->AddPoint(Vector3(130, 10, 0), kUp, 1.0f));
    const uint indices = e->GetIndexCount();
    EXPECT_FALSE(e->AddPoint(Vector3(110, 40, 0), kUp, 1.0f));
    EXPECT_TRUE(e->IsFinalized());
    ExpectNear(e->GetLastDirection(), Vector3(0, 1, 0));
    EXPECT_EQ(e->GetIndexCount(), indices);
    EXPECT_FALSE(e->AddPoint(Vector3(110, 60, 0), kUp, 1.0f));
}

TEST_F(LandMarkTest, APointBehindTheRegisteredPointClosesAndReverses)
{
    LandMarkDecal* d = Start(10, 10);
    ASSERT_TRUE(d->AddPoint(Vector3(30, 10, 0), kUp, 1.0f));
    ASSERT_TRUE(d->AddPoint(Vector3(50, 10, 0), kUp, 1.0f));
    EXPECT_EQ(d->GetSegmentFirstIndex(), 0u);
    ASSERT_TRUE(d->AddPoint(Vector3(40, 10, 0), kUp, 1.0f));
    ExpectNear(d->GetLastPoint(), Vector3(40, 10, 0));
    ExpectNear(d->GetLastDirection(), Vector3(-1, 0, 0));
    EXPECT_GT(d->GetSegmentFirstIndex(), 0u);
    // The edges follow the backward travel.
    ExpectNear(d->GetLeftEdge(), Vector3(40, 11, 0));
    ExpectNear(d->GetRightEdge(), Vector3(40, 9, 0));
}

TEST_F(LandMarkTest, LengthAndCellSpanFinalize)
{
    const float saved = LandMarkDecal::m_fMaxPathLength;
    LandMarkDecal::m_fMaxPathLength = 50.0f;
    LandMarkDecal* d = Start(10, 10);
    ASSERT_TRUE(d->AddPoint(Vector3(30, 10, 0), kUp, 1.0f));
    // A slight turn closes the segment at 51 units: past the length limit.
    EXPECT_FALSE(d->AddPoint(Vector3(60, 20, 0), kUp, 1.0f));
    EXPECT_TRUE(d->IsFinalized());
    EXPECT_GT(d->GetLength(), 50.0f);
    LandMarkDecal::m_fMaxPathLength = saved;

    // A segment over more than 4 cell columns (cells of 20 units) ends the
    // strip when it closes.
    LandMarkDecal::SetGlobalParams(4.0f, 200.0f, 10.0f);
    LandMarkDecal* e = Start(5, 50);
    ASSERT_TRUE(e->AddPoint(Vector3(15, 50, 0), kUp, 1.0f));
    ASSERT_TRUE(e->AddPoint(Vector3(100, 50, 0), kUp, 1.0f)); // stretched over 5 columns
    EXPECT_FALSE(e->IsFinalized());
    int x0, x1, y0, y1;
    e->GetCellRange(x0, x1, y0, y1);
    EXPECT_EQ(x1 - x0, 5);
    EXPECT_FALSE(e->AddPoint(Vector3(120, 80, 0), kUp, 1.0f)); // a turn closes it
    EXPECT_TRUE(e->IsFinalized());
    LandMarkDecal::SetGlobalParams(4.0f, 64.0f, 10.0f);
}

TEST_F(LandMarkTest, IsValidForAddingByDistanceDecalAndMaterial)
{
    LandMarkDecal* d = Start(10, 10);
    EXPECT_EQ(d->IsValidForAdding(ground, variant, Vector3(100, 10, 0)), LANDMARK_NEW);
    EXPECT_EQ(d->IsValidForAdding(ground, variant, Vector3(90, 10, 0)), LANDMARK_ADD);
    EXPECT_EQ(d->IsValidForAdding(ground, plain, Vector3(90, 10, 0)), LANDMARK_CONTINUE);
    EXPECT_EQ(d->IsValidForAdding(nullptr, variant, Vector3(90, 10, 0)), LANDMARK_CONTINUE);
    ASSERT_TRUE(d->AddPoint(Vector3(20, 10, 0), kUp, 1.0f));
    d->Finalize(false, 0.0f);
    EXPECT_EQ(d->IsValidForAdding(ground, variant, Vector3(30, 10, 0)), LANDMARK_CONTINUE);
}

TEST_F(LandMarkTest, EmptyStripsGoBackToThePool)
{
    LandMarkDecal* d = Start(10, 10);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(manager->GetPoolCount(DECAL_LANDMARK), 0u);
    d->Finalize(false, 0.0f);
    EXPECT_EQ(manager->GetPoolCount(DECAL_LANDMARK), 1u);
    EXPECT_EQ(world->GetNumLiveDecals(), 0u);
    // The pooled strip is used again, fresh.
    LandMarkDecal* e = Start(50, 50);
    EXPECT_EQ(manager->GetPoolCount(DECAL_LANDMARK), 0u);
    EXPECT_TRUE(IsSameDecal(e, d));
    EXPECT_EQ(e->GetPointCount(), 1u);
    EXPECT_EQ(e->GetIndexCount(), 0u);
    ExpectNear(e->GetLastPoint(), Vector3(50, 50, 0));
    e->Finalize(false, 0.0f);
}

TEST_F(LandMarkTest, FinalizeWithExtendAddsTheClosingPointAndTheStripAges)
{
    LandMarkDecal* d = Start(10, 10);
    ASSERT_TRUE(d->AddPoint(Vector3(30, 10, 0), kUp, 1.0f));
    ASSERT_TRUE(d->AddPoint(Vector3(80, 10, 0), kUp, 1.0f)); // closes at 80
    d->Finalize(true, 5.0f);
    EXPECT_TRUE(d->IsFinalized());
    ExpectNear(d->GetLastPoint(), Vector3(85, 10, 0));
    EXPECT_FLOAT_EQ(d->GetLength(), 75.0f);
    EXPECT_FALSE(d->AddPoint(Vector3(50, 10, 0), kUp, 1.0f));
    ProcessDecals(world, 4.0f);
    EXPECT_TRUE(world->IsLiveDecal(d));
    ProcessDecals(world, 7.0f);
    EXPECT_FALSE(world->IsLiveDecal(d));
    EXPECT_EQ(terrain.GetDecals()->Count(), 0u);
}

TEST_F(LandMarkTest, ANewStripContinuesTheOldOne32UnitsBeforeItsEnd)
{
    LandMarkDecal* old = Start(10, 10);
    ASSERT_TRUE(old->AddPoint(Vector3(30, 10, 0), kUp, 0.5f));
    ASSERT_TRUE(old->AddPoint(Vector3(80, 10, 0), kUp, 0.5f)); // closes: the last point
    ASSERT_TRUE(old->AddPoint(Vector3(140, 10, 0), kUp, 0.5f)); // stretches
    old->Finalize(false, 0.0f);
    EXPECT_FLOAT_EQ(old->GetTexturePosition(), 35.0f);
    LandMarkDecal* next = world->CreateLandMarkDecal(ground, Vector3(100, 10, 0), kUp, 2.0f, 10.0f, variant, old, 1.0f);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->HasGeometry());
    // Its box starts 32 units before the old last point.
    EXPECT_NEAR(next->GetLocalBox().min.x, 80.0f - 32.0f, 1e-3f);
    // The texture runs on: at the old last point it stands where the old
    // one stood.
    float vAtOldEnd = -1.0f;
    for (uint i = 0; i < next->GetVertexCount(); ++i) {
        if (std::fabs(next->GetVertices()[i].position.x - 80.0f) < 1e-3f)
            vAtOldEnd = next->GetVertices()[i].v;
    }
    EXPECT_NEAR(vAtOldEnd, old->GetTexturePosition(), 1e-2f);
    next->Finalize(false, 0.0f);
}

TEST_F(LandMarkTest, GlobalParamsStoreSquaresAndTheCosine)
{
    LandMarkDecal::SetGlobalParams(2.0f, 32.0f, 5.0f);
    EXPECT_FLOAT_EQ(LandMarkDecal::m_fMinPathRegLengthSQ, 4.0f);
    EXPECT_FLOAT_EQ(LandMarkDecal::m_fMaxSegmentLengthSQ, 1024.0f);
    EXPECT_FLOAT_EQ(LandMarkDecal::m_fMaxSegmentAngle, std::cos(5.0f * 3.14159265f / 180.0f));
    LandMarkDecal::SetGlobalParams(4.0f, 64.0f, 10.0f);
    EXPECT_FLOAT_EQ(LandMarkDecal::m_fMinPathRegLengthSQ, 16.0f);
    EXPECT_FLOAT_EQ(LandMarkDecal::m_fMaxSegmentLengthSQ, 4096.0f);
}

TEST_F(LandMarkRenderTest, GrowingStripsAreWrittenEveryFrameFinishedOnesOnce)
{
    SetEye(Vector3(40, 10, 20));
    LandMarkDecal* d = Start(10, 10);
    ASSERT_TRUE(d->AddPoint(Vector3(30, 10, 0), kUp, 0.0f));
    list = *terrain.GetDecalList();
    for (int frame = 0; frame < 2; ++frame) {
        Frame();
        ASSERT_EQ(pipeline->GetNumMeshes(), 1u);
        MeshItem* mesh = pipeline->GetMesh(0);
        ASSERT_NE(render_fixture::BufferIdOf(pipeline->GetFrameIndexBuffer()), 0u);
        EXPECT_EQ(render_fixture::BufferIdOf(mesh->indexBuffer),
                  render_fixture::BufferIdOf(pipeline->GetFrameIndexBuffer()));
        EXPECT_EQ(render_fixture::BufferIdOf(mesh->vertexBuffer),
                  render_fixture::BufferIdOf(pipeline->GetDynamicCache()->GetVertexBuffer()));
        EXPECT_EQ(mesh->primitiveCount, static_cast<int>(d->GetIndexCount() / 3));
        EXPECT_EQ(pipeline->GetDecalStats().indexBytes, d->GetIndexCount() * 2);
        EXPECT_EQ(pipeline->GetDecalStats().vertexBytes, d->GetVertexCount() * 28);
    }
    // The alpha byte of each vertex in w of all three vectors.
    MeshItem* mesh = pipeline->GetMesh(0);
    auto* vb = static_cast<VertexBuffer*>(mesh->vertexBuffer);
    const auto* bytes = static_cast<const uchar*>(
        vb->Lock(static_cast<uint>(mesh->baseVertex) * 28, d->GetVertexCount() * 28, BUFFERLOCK_READONLY));
    ASSERT_NE(bytes, nullptr);
    for (uint i = 0; i < d->GetVertexCount(); ++i) {
        const uchar alpha = static_cast<uchar>(d->GetFrames()[i].alpha);
        EXPECT_EQ(bytes[28 * i + 15], alpha);
        EXPECT_EQ(bytes[28 * i + 19], alpha);
        EXPECT_EQ(bytes[28 * i + 23], alpha);
    }
    vb->Unlock();

    d->Finalize(false, 0.0f);
    Frame();
    ASSERT_EQ(pipeline->GetNumMeshes(), 1u);
    EXPECT_EQ(render_fixture::BufferIdOf(pipeline->GetMesh(0)->indexBuffer),
              render_fixture::BufferIdOf(pipeline->GetDecalIndexBuffer()));
    EXPECT_EQ(pipeline->GetDecalStats().vertexBytes, d->GetVertexCount() * 28);
    Frame();
    EXPECT_EQ(pipeline->GetDecalStats().indexBytes, 0u);
    EXPECT_EQ(pipeline->GetDecalStats().vertexBytes, 0u);

    // Out of the material's reach, or behind a view plane: not drawn.
    variant->SetMaxDistance(5);
    Frame();
    EXPECT_EQ(pipeline->GetNumMeshes(), 0u);
    variant->SetMaxDistance(1000);
    ViewFrustum view;
    view.planes[0] = Vector4(-1, 0, 0, -5); // keeps x <= 5
    view.numPlanes = 1;
    Frame(view);
    EXPECT_EQ(pipeline->GetNumMeshes(), 0u);
    view.planes[0] = Vector4(-1, 0, 0, -15);
    Frame(view);
    EXPECT_EQ(pipeline->GetNumMeshes(), 1u);
    list = nullptr; // the terrain owns it
}
