// Windings (polygons of points in one memory block) and shape meshes (the
// "ShapeMesh" vertex and index buffer pair of the solid debug shapes).
#include <gtest/gtest.h>

#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "support/render_fixture.h"
#include "world/qlr_shapemesh.h"
#include "world/qlr_winding.h"

using namespace qlr;
namespace gfx = plat::gfx9;

TEST(WindingTest, PointsAreaPlaneAndBounds)
{
    const Vector3 square[4] = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0)};
    Winding* w = CreateWindingFrom(4, square);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->count, 4);
    EXPECT_EQ(w->capacity, 4);
    EXPECT_EQ(w->next, nullptr);
    EXPECT_FLOAT_EQ(WindingArea(w), 1.0f);
    // Normal (P2 - P0) x (P1 - P0): the square turns about -z.
    Vector3 normal;
    EXPECT_FLOAT_EQ(WindingPlane(w, normal), 0.0f);
    EXPECT_EQ(normal, Vector3(0, 0, -1));
    AAB box;
    WindingBounds(w, box);
    EXPECT_EQ(box.min, Vector3(0, 0, 0));
    EXPECT_EQ(box.max, Vector3(1, 1, 0));

    Winding* copy = CopyWinding(w);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->count, 4);
    EXPECT_EQ(copy->points[2], Vector3(1, 1, 0));
    FreeWinding(w);

    // Two points have no area; a plane off the origin has its distance.
    WindingSetPoints(copy, 2, square);
    EXPECT_EQ(WindingArea(copy), 0.0f);
    EXPECT_EQ(*WindingAddPoint(copy, Vector3(0, 1, 0)), Vector3(0, 1, 0));
    EXPECT_FLOAT_EQ(WindingArea(copy), 0.5f);
    Vector3* more = WindingReserve(copy, 1);
    EXPECT_EQ(copy->count, 4);
    *more = Vector3(5, 5, 0);
    EXPECT_EQ(copy->points[3], Vector3(5, 5, 0));
    const Vector3 raised[3] = {Vector3(0, 0, 2), Vector3(1, 0, 2), Vector3(0, 1, 2)};
    WindingSetPoints(copy, 3, raised);
    EXPECT_FLOAT_EQ(WindingPlane(copy, normal), -2.0f);
    FreeWinding(copy);

    // An empty winding; one of more than 16 bits of points is refused.
    Winding* empty = CreateWinding(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->count, 0);
    FreeWinding(empty);
    EXPECT_EQ(CreateWinding(Winding::MAX_POINTS + 1), nullptr);
}

namespace {

class ShapeMeshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        renderer = render_fixture::NewRenderer(800, 600);
        ASSERT_NE(renderer, nullptr);
        renderer->SetCurrent();
        device = renderer->GetDXDevice();
    }
    void TearDown() override
    {
        if (renderer)
            renderer->Release();
    }
    static void Destroy(ShapeMesh* mesh)
    {
        mesh->indices->Release();
        mesh->vertices->Release();
        delete mesh;
    }
    IRenderer* renderer = nullptr;
    gfx::Device* device = nullptr;
};

} // namespace

TEST_F(ShapeMeshTest, BuffersCountsAndLocks)
{
    for (bool dynamic : {false, true}) {
        ShapeMesh* mesh = CreateShapeMesh(dynamic, 10, 12);
        ASSERT_NE(mesh, nullptr);
        const uint usage = dynamic ? 0x208u : 0x8u;
        EXPECT_EQ(mesh->vertices->GetUsage(), usage);
        EXPECT_EQ(mesh->indices->GetUsage(), usage);
        EXPECT_TRUE(mesh->indices->Is16Bit());
        EXPECT_EQ(GetShapeMeshTriangleCount(mesh), 10u);
        EXPECT_EQ(GetShapeMeshVertexCount(mesh), 12u);
        float* v = nullptr;
        ASSERT_TRUE(LockShapeVertices(mesh, &v));
        v[35] = 1.0f; // the last float of the last vertex
        UnlockShapeVertices(mesh);
        unsigned short* i = nullptr;
        ASSERT_TRUE(LockShapeIndices(mesh, &i));
        i[29] = 11; // the last index
        UnlockShapeIndices(mesh);
        Destroy(mesh);
    }
}

TEST_F(ShapeMeshTest, AFailedBufferLeavesNothing)
{
    const uint live = device->GetLiveObjectCount();
    // Without its index buffer the vertex buffer goes too.
    device->FailCreate(gfx::CreateKind::IndexBuffer, 1, gfx::ERR_INVALIDCALL);
    EXPECT_EQ(CreateShapeMesh(true, 4, 4), nullptr);
    EXPECT_EQ(device->GetLiveObjectCount(), live);
    device->FailCreate(gfx::CreateKind::VertexBuffer, 1, gfx::ERR_INVALIDCALL);
    EXPECT_EQ(CreateShapeMesh(false, 4, 4), nullptr);
    EXPECT_EQ(device->GetLiveObjectCount(), live);
}
