// Decals: the projector and its clipping, surface lists and their
// displacement rules, lifetimes, the manager's pools, and drawing a decal
// list into the pipeline on the headless device. Decals made through mesh
// models are tested with the models.
#include <gtest/gtest.h>

#include <cmath>

#include "decal_fixture.h"
#include "materials/material_identity.h"
#include "materials/qlr_materialsystem.h"
#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendvertexbuffer.h"

using namespace qlr;
using namespace decal_fixture;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A small triangle parallel to the projector plane at height z, around
// (x, y).
struct Triangle {
    Vector3 p[3];
    Triangle(float x, float y, float z, float h = 0.1f)
        : p{Vector3(x - h, y - h, z), Vector3(x + h, y - h, z), Vector3(x, y + h, z)}
    {
    }
};

DecalBase Projector(const Vector3& direction, const Vector3& centre, float size, float back)
{
    DecalBase p;
    BuildDecalProjector(direction, 0, p, centre, size, back);
    BuildProjectorPlanes(p);
    return p;
}

} // namespace

// ---------------------------------------------------------------------------
// Projector and clipping

TEST(DecalProjector, FrontDepthIsTheDirectionLengthAndLimitsTheTriangles)
{
    DecalBase p = Projector(Vector3(0, 0, 3), Vector3(0, 0, 0), 2.0f, 1.0f);
    EXPECT_FLOAT_EQ(p.frontDepth, 3.0f);
    ExpectNear(p.N, Vector3(0, 0, 1));
    ExpectNear(p.back, Vector3(0, 0, -1));
    // In front up to 3, behind down to the back depth of 1.
    struct Case {
        float z;
        bool taken;
    } cases[] = {{0.0f, true}, {2.9f, true}, {3.1f, false}, {-0.9f, true}, {-1.1f, false}};
    for (const Case& c : cases) {
        DecalBuildBuffer buffer;
        Triangle t(0, 0, c.z);
        EXPECT_TRUE(AddClippedTriangle(buffer, p, t.p));
        EXPECT_EQ(buffer.indexCount, c.taken ? 3u : 0u) << "z " << c.z;
    }
    const AAB box = GetProjectorBounds(p);
    ExpectNear(box.min, Vector3(-1, -1, -1));
    ExpectNear(box.max, Vector3(1, 1, 3));
}

TEST(DecalProjector, AxesAvoidTheDirectionsOwnAxis)
{
    const Vector3 d = Vector3(1.0f, 0.1f, 0.0f).Normalized();
    DecalBase p = Projector(d, Vector3(0, 0, 0), 2.0f, 1.0f);
    ExpectNear(p.U, Vector3::Cross(d, Vector3(0, 1, 0)).Normalized());
    ExpectNear(p.V, Vector3::Cross(d, p.U).Normalized());
    // Along z both x and y are usable: x comes first.
    DecalBase q = Projector(Vector3(0, 0, 1), Vector3(0, 0, 0), 2.0f, 1.0f);
    ExpectNear(q.U, Vector3(0, 1, 0));
    // The projector square maps to [0, 1] in texture space.
    EXPECT_NEAR(q.GetU(q.corners[0]), 0.0f, 1e-6f);
    EXPECT_NEAR(q.GetU(q.corners[2]), 1.0f, 1e-6f);
    EXPECT_NEAR(q.GetV(q.corners[0]), 0.0f, 1e-6f);
    EXPECT_NEAR(q.GetV(q.corners[2]), 1.0f, 1e-6f);
}

