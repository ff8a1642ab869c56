#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "plat_heap.h"
#include "render/qlr_rendvertexbuffer.h"
#include "scriptapi/qlr_quellarscript.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matenginecommon.h"
#include "support/log_capture.h"
#include "support/render_fixture.h"
#include "world/qlr_shapes.h"
#include "support/identity.h"

using namespace qlr;
namespace gfx = plat::gfx9;

namespace {

// Whether found is the shape expected, told by a colour set in the expected
// one and read in found.
bool IsSameShape(const Shape* found, Shape* expected)
{
    return identity::IsSameBySetting(found, expected, &Shape::GetColor, &Shape::SetColor);
}

// Whether found is the collection expected: a shape made in found is
// counted in the expected one (and leaves it again).
bool IsSameShapeCollection(ShapeCollection* found, const ShapeCollection* expected)
{
    if (!found || !expected)
        return false;
    const uint before = expected->GetCount();
    Shape* probe = Shape::Create(0u, found);
    const bool counted = probe && expected->GetCount() == before + 1;
    Shape::Destroy(probe);
    return counted && expected->GetCount() == before;
}

// A renderer on the headless device, the material system and a current
// collection; draws are recorded between BeginScene and EndScene.
class ShapesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        renderer = render_fixture::NewRenderer(800, 600);
        ASSERT_NE(renderer, nullptr);
        renderer->SetCurrent();
        materials = CreateMaterialSystem(renderer, nullptr, false);
        ASSERT_NE(materials, nullptr);
        // The shell registers the common class with every material system.
        ASSERT_TRUE(materials->AddMaterialClass(new MatEngineCommon(materials)));
        collection = new ShapeCollection();
        collection->SetCurrent();
        device = renderer->GetDXDevice();
    }
    void TearDown() override
    {
        delete collection;
        EXPECT_EQ(ShapeCollection::m_pCurrent, nullptr);
        delete materials;
        renderer->Release();
    }
    // Draws the collection through a frustum around the origin and answers
    // the draws the device saw.
    std::vector<const gfx::DrawSnapshot*> Draw(ViewFrustum* frustum = nullptr)
    {
        device->SetSnapshotCapacity(64);
        device->SetCallLogCapacity(512);
        device->ClearRecords();
        ViewFrustum box;
        box.InitOrthographic(63, Matrix43(1, 0, 0, 0, 1, 0, 0, 0, 1, -50, 0, 0), 100.0f, 100.0f, 0.0f, 100.0f);
        EXPECT_EQ(renderer->BeginScene(), 0u);
        collection->RenderShapes(frustum ? *frustum : box);
        renderer->EndScene();
        return device->GetSnapshots();
    }
    std::vector<gfx::CallRecord> Calls() const { return device->GetCallLog(); }

    IRenderer* renderer = nullptr;
    // Publishes a camera the way the material system's projection and
    // camera stacks do.
    void SetCamera(const Matrix44& projection, const Matrix44& view)
    {
        materials->SetMatrix(MV_PROJECT_MATRIX, projection);
        materials->SetMatrix(MV_PROJECTTRANS_MATRIX, projection.Transpose());
        materials->SetMatrix(MV_VIEW_MATRIX, view);
        materials->SetMatrix(MV_VIEWTRANS_MATRIX, view.Transpose());
    }

    MaterialSystem* materials = nullptr;
    ShapeCollection* collection = nullptr;
    gfx::Device* device = nullptr;
};

float Bits(uint32_t b)
{
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

} // namespace

// A shape owns its geometry and a collection its slot table and shapes:
// neither is copied (two copies would free the same blocks).
TEST(ShapeOwnership, ShapesAndCollectionsAreNotCopied)
{
    static_assert(!std::is_copy_constructible_v<Shape>);
    static_assert(!std::is_copy_assignable_v<Shape>);
    static_assert(!std::is_copy_constructible_v<ShapeCollection>);
    static_assert(!std::is_copy_assignable_v<ShapeCollection>);
    SUCCEED();
}