TEST(DecalProjector, TrianglesInsideStayWholeAndCrossingOnesAreCutToTheSquare)
{
    DecalBase p = Projector(Vector3(0, 0, 1), Vector3(0, 0, 0), 2.0f, 1.0f);
    DecalBuildBuffer inside;
    Triangle small(0, 0, 0);
    AddClippedTriangle(inside, p, small.p);
    EXPECT_EQ(inside.vertexCount, 3u);
    EXPECT_EQ(inside.indexCount, 3u);

    DecalBuildBuffer crossing;
    const Vector3 big[3] = {Vector3(-0.5f, -0.5f, 0), Vector3(3.0f, -0.5f, 0), Vector3(-0.5f, 0.5f, 0)};
    AddClippedTriangle(crossing, p, big);
    EXPECT_EQ(crossing.vertexCount, 4u);
    EXPECT_EQ(crossing.indexCount, 6u);
    for (uint i = 0; i < crossing.vertexCount; ++i)
        EXPECT_LE(crossing.vertices[i].x, 1.0f + 1e-5f);
    // The fan of a quad: (0, 1, 2) and (0, 2, 3).
    const ushort fan[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(crossing.indices[i], fan[i]);
}

TEST(DecalProjector, APolygonThatWouldReachABufferLimitIsDroppedWhole)
{
    DecalBase p = Projector(Vector3(0, 0, 1), Vector3(0, 0, 0), 2.0f, 1.0f);
    Triangle t(0, 0, 0);
    struct Case {
        uint vertices, indices, expectVertices;
    } cases[] = {
        {1020, 0, 1023},   // 1023 < 1024: taken
        {1021, 0, 1021},   // would reach 1024: dropped
        {0, 1020, 3},      // 1023 indices: taken
        {0, 1021, 0},      // would reach 1024 indices: dropped
    };
    for (const Case& c : cases) {
        auto buffer = std::make_unique<DecalBuildBuffer>();
        buffer->vertexCount = c.vertices;
        buffer->indexCount = c.indices;
        EXPECT_TRUE(AddClippedTriangle(*buffer, p, t.p));
        EXPECT_EQ(buffer->vertexCount, c.expectVertices) << c.vertices << "/" << c.indices;
    }
    // Whole source triangles (dynamic decals) obey the same limits.
    auto buffer = std::make_unique<DecalBuildBuffer>();
    buffer->vertexCount = 1021;
    const ushort model[3] = {7, 8, 9};
    EXPECT_TRUE(AddSourceTriangle(t.p, *buffer, p, model));
    EXPECT_EQ(buffer->vertexCount, 1021u);
    buffer->vertexCount = 0;
    EXPECT_TRUE(AddSourceTriangle(t.p, *buffer, p, model));
    EXPECT_EQ(buffer->indices[2], 9u);
    Triangle far(10, 10, 0);
    EXPECT_FALSE(AddSourceTriangle(far.p, *buffer, p, model));
}

TEST(DecalProjector, ClippingEmitsAtMost31Vertices)
{
    // A 40-gon around the origin, cut by a plane through its middle.
    Vector3 polygon[40];
    for (int i = 0; i < 40; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / 40.0f;
        polygon[i] = Vector3(std::cos(a), std::sin(a), 0.0f);
    }
    Vector3 out[DECAL_MAX_CLIP_VERTICES];
    const DecalPlane keepAll{1, 0, 0, -5};
    EXPECT_EQ(ClipPolygonByPlane(keepAll, polygon, 31, out), 31u);
    const DecalPlane none{1, 0, 0, 5};
    EXPECT_EQ(ClipPolygonByPlane(none, polygon, 31, out), 0u);
    const DecalPlane half{1, 0, 0, 0.0f};
    const uint n = ClipPolygonByPlane(half, polygon, 31, out);
    EXPECT_GT(n, 3u);
    EXPECT_LE(n, 31u);
    for (uint i = 0; i < n; ++i)
        EXPECT_GE(out[i].x, -1e-5f);
}

TEST(DecalTexCoords, PackAsTruncatedTimes1024KeepingTheLow16Bits)
{
    struct Case {
        float c;
        short packed;
    } cases[] = {{0.5f, 512}, {-0.25f, -256}, {0.0009f, 0}, {31.999f, 32766}, {40.0f, -24576},
                 {64.0f, 0},  {-40.0f, 24576}, {1.0e12f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(PackDecalTexCoord(c.c), c.packed) << c.c;
    EXPECT_EQ(PackDecalTexCoord(std::nanf("")), 0);
    EXPECT_EQ(PackDecalNormal(1.0f), 254);
    EXPECT_EQ(PackDecalNormal(-1.0f), 0);
    EXPECT_EQ(PackDecalNormal(0.0f), 127);
    EXPECT_EQ(PackDecalNormal(5.0f), 255);
    EXPECT_EQ(PackDecalNormal(-5.0f), 0);
}

// ---------------------------------------------------------------------------
// Lists, lifetimes and pools

TEST_F(DecalTest, ANewStaticDecalCoversOlderOnesWithinHalfItsSize)
{
    for (float distance : {0.9f, 1.1f}) {
        List<Decal>* list = nullptr;
        StaticDecal* old = MakeStatic(Vector3(0, 0, 0));
        old->Link(world, &list, 64);
        MakeStatic(Vector3(10, 0, 0))->Link(world, &list, 64);
        MakeStatic(Vector3(20, 0, 0))->Link(world, &list, 64);
        StaticDecal* added = MakeStatic(Vector3(distance, 0, 0));
        added->Link(world, &list, 64);
        if (distance < 1.0f) {
            EXPECT_TRUE(old->IsMarked());
            EXPECT_EQ(old->GetList(), nullptr);
            EXPECT_EQ(list->Count(), 3u);
        } else {
            EXPECT_FALSE(old->IsMarked());
            EXPECT_EQ(list->Count(), 4u);
        }
        EXPECT_TRUE(IsSameDecal(list->GetLast(), added));
        // The list it names is this one: the same count, first and last.
        ASSERT_NE(added->GetList(), nullptr);
        EXPECT_EQ(added->GetList()->Count(), list->Count());
        EXPECT_TRUE(IsSameDecal(added->GetList()->GetFirst(), list->GetFirst()));
        EXPECT_TRUE(IsSameDecal(added->GetList()->GetLast(), added));
        world->DestroyDecalList(list);
        ProcessDecals(world, 0.0f);
        EXPECT_EQ(world->GetNumLiveDecals(), 0u);
    }
    // With only two listed, nothing is covered.
    List<Decal>* list = nullptr;
    StaticDecal* a = MakeStatic(Vector3(0, 0, 0));
    a->Link(world, &list, 64);
    MakeStatic(Vector3(10, 0, 0))->Link(world, &list, 64);
    MakeStatic(Vector3(0.5f, 0, 0))->Link(world, &list, 64);
    EXPECT_FALSE(a->IsMarked());
    world->DestroyDecalList(list);
}

TEST_F(DecalTest, AFullListDropsItsOldestDecal)
{
    List<Decal>* list = nullptr;
    StaticDecal* decals[5];
    for (int i = 0; i < 5; ++i) {
        decals[i] = MakeStatic(Vector3(10.0f * static_cast<float>(i), 0, 0));
        decals[i]->Link(world, &list, 4);
    }
    EXPECT_EQ(list->Count(), 4u);
    EXPECT_TRUE(decals[0]->IsMarked());
    EXPECT_TRUE(IsSameDecal(list->GetFirst(), decals[1]));
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(decals[i]->IsMarked());
    // Unfinalized decals are not displaced.
    EXPECT_EQ(world->GetNumLiveDecals(), 5u);
    ProcessDecals(world, 0.0f);
    EXPECT_EQ(world->GetNumLiveDecals(), 4u);
    EXPECT_EQ(manager->GetPoolCount(DECAL_STATIC), 1u);
    world->DestroyDecalList(list);
}

TEST_F(DecalTest, FadeFactorAndLifetimes)
{
    StaticDecal* d = MakeStatic(Vector3(0, 0, 0), 2.0f, 1.0f);
    d->SetParms(2.0f);
    EXPECT_FLOAT_EQ(d->GetFadeFactor(), 0.5f);
    d->SetParms(0.0f);
    EXPECT_FLOAT_EQ(d->GetFadeFactor(), 1.0f);
    d->SetLifeTime(-1.0f);
    d->SetParms(2.0f);
    EXPECT_FLOAT_EQ(d->GetFadeFactor(), 1.0f);
    manager->ReleaseDecal(d);
}

TEST_F(DecalTest, AgeingReleasesExpiredAndMarkedDecalsAndKeepsNegativeLifetimes)
{
    List<Decal>* list = nullptr;
    StaticDecal* expiring = MakeStatic(Vector3(0, 0, 0), 2.0f, 0.4f);
    StaticDecal* forever = MakeStatic(Vector3(10, 0, 0), 2.0f, -1.0f);
    StaticDecal* longer = MakeStatic(Vector3(20, 0, 0), 2.0f, 5.0f);
    StaticDecal* marked = MakeStatic(Vector3(30, 0, 0), 2.0f, -1.0f);
    for (StaticDecal* d : {expiring, forever, longer, marked})
        d->Link(world, &list, 64);
    ASSERT_EQ(world->GetNumLiveDecals(), 4u);
    marked->MarkForRemove();
    ProcessDecals(world, 0.5f);
    EXPECT_FALSE(world->IsLiveDecal(expiring));
    EXPECT_FALSE(world->IsLiveDecal(marked));
    EXPECT_TRUE(world->IsLiveDecal(forever));
    EXPECT_TRUE(world->IsLiveDecal(longer));
    EXPECT_FLOAT_EQ(longer->GetOwnLifeTime(), 4.5f);
    EXPECT_FLOAT_EQ(forever->GetOwnLifeTime(), -1.0f);
    EXPECT_EQ(list->Count(), 2u);
    EXPECT_EQ(manager->GetPoolCount(DECAL_STATIC), 2u);
    // A decal with the lifetime bit and a spent lifetime is not alive: it
    // goes to the permanent set.
    StaticDecal* permanent = MakeStatic(Vector3(40, 0, 0), 2.0f, 0.0f, DECALF_LIFETIME);
    permanent->Link(world, &list, 64);
    EXPECT_TRUE(world->IsPermanentDecal(permanent));
    world->DestroyDecalList(list);
    RemoveDecals(world);
    EXPECT_EQ(world->GetNumLiveDecals(), 0u);
    EXPECT_EQ(world->GetNumPermanentDecals(), 0u);
    // The permanent decal reused one of the two pooled ones.
    EXPECT_EQ(manager->GetPoolCount(DECAL_STATIC), 4u);
}

TEST_F(DecalTest, PoolsKeep32AndReuseBigEnoughDecals)
{
    // A pooled decal is reused when what it held last fits the request.
    StaticDecal* big = MakeStatic(Vector3(0, 0, 0));
    const uint held = big->GetVertices().Count();
    Decal* small = manager->AllocDecal(1, DECAL_STATIC, variant, nullptr, 1);
    manager->ReleaseDecal(small);
    manager->ReleaseDecal(big);
    ASSERT_TRUE(IsSameDecal(manager->GetPoolHead(DECAL_STATIC), small));
    const uint pooled = manager->GetPoolCount(DECAL_STATIC);
    Decal* again = manager->AllocDecal(held, DECAL_STATIC, variant, nullptr, 3);
    EXPECT_EQ(manager->GetPoolCount(DECAL_STATIC), pooled - 1);
    EXPECT_TRUE(IsSameDecal(again, big));
    EXPECT_TRUE(IsSameDecal(manager->GetPoolHead(DECAL_STATIC), small)); // the small one waits on
    EXPECT_EQ(static_cast<StaticDecal*>(again)->GetVertices().Count(), 0u);
    EXPECT_TRUE(material_identity::SameCounted(again->GetMaterial(), variant));
    EXPECT_FLOAT_EQ(again->GetOwnLifeTime(), 60.0f);
    manager->ReleaseDecal(again);

    std::vector<Decal*> made;
    for (int i = 0; i < 33; ++i)
        made.push_back(manager->AllocDecal(3, DECAL_STATIC, variant, nullptr, 3));
    EXPECT_EQ(variant->GetLoadCount(), 33);
    for (Decal* d : made)
        manager->ReleaseDecal(d); // the 33rd is deleted
    EXPECT_EQ(manager->GetPoolCount(DECAL_STATIC), 32u);
    EXPECT_EQ(variant->GetLoadCount(), 0);
    EXPECT_EQ(manager->AllocDecal(0, static_cast<DecalType>(7), variant, nullptr, 0), nullptr);

    // Children go back with their parent.
    Decal* parent = manager->AllocDecal(0, DECAL_DYNAMIC, variant, nullptr, 0);
    Decal* child = manager->AllocDecal(0, DECAL_DYNAMIC, variant, nullptr, 0);
    parent->AddChild(child);
    EXPECT_TRUE(IsSameDecal(child->GetParent(), parent));
    child->MarkForRemove();
    EXPECT_TRUE(parent->IsMarked());
    EXPECT_FALSE(child->IsMarked());
    manager->ReleaseDecal(parent);
    EXPECT_EQ(manager->GetPoolCount(DECAL_DYNAMIC), 2u);
}

// ---------------------------------------------------------------------------
// Drawing on the headless device

TEST_F(DecalRenderTest, StaticDecalsUploadOnceAndDrawFromTheStaticCaches)
{
    StaticDecal* d = MakeStatic(Vector3(0, 0, 0), 2.0f);
    d->Link(world, &list, 64);
    Frame();
    ASSERT_EQ(pipeline->GetNumMeshes(), 1u);
    MeshItem* mesh = pipeline->GetMesh(0);
    EXPECT_EQ(mesh->vertexStride, 28);
    EXPECT_EQ(mesh->meshFlags & 0x20u, 0x20u);
    EXPECT_TRUE(IsSameDecal(static_cast<const Decal*>(mesh->userData), d));
    EXPECT_EQ(mesh->primitiveCount, 1);
    EXPECT_EQ(mesh->vertexCount, 3);
    ASSERT_NE(render_fixture::BufferIdOf(pipeline->GetDecalIndexBuffer()), 0u);
    EXPECT_EQ(render_fixture::BufferIdOf(mesh->indexBuffer),
              render_fixture::BufferIdOf(pipeline->GetDecalIndexBuffer()));
    EXPECT_EQ(render_fixture::BufferIdOf(mesh->vertexBuffer),
              render_fixture::BufferIdOf(pipeline->GetStaticCache()->GetVertexBuffer()));
    EXPECT_EQ(mesh->startIndex, d->GetIndexOffset());
    EXPECT_EQ(mesh->baseVertex, static_cast<int>(d->GetCacheEntry().offset / 28));
    EXPECT_EQ(Filed(), 1u);
    EXPECT_EQ(pipeline->GetDecalStats().decals, 1u);
    EXPECT_EQ(pipeline->GetDecalStats().indexBytes, 6u);
    EXPECT_EQ(pipeline->GetDecalStats().vertexBytes, 84u);

    // The vertex bytes: position, the packed frame with w 0, u and v.
    auto* vb = static_cast<VertexBuffer*>(mesh->vertexBuffer);
    const auto* bytes = static_cast<const uchar*>(vb->Lock(d->GetCacheEntry().offset, 28 * 3, BUFFERLOCK_READONLY));
    ASSERT_NE(bytes, nullptr);
    for (uint i = 0; i < 3; ++i) {
        const uchar* v = bytes + 28 * i;
        float pos[3];
        std::memcpy(pos, v, 12);
        const DecalVertex& src = d->GetVertices()[i];
        EXPECT_FLOAT_EQ(pos[0], src.position.x);
        // The single frame of the decal on every vertex, w 0.
        EXPECT_EQ(v[12], 127);
        EXPECT_EQ(v[13], 127);
        EXPECT_EQ(v[14], PackDecalNormal(d->GetNormal().z));
        EXPECT_EQ(v[16], PackDecalNormal(d->GetTangent().x));
        EXPECT_EQ(v[20], PackDecalNormal(d->GetBinormal().x));
        EXPECT_EQ(v[15], 0);
        EXPECT_EQ(v[19], 0);
        EXPECT_EQ(v[23], 0);
        short uv[2];
        std::memcpy(uv, v + 24, 4);
        EXPECT_EQ(uv[0], PackDecalTexCoord(src.u));
        EXPECT_EQ(uv[1], PackDecalTexCoord(src.v));
    }
    vb->Unlock();
    // The centre of the projector maps to (0.5, 0.5): 512.
    EXPECT_EQ(PackDecalTexCoord(0.5f), 512);

    // Next frame: nothing is written again.
    Frame();
    EXPECT_EQ(pipeline->GetNumMeshes(), 1u);
    EXPECT_EQ(pipeline->GetDecalStats().indexBytes, 0u);
    EXPECT_EQ(pipeline->GetDecalStats().vertexBytes, 0u);

    // Once the index buffer moves to a new generation the indices go again.
    IndexBuffer* ib = pipeline->GetDecalIndexBuffer();
    ib->Reset();
    uint id = 0;
    ASSERT_NE(ib->BeginAlloc(4, &id), nullptr);
    ib->EndAlloc();
    Frame();
    EXPECT_EQ(pipeline->GetDecalStats().indexBytes, 6u);
    EXPECT_EQ(pipeline->GetDecalStats().vertexBytes, 0u);
    EXPECT_EQ(d->GetIndexStamp(), static_cast<int>(id));
}

TEST_F(DecalRenderTest, DistanceAndViewPlanesCull)
{
    StaticDecal* d = MakeStatic(Vector3(0, 0, 0), 2.0f);
    d->Link(world, &list, 64);
    const float r = d->GetRadius();
    ASSERT_GT(r, 0.0f);

    pipeline->SetDecalDistance(10);
    SetEye(Vector3(0, 0, 10.0f + r + 0.5f));
    Frame();
    EXPECT_EQ(pipeline->GetNumMeshes(), 0u);
    SetEye(Vector3(0, 0, 9.0f));
    Frame();
    EXPECT_EQ(pipeline->GetNumMeshes(), 1u);

    // The material's own maximum distance.
    variant->SetMaxDistance(5);
    SetEye(Vector3(0, 0, 7.0f + r));
    Frame();
    EXPECT_EQ(pipeline->GetNumMeshes(), 0u);
    SetEye(Vector3(0, 0, 5.0f));
    Frame();
    EXPECT_EQ(pipeline->GetNumMeshes(), 1u);
    SetEye(Vector3(0, 0, 0)); // inside the sphere
    Frame();
    EXPECT_EQ(pipeline->GetNumMeshes(), 1u);

    // A view plane with the decal's sphere wholly behind it.
    ViewFrustum view;
    view.planes[0] = Vector4(1, 0, 0, r + 0.5f);
    view.numPlanes = 1;
    Frame(view);
    EXPECT_EQ(pipeline->GetNumMeshes(), 0u);
    view.planes[0] = Vector4(1, 0, 0, r - 0.5f);
    Frame(view);
    EXPECT_EQ(pipeline->GetNumMeshes(), 1u);

    // Marked decals are never drawn.
    d->MarkForRemove();
    Frame();
    EXPECT_EQ(pipeline->GetNumMeshes(), 0u);
}

TEST_F(DecalRenderTest, DynamicDecalsNameModelVerticesAndAreLeftToTheirModel)
{
    DecalBase projector;
    BuildDecalProjector(Vector3(0, 0, 1), 0, projector, Vector3(0, 0, 0), 2.0f, 1.0f);
    projector.material = variant;
    projector.lifetime = 5.0f;
    BuildProjectorPlanes(projector);
    auto buffer = std::make_unique<DecalBuildBuffer>();
    EXPECT_EQ(BuildDynamicDecal(*buffer, projector), nullptr); // nothing collected
    const Vector3 triangle[3] = {Vector3(-0.5f, -0.5f, 0), Vector3(3, -0.5f, 0), Vector3(-0.5f, 0.5f, 0)};
    const ushort model[3] = {11, 12, 13};
    ASSERT_TRUE(AddSourceTriangle(triangle, *buffer, projector, model));
    DynamicDecal* d = BuildDynamicDecal(*buffer, projector);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->GetEntries().Count(), 3u); // the whole triangle, unclipped
    EXPECT_EQ(d->GetEntries()[1].vertex, 12u);
    EXPECT_FLOAT_EQ(d->GetEntries()[1].u, projector.GetU(triangle[1]));
    EXPECT_FLOAT_EQ(d->GetOwnLifeTime(), 5.0f);
    EXPECT_TRUE(d->IsFinalized());
    d->Link(world, &list, 8);
    Frame();
    EXPECT_EQ(pipeline->GetNumMeshes(), 1u); // asked for and counted
    EXPECT_EQ(pipeline->GetDecalStats().decals, 1u);
    EXPECT_EQ(Filed(), 0u); // but drawn by the model
    EXPECT_EQ(pipeline->GetDecalStats().vertexBytes, 0u);
}

TEST_F(DecalRenderTest, LitMaterialsJoinTheLightSetsOfRegisteredLights)
{
    StaticDecal* d = MakeStatic(Vector3(0, 0, 0), 2.0f);
    d->Link(world, &list, 64);
    DynamicLight lamp, stranger;
    for (DynamicLight* light : {&lamp, &stranger}) {
        light->type = LT_POINT;
        light->position = Vector3(0, 0, 5);
        light->range = 100.0f;
    }
    SArray<const ILight*, BaseWorld::MAX_OBJECT_LIGHTS> lights;
    lights.Add(&lamp);
    lights.Add(&stranger);
    for (bool lit : {false, true}) {
        DecalMaterialInfo info = DecalMaterials::Read(variant);
        info.dynamicLights = lit;
        StandInDecalMaterials::Set(variant, info);
        pipeline->BeginFrame(world, RENDER_NORMAL, 0, ViewFrustum());
        pipeline->SetTargetExtents(1280.0f, 720.0f); // big enough on screen to be lit
        const uint slot = pipeline->InsertLight(&lamp);
        ASSERT_NE(slot, Pipeline::NO_SLOT);
        world->RenderDecals(pipeline.get(), list, Matrix43(true), &lights);
        ASSERT_EQ(pipeline->GetNumMeshes(), 1u);
        EXPECT_EQ(pipeline->GetLightSet(SORT_DECAL, slot).entries.Count(), lit ? 1u : 0u);
        EXPECT_EQ(Filed(), 1u);
    }
}