TEST_F(ShapesTest, RoundMeshesSegmentsAndBoxes)
{
    struct Case {
        float radius;
        uint segments;
    } cases[] = {{1.0f, 8}, {3.9f, 8}, {12.0f, 9}, {100.0f, 24}, {-5.0f, 24}};
    for (const Case& c : cases) {
        Shape* s = Shape::CreateSphere(Vector3(1, 2, 3), c.radius, 0xFF00FF00u, 0);
        ASSERT_NE(s, nullptr) << c.radius;
        const uint n = c.segments;
        EXPECT_EQ(s->GetKind(), SHAPEKIND_MESH);
        EXPECT_EQ(s->GetMesh()->vertexCount, (n + 1) * (n + 1)) << c.radius;
        EXPECT_EQ(s->GetMesh()->indexCount, 6 * n * n) << c.radius;
        EXPECT_EQ(s->GetFlags() & SS_IDENTITY, 0u); // a translation to the centre
        EXPECT_EQ(s->GetMatrix()[3], Vector3(1, 2, 3));
        EXPECT_EQ(s->GetAABB().max.x, c.radius);
        s->Destroy();
    }
    Shape* sphere = Shape::CreateSphere(Vector3(0, 0, 0), 1.0f, 0, 0);
    EXPECT_EQ(sphere->GetMesh()->vertexCount, 81u);
    EXPECT_EQ(sphere->GetMesh()->indexCount / 3, 128u);
    EXPECT_NE(sphere->GetFlags() & SS_IDENTITY, 0u);
    // The vertex and index buffers hold the ring points and the triangles.
    const float* v = static_cast<const float*>(sphere->GetMesh()->vertices->Lock(0, 81, 0));
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(v[1], -1.0f, 1e-6f); // i = 0, j = 0: the bottom pole
    EXPECT_NEAR(v[3 * 13 + 0], 0.70710677f, 1e-6f); // i = 1, j = 4: the equator at 45 degrees
    EXPECT_NEAR(v[3 * 13 + 1], 0.0f, 1e-6f);
    EXPECT_NEAR(v[3 * 13 + 2], 0.70710677f, 1e-6f);
    sphere->GetMesh()->vertices->Unlock();

    Shape* cyl = Shape::CreateCylinder(Vector3(1, 2, 3), 1.0f, 4.0f, 0, 0);
    ASSERT_NE(cyl, nullptr);
    EXPECT_EQ(cyl->GetMesh()->vertexCount, 18u);
    EXPECT_EQ(cyl->GetMesh()->indexCount, 96u);
    EXPECT_EQ(cyl->GetAABB().min, Vector3(0, 1, -1)); // the full height each way
    EXPECT_EQ(cyl->GetAABB().max, Vector3(2, 3, 7));
    const float* cv = static_cast<const float*>(cyl->GetMesh()->vertices->Lock(0, 18, 0));
    EXPECT_EQ(cv[3 * 8 + 2], 1.0f);  // bottom centre at c.z - h/2
    EXPECT_EQ(cv[3 * 0 + 2], 1.0f);  // the bottom ring
    EXPECT_EQ(cv[3 * 17 + 2], 5.0f); // top centre
    cyl->GetMesh()->vertices->Unlock();
    Shape* capsule = Shape::CreateCapsule(Vector3(0, 0, 0), 1.0f, 4.0f, 0, 0);
    const float* kv = static_cast<const float*>(capsule->GetMesh()->vertices->Lock(0, 18, 0));
    EXPECT_EQ(kv[2], -1.0f); // the ring sits a radius above the end point
    EXPECT_EQ(kv[3 * 8 + 2], -2.0f);
    capsule->GetMesh()->vertices->Unlock();
    EXPECT_EQ(capsule->GetAABB().max, Vector3(4, 4, 4));
    EXPECT_EQ(collection->GetCount(), 3u);

    // Without GPU buffers there is no mesh shape.
    device->FailCreate(gfx::CreateKind::IndexBuffer, 1, gfx::ERR_INVALIDCALL);
    EXPECT_EQ(Shape::CreateSphere(Vector3(0, 0, 0), 1.0f, 0, 0), nullptr);
    EXPECT_EQ(collection->GetCount(), 3u);
}

TEST_F(ShapesTest, CreatorsAndColours)
{
    Shape* box = Shape::CreateBox(Vector3(-1, -2, -3), Vector3(1, 2, 3), 0xFF112233u, 0);
    EXPECT_EQ(box->GetKind(), SHAPEKIND_BOX);
    EXPECT_EQ(box->GetColor(), 0xFF112233u);
    EXPECT_EQ(box->GetOutlineColor(), 0x7F7F7F7Fu);
    EXPECT_EQ(box->GetWindings()->count, 36);
    EXPECT_EQ(box->GetFlags(), SS_IDENTITY | SS_VISIBLE);
    Shape* wire = Shape::CreatePoint(Vector3(5, 5, 5), 0.5f, 0xFF445566u, SS_WIREFRAME | 0x0F000000u);
    EXPECT_EQ(wire->GetOutlineColor(), 0xFF445566u);
    EXPECT_EQ(wire->GetColor(), 0u);
    EXPECT_EQ(wire->GetAABB().min, Vector3(4.5f, 4.5f, 4.5f));
    EXPECT_EQ(wire->GetFlags() & 0x0F000000u, 0u); // bits 24 to 31 are not the caller's
    Shape* poly = Shape::CreatePlane(Vector3(0, 0, 1), Vector3(0, 0, 1), 2.0f, 0xFF000001u, SS_WIREFRAME);
    EXPECT_EQ(poly->GetColor(), 0xFF000001u); // planes and polygons: always the fill colour
    EXPECT_EQ(poly->GetKind(), SHAPEKIND_POLYGONS);
    EXPECT_EQ(poly->GetAABB().min, Vector3(-2, -2, 1));
    EXPECT_EQ(poly->GetAABB().max, Vector3(2, 2, 1));
    Shape* line = Shape::CreateLine(Vector2(1, 2), Vector2(3, 4), 0xFFu, 0);
    EXPECT_EQ(line->GetKind(), SHAPEKIND_LINES);
    EXPECT_EQ(line->GetWindings()->points[1], Vector3(3, 4, 0));
    EXPECT_EQ(line->GetAABB().min, Vector3(1, 2, 0)); // culled by the box of its points
    EXPECT_EQ(line->GetAABB().max, Vector3(3, 4, 0));
    Shape* pyramid = Shape::CreatePyramid(Vector3(0, 0, 0), Vector3(2, 2, 2), 0, 0);
    EXPECT_EQ(pyramid->GetWindings()->count, 18);
    EXPECT_EQ(pyramid->GetWindings()->points[2], Vector3(1, 1, 2));
    Shape* diamond = Shape::CreateDiamond(Vector3(0, 0, 0), Vector3(2, 2, 2), 0, 0);
    EXPECT_EQ(diamond->GetWindings()->count, 24);

    // A cube from its six outward planes: six square faces.
    const Vector4 planes[6] = {Vector4(1, 0, 0, 1),  Vector4(-1, 0, 0, 1), Vector4(0, 1, 0, 1),
                               Vector4(0, -1, 0, 1), Vector4(0, 0, 1, 1),  Vector4(0, 0, -1, 1)};
    Shape* convex = Shape::CreateConvex(planes, sizeof(Vector4), 6, 0xFFFFFFFFu, 0);
    int faces = 0;
    for (const Winding* w = convex->GetWindings(); w; w = w->next, ++faces)
        EXPECT_EQ(w->count, 4);
    EXPECT_EQ(faces, 6);
    EXPECT_EQ(convex->GetAABB().min, Vector3(-1, -1, -1));
    EXPECT_EQ(convex->GetAABB().max, Vector3(1, 1, 1));

    Shape* copy = Shape::Create(box, SS_NOCULL);
    EXPECT_TRUE(identity::IsSameByMember(copy->GetWindings(), const_cast<Winding*>(box->GetWindings()),
                                         &Winding::count)); // the box's own geometry
    EXPECT_NE(copy->GetFlags() & SS_SHAREDGEOMETRY, 0u);
    EXPECT_NE(copy->GetFlags() & SS_NOCULL, 0u);
    copy->Destroy(); // leaves the shared geometry alone
    EXPECT_EQ(box->GetWindings()->count, 36);

    FColor c{1.0f, 0.5f, 0.0f, 1.0f};
    box->SetFColor(c);
    EXPECT_EQ(box->GetColor(), 0xFFFF7F00u);
    box->SetFlags(0xFF000000u | SS_TRANSP);
    EXPECT_EQ(box->GetFlags(), SS_IDENTITY | SS_VISIBLE | SS_TRANSP);
    box->ClearFlags(SS_IDENTITY | SS_VISIBLE);
    EXPECT_EQ(box->GetFlags(), SS_IDENTITY | SS_TRANSP);

    // Ordering: kind, flags, fill colour.
    EXPECT_LT(box->Compare(*line), 0);
    EXPECT_GT(line->Compare(*box), 0);
    EXPECT_EQ(box->Compare(*box), 0);
}

TEST_F(ShapesTest, WindingsRefuseMoreThanSixteenBitsOfPoints)
{
    std::vector<Vector3> points(65536, Vector3(1, 2, 3));
    const uint before = collection->GetCount();
    EXPECT_EQ(Shape::CreateLines(points.data(), 65536, 0, 0), nullptr);
    EXPECT_EQ(Shape::CreatePolygon(points.data(), 65536, 0, 0), nullptr);
    EXPECT_EQ(Shape::CreateMesh(points.data(), 21846, 0, 0), nullptr);
    EXPECT_EQ(collection->GetCount(), before);
    Shape* lines = Shape::CreateLines(points.data(), 65535, 0, 0);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->GetWindings()->count, 65535);
    Shape* mesh = Shape::CreateMesh(points.data(), 2, 0, 0);
    EXPECT_FALSE(mesh->AddMesh(points.data(), 21846));
    EXPECT_FALSE(mesh->AddPolygon(points.data(), 65536));
    EXPECT_EQ(mesh->GetWindings()->next, nullptr);
    EXPECT_TRUE(mesh->AddMesh(points.data(), 1));
    EXPECT_EQ(mesh->GetWindings()->next->count, 3);
}

TEST_F(ShapesTest, SlotTableGrowsAndFreesSlots)
{
    EXPECT_EQ(collection->GetCapacity(), ShapeCollection::INITIAL_SIZE);
    std::vector<Shape*> shapes;
    for (int i = 0; i < 256; ++i)
        shapes.push_back(Shape::Create(0u));
    EXPECT_EQ(collection->GetCapacity(), 256u);
    EXPECT_EQ(shapes[0]->GetSlot(), 0);
    EXPECT_EQ(shapes[255]->GetSlot(), 255);
    Shape* extra = Shape::Create(0u);
    EXPECT_EQ(collection->GetCapacity(), 512u);
    EXPECT_EQ(extra->GetSlot(), 256);
    EXPECT_EQ(collection->GetCount(), 257u);
    // A freed slot is the next one taken.
    shapes[10]->Destroy();
    EXPECT_EQ(collection->GetShape(10), nullptr);
    Shape* again = Shape::Create(0u);
    EXPECT_EQ(again->GetSlot(), 10);
    EXPECT_TRUE(IsSameShape(collection->GetShape(10), again));

    // Outside any collection.
    Shape* loose = Shape::Create(SS_NOCOLLECTION);
    EXPECT_EQ(loose->GetCollection(), nullptr);
    EXPECT_EQ(loose->GetSlot(), -1);
    EXPECT_EQ(loose->GetFlags() & SS_NOCOLLECTION, 0u);
    EXPECT_EQ(collection->GetCount(), 257u);
    Shape::Destroy(loose);
    Shape::Destroy(nullptr);

    // A second collection takes shapes given to it.
    ShapeCollection other;
    Shape* there = Shape::CreateBox(Vector3(0, 0, 0), Vector3(1, 1, 1), 0, 0, &other);
    EXPECT_TRUE(IsSameShapeCollection(there->GetCollection(), &other));
    EXPECT_EQ(other.GetCount(), 1u);
    EXPECT_TRUE(IsSameShapeCollection(ShapeCollection::m_pCurrent, collection));
}

TEST_F(ShapesTest, SlotTableStopsBelowTheShapeMark)
{
    // Slot indices from MAX_SIZE up would read as shapes: the table stops
    // at half of it.
    uint made = 0;
    while (Shape::Create(0u))
        ++made;
    EXPECT_EQ(made, ShapeCollection::MAX_SIZE / 2);
    EXPECT_EQ(collection->GetCapacity(), ShapeCollection::MAX_SIZE / 2);
    EXPECT_EQ(collection->GetCount(), made);
    collection->GetShape(7)->Destroy();
    EXPECT_NE(Shape::Create(0u), nullptr);
}

TEST_F(ShapesTest, SlotTableThatCannotGrowRefusesTheShape)
{
    for (int i = 0; i < 256; ++i)
        ASSERT_NE(Shape::Create(0u), nullptr);
    // Refuse the heap requests of the 512-slot table.
    plat::SetHeapFaultHook([](size_t size, void*) { return size >= 4096 && size < 4096 + 256; }, nullptr);
    Shape* refused = Shape::Create(0u);
    plat::SetHeapFaultHook(nullptr, nullptr);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(collection->GetCapacity(), 256u);
    EXPECT_EQ(collection->GetCount(), 256u);
    EXPECT_NE(Shape::Create(0u), nullptr);
    EXPECT_EQ(collection->GetCapacity(), 512u);
}

TEST_F(ShapesTest, MatrixAndFlush)
{
    Shape* s = Shape::CreateBox(Vector3(-1, -1, -1), Vector3(1, 1, 1), 0xFFFFFFFFu, SS_ONCE);
    Shape* keep = Shape::CreateBox(Vector3(-1, -1, -1), Vector3(1, 1, 1), 0xFFFFFFFFu, 0);
    Matrix43 m(true);
    m[3] = Vector3(500, 0, 0);
    s->SetMatrix(m);
    EXPECT_EQ(s->GetFlags() & SS_IDENTITY, 0u);
    const float* rows = s->GetMatrixRows();
    EXPECT_EQ(rows[3], 500.0f); // translation in the fourth column of the first row
    EXPECT_EQ(rows[0], 1.0f);
    s->SetMatrix(Matrix43(true));
    EXPECT_NE(s->GetFlags() & SS_IDENTITY, 0u);
    // Moved out of the frustum, the box is culled by its moved bounding box.
    s->SetMatrix(m);
    auto draws = Draw();
    EXPECT_EQ(draws.size(), 2u); // the kept box, filled and outlined
    s->SetFlags(SS_NOCULL);
    draws = Draw();
    EXPECT_EQ(draws.size(), 4u);

    collection->FlushShapes();
    EXPECT_EQ(collection->GetCount(), 1u);
    EXPECT_TRUE(IsSameShape(collection->GetShape(keep->GetSlot()), keep));
    keep->ClearFlags(SS_VISIBLE);
    EXPECT_TRUE(Draw().empty());
}

TEST_F(ShapesTest, WireframeBoxDrawsOnlyItsOutline)
{
    Shape::CreateBox(Vector3(-1, -1, -1), Vector3(1, 1, 1), 0xFF0000FFu, SS_WIREFRAME);
    auto draws = Draw();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->call, gfx::Call::DrawPrimitiveUP);
    EXPECT_EQ(draws[0]->args[0], uint32_t(gfx::PT_LINELIST));
    EXPECT_EQ(draws[0]->args[1], 12u);
    EXPECT_EQ(draws[0]->psFloat[2][2], 1.0f); // blue
    EXPECT_EQ(draws[0]->psFloat[2][3], 1.0f);
    EXPECT_EQ(draws[0]->renderStates[gfx::RS_FILLMODE], 2u);
}

TEST_F(ShapesTest, PassesSetStatesConstantsAndDraws)
{
    Matrix44 projection = Matrix44::Perspective(1.0f, 1.0f, 1.0f, 100.0f);
    ASSERT_EQ(projection[2][3], 1.0f);
    Matrix44 view;
    view.SetIdentity();
    SetCamera(projection, view);
    // Drawn in the order kind, flags, colour: the box, the line, then the
    // transparent double-sided polygon; the line has no outline.
    const Vector3 quad[4] = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0)};
    Shape* poly = Shape::CreatePolygon(quad, 4, 0x80FF0000u, SS_TRANSP | SS_DOUBLESIDE | SS_NOZWRITE);
    Shape* box = Shape::CreateBox(Vector3(-1, -1, -1), Vector3(1, 1, 1), 0xFF00FF00u, SS_NOZBUFFER | SS_FLIPCULL);
    Shape::CreateLine(Vector3(0, 0, 0), Vector3(1, 1, 1), 0xFFFFFFFFu, SS_NOZBUFFER | SS_NOZWRITE);
    Matrix43 moved(true);
    moved[3] = Vector3(2, 0, 0);
    box->SetMatrix(moved);
    poly->SetOutlineColor(0xFF123456u);

    ViewFrustum frustum;
    frustum.InitPerspective(63, Matrix43(0, 1, 0, 1, 0, 0, 0, 0, 1, 0, -20, 0), 1.5f, 1.5f, 1.0f, 100.0f);
    auto draws = Draw(&frustum);
    ASSERT_EQ(draws.size(), 5u);

    // Filled: box, line, polygon.
    const gfx::DrawSnapshot* filledBox = draws[0];
    EXPECT_EQ(filledBox->args[0], uint32_t(gfx::PT_TRIANGLELIST));
    EXPECT_EQ(filledBox->args[1], 12u);
    EXPECT_EQ(filledBox->vsFloat[0][2], -2.0f); // perspective: the filled pass pulls by 2
    EXPECT_EQ(filledBox->vsFloat[16][0], projection[0][0]);
    EXPECT_EQ(filledBox->vsFloat[32][3], 2.0f); // its own matrix
    EXPECT_EQ(filledBox->psFloat[2][1], 1.0f);
    EXPECT_EQ(filledBox->renderStates[gfx::RS_COLORWRITEENABLE], 0xFu);
    EXPECT_EQ(filledBox->renderStates[gfx::RS_FILLMODE], 3u);
    EXPECT_EQ(filledBox->renderStates[gfx::RS_CULLMODE], 2u); // wound the other way
    EXPECT_EQ(filledBox->renderStates[gfx::RS_ZENABLE], 0u);  // state 1: write without test
    EXPECT_EQ(filledBox->renderStates[gfx::RS_ZWRITEENABLE], 1u);
    EXPECT_EQ(filledBox->renderStates[gfx::RS_ALPHABLENDENABLE], 0u);
    EXPECT_NE(filledBox->declaration, 0u);

    const gfx::DrawSnapshot* line = draws[1];
    EXPECT_EQ(line->args[0], uint32_t(gfx::PT_LINESTRIP));
    EXPECT_EQ(line->args[1], 1u);
    EXPECT_EQ(line->vsFloat[32][0], 1.0f); // identity rows
    EXPECT_EQ(line->vsFloat[32][3], 0.0f);
    EXPECT_EQ(line->renderStates[gfx::RS_ZENABLE], 0u); // state 0: no test, no write
    EXPECT_EQ(line->renderStates[gfx::RS_ZWRITEENABLE], 0u);

    const gfx::DrawSnapshot* filledPoly = draws[2];
    EXPECT_EQ(filledPoly->args[0], uint32_t(gfx::PT_TRIANGLEFAN));
    EXPECT_EQ(filledPoly->args[1], 2u);
    EXPECT_EQ(filledPoly->vsFloat[32][3], 0.0f); // identity again
    EXPECT_EQ(filledPoly->renderStates[gfx::RS_CULLMODE], 1u);
    EXPECT_EQ(filledPoly->renderStates[gfx::RS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(filledPoly->renderStates[gfx::RS_SRCBLEND], uint32_t(BLEND_SRCALPHA));
    EXPECT_EQ(filledPoly->renderStates[gfx::RS_DESTBLEND], uint32_t(BLEND_INVSRCALPHA));
    EXPECT_EQ(filledPoly->renderStates[gfx::RS_ZENABLE], 1u); // state 2: test without write
    EXPECT_EQ(filledPoly->renderStates[gfx::RS_ZWRITEENABLE], 0u);
    EXPECT_NEAR(filledPoly->psFloat[2][0], 1.0f, 1e-6f);
    EXPECT_NEAR(filledPoly->psFloat[2][3], 128.0f / 255.0f, 1e-6f);

    // Outline: box, polygon (closed loop), in wireframe without culling and
    // blending, with the outline offset as depth bias.
    const gfx::DrawSnapshot* outlineBox = draws[3];
    EXPECT_EQ(outlineBox->args[0], uint32_t(gfx::PT_LINELIST));
    EXPECT_EQ(outlineBox->vsFloat[0][2], -4.0f);
    EXPECT_EQ(outlineBox->renderStates[gfx::RS_FILLMODE], 2u);
    EXPECT_EQ(outlineBox->renderStates[gfx::RS_CULLMODE], 1u);
    EXPECT_EQ(outlineBox->renderStates[gfx::RS_ALPHABLENDENABLE], 0u);
    EXPECT_FLOAT_EQ(Bits(outlineBox->renderStates[gfx::RS_DEPTHBIAS]), -4.0f * 0.000001f); // bias units
    EXPECT_NEAR(outlineBox->psFloat[2][0], 127.0f / 255.0f, 1e-6f); // 0x7F
    const gfx::DrawSnapshot* outlinePoly = draws[4];
    EXPECT_EQ(outlinePoly->args[0], uint32_t(gfx::PT_LINESTRIP));
    EXPECT_EQ(outlinePoly->args[1], 4u);
    EXPECT_NEAR(outlinePoly->psFloat[2][1], 0x34 / 255.0f, 1e-6f);
    EXPECT_EQ(outlinePoly->renderStates[gfx::RS_ZWRITEENABLE], 0u);

    // Afterwards: solid fill, depth state 2, no depth bias, colour writes
    // and alpha test as they were.
    EXPECT_EQ(device->PeekRenderState(gfx::RS_FILLMODE), 3u);
    EXPECT_EQ(device->PeekRenderState(gfx::RS_DEPTHBIAS), 0u);
    EXPECT_EQ(renderer->GetDepthStencilState(), uint(DEPTHSTENCIL_TEST));
    EXPECT_EQ(materials->GetDepthBias(), 0.0f);

    // The order of the set-up: camera constants, declaration, then the
    // filled pass's offset before its first draw.
    std::vector<std::string> trace;
    for (const gfx::CallRecord& c : Calls()) {
        if (c.call == gfx::Call::SetVertexShaderConstantF)
            trace.push_back("vs" + std::to_string(c.args[0]));
        else if (c.call == gfx::Call::SetVertexDeclaration)
            trace.push_back("decl");
        else if (c.call == gfx::Call::DrawPrimitiveUP)
            trace.push_back("draw");
    }
    ASSERT_GE(trace.size(), 6u);
    EXPECT_EQ(trace[0], "vs16");
    EXPECT_EQ(trace[1], "vs20");
    EXPECT_EQ(trace[2], "decl");
    EXPECT_EQ(trace[3], "vs0");
    EXPECT_EQ(trace[4], "vs32");
    EXPECT_EQ(trace[5], "draw");
    EXPECT_EQ(trace[6], "vs32"); // the line's identity rows after the box's own
    EXPECT_EQ(trace[7], "draw");
    EXPECT_EQ(trace[8], "draw"); // the polygon: identity rows already there
}

TEST_F(ShapesTest, ScriptSwitchAndClass)
{
    StaticBuffer* pool = CreateStaticBuffer(1 << 20, 0);
    ASSERT_NE(pool, nullptr);
    StaticBuffer* savedStatic = g_pStatic;
    QuellarScriptContext::ResetAPIDeclared();
    auto* context = new QuellarScriptContext(pool);
    context->InitAPI();
    Class* shapeClass = context->FindClass("Shape");
    ASSERT_NE(shapeClass, nullptr);
    EXPECT_EQ(identity::SerialOf(Shape::m_pcType), identity::SerialOf(shapeClass));
    {
        ShapeCollection scripted;
        Shape* s = Shape::CreateBox(Vector3(0, 0, 0), Vector3(1, 1, 1), 0xFFFFFFFFu, 0, &scripted);
        EXPECT_EQ(identity::SerialOf(s->GetClass()), identity::SerialOf(shapeClass));
        ShapeCollection* saved = collection;
        collection = &scripted;
        EXPECT_EQ(Draw().size(), 2u);
        context->GetVariable("r_shape")->value.SetInt(0);
        EXPECT_TRUE(Draw().empty());
        for (const gfx::CallRecord& c : Calls()) {
            EXPECT_NE(c.call, gfx::Call::SetVertexShaderConstantF);
            EXPECT_NE(c.call, gfx::Call::SetRenderState);
        }
        collection = saved;
    }
    delete context;
    delete pool;
    g_pStatic = savedStatic;
    QuellarScriptContext::ResetAPIDeclared();
    EXPECT_EQ(Shape::m_pcType, nullptr);
}

TEST_F(ShapesTest, CollectionMadeBeforeTheMaterialSystemStillDraws)
{
    delete materials;
    ASSERT_EQ(GetMaterialSystem(), nullptr);
    ShapeCollection early;
    materials = CreateMaterialSystem(renderer, nullptr, false);
    ASSERT_TRUE(materials->AddMaterialClass(new MatEngineCommon(materials)));
    Shape::CreateBox(Vector3(0, 0, 0), Vector3(1, 1, 1), 0xFFFFFFFFu, 0, &early);
    ShapeCollection* fixture = collection;
    collection = &early;
    EXPECT_EQ(Draw().size(), 2u);
    collection = fixture;
}
