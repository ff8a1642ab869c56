// What the partitioned world's leaves carry besides entities: occluders and
// their merging, static lights, dynamic-light marks, environment maps and
// wind marks.
#include <cmath>

#include "bsp_fixture.h"
#include "support/flat_terrain.h"
#include "terrain/qlr_terrainblock.h"
#include "support/identity.h"

namespace qlr_test {
namespace {

class LitObject : public VObject {
public:
    LitObject() { SetBoundingBox(AAB(-4, -4, -4, 4, 4, 4), 4.0f); }
    VObjectInstance* AllocInstance(VObjectOwner* owner, CStr) override;
};

class LitInstance : public VObjectInstance {
public:
    LitInstance(VObject* object, VObjectOwner* owner) : VObjectInstance(object, owner) { m_iFlags = VIF_ACCEPTSLIGHT; }
};

VObjectInstance* LitObject::AllocInstance(VObjectOwner* owner, CStr) { return new LitInstance(this, owner); }

// A terrain of 64 x 32 quads of 4 units from the origin, flat at height
// 60: two blocks, (0, 0) to (128, 128) and (128, 0) to (256, 128).
TerrainPtr FlatTerrain()
{
    return TerrainPtr(MakeFlatTerrain(nullptr, Vector3(0, 0, 60), 64, 32, 4.0f));
}

class LeavesTest : public BSPWorldTest {
protected:
    void SetUp() override
    {
        BSPWorldTest::SetUp();
        Build8();
    }
    // The occluders listed in the leaf that holds the point.
    std::vector<WorldOccluder*> OccludersAt(const Vector3& p) const
    {
        std::vector<WorldOccluder*> out;
        const MLeaf* leaf = world->GetModel().FindPointLeaf(nullptr, p);
        for (uint i = 0; i < leaf->objects.Count(); ++i)
            if (leaf->objects[i].kind == LOBJ_OCCLUDER)
                out.push_back(static_cast<WorldOccluder*>(leaf->objects[i].object));
        return out;
    }
    bool AnyLeafHolds(const void* object) const
    {
        for (uint i = 0; i < world->GetModel().GetNumLeafs(); ++i)
            if (world->GetModel().GetLeaf(i)->FindObject(object) >= 0)
                return true;
        return false;
    }
    static Matrix43 At(float x, float y, float z, float yawDegrees = 0.0f)
    {
        const float a = yawDegrees * 3.14159265f / 180.0f;
        Matrix43 m(true);
        m.m[0] = Vector3(std::cos(a), std::sin(a), 0);
        m.m[1] = Vector3(-std::sin(a), std::cos(a), 0);
        m.m[3] = Vector3(x, y, z);
        return m;
    }
    BoxEntity* LitBox(const char* name, const AAB& box)
    {
        BoxEntity* e = NewBox(name, TFL_VISIBLE | TFL_STATIC);
        e->SetObject(&lit, name);
        e->SetOrigin((box.min + box.max) * 0.5f);
        e->Place(box);
        return e;
    }

    LitObject lit;
};

TEST_F(LeavesTest, OccludersTouchingAlongXMerge)
{
    const AAB box(0, 0, 0, 32, 16, 16);
    WorldOccluder* a = world->AddOccluder(At(40, 40, 40), box);
    WorldOccluder* b = world->AddOccluder(At(72, 40, 40), box);
    EXPECT_TRUE(IsSameNode(a->startNode, world->GetRootNode()));
    // In the leaf both reach, the second joined the first.
    const std::vector<WorldOccluder*> shared = OccludersAt(Vector3(70, 45, 45));
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_TRUE(identity::IsSameByMember(shared[0], a, &WorldOccluder::reserved));
    EXPECT_TRUE(identity::IsSameByMember(a->next, b, &WorldOccluder::reserved));
    EXPECT_EQ(a->box.max.x, 64.0f);
    EXPECT_EQ(a->initialBox.max.x, 32.0f);
    // Where only the second reaches it stands alone.
    EXPECT_EQ(OccludersAt(Vector3(100, 45, 45)).size(), 1u);

    world->RemoveOccluder(b);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(a->box.max.x, 64.0f); // the merged box stays
    EXPECT_FALSE(AnyLeafHolds(b));
    world->RemoveOccluder(a);
    EXPECT_FALSE(AnyLeafHolds(a));
}

TEST_F(LeavesTest, RotatedOrDistantOccludersStayApart)
{
    const AAB box(0, 0, 0, 32, 16, 16);
    struct Case {
        const char* what;
        Matrix43 second;
    };
    const Case cases[] = {{"rotated 45 degrees", At(72, 40, 40, 45.0f)}, {"1.5 units apart", At(73.5f, 40, 40)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorldOccluder* a = world->AddOccluder(At(40, 40, 40), box);
        WorldOccluder* b = world->AddOccluder(c.second, box);
        EXPECT_EQ(OccludersAt(Vector3(70, 45, 45)).size(), 2u);
        EXPECT_EQ(a->next, nullptr);
        EXPECT_EQ(a->box.max.x, 32.0f);
        world->RemoveOccluder(b);
        world->RemoveOccluder(a);
        EXPECT_TRUE(OccludersAt(Vector3(70, 45, 45)).empty());
    }
}

TEST_F(LeavesTest, StaticLightsInLeavesAndTheirInteractions)
{
    StaticLight worldLight;
    worldLight.flags = LFL_WORLDLIGHT;
    worldLight.range = 1000.0f;
    world->Link(&worldLight);
    EXPECT_FALSE(AnyLeafHolds(&worldLight));
    // Wherever it was put, unlinking clears it from every leaf.
    world->GetModel().GetLeaf(3)->InsertObject(&worldLight, LOBJ_SLIGHT);
    world->Unlink(&worldLight);
    EXPECT_FALSE(AnyLeafHolds(&worldLight));

    BoxEntity* near = LitBox("near", AAB(40, 40, 40, 50, 50, 50));
    BoxEntity* far = LitBox("far", AAB(200, 200, 200, 210, 210, 210));
    auto terrain = FlatTerrain();
    TerrainBlock& block = *terrain->GetBlock(0u, 0u);
    MLeaf* blockLeaf = world->GetModel().FindPointLeaf(nullptr, Vector3(60, 60, 60));
    blockLeaf->InsertObject(&block, LOBJ_TERRAIN);

    StaticLight light;
    light.type = LT_POINT;
    light.position = Vector3(60, 60, 60);
    light.range = 20.0f;
    world->Link(&light);
    EXPECT_TRUE(IsSameNode(static_cast<const MLeaf*>(light.link[0]),
                           world->GetModel().FindPointLeaf(nullptr, light.position)));
    EXPECT_TRUE(blockLeaf->FindObject(&light) >= 0);
    ASSERT_EQ(block.GetSLightsCount(), 1u);
    EXPECT_TRUE(near->GetInstance()->InteractionsAreDirty());

    world->FindLightInteractions(near);
    world->FindLightInteractions(far);
    ASSERT_NE(near->GetInstance()->GetInteractions(), nullptr);
    EXPECT_TRUE(
        identity::IsSameByMember(static_cast<const StaticLight*>(near->GetInstance()->GetInteractions()->light),
                                 &light, &LightParams::cameraMask));
    EXPECT_EQ(far->GetInstance()->GetInteractions(), nullptr);

    world->Unlink(&light);
    EXPECT_FALSE(AnyLeafHolds(&light));
    EXPECT_EQ(block.GetSLightsCount(), 0u);
    light.RemoveInteractions();
    blockLeaf->RemoveObject(&block);
    near->SetObject(nullptr, nullptr);
    far->SetObject(nullptr, nullptr);
}

TEST_F(LeavesTest, SpotLightPointingAwayFromASplitMarksOnlyItsSide)
{
    // The root splits x at 128; the light sits just behind it and points
    // away (down x).
    auto terrain = FlatTerrain();
    TerrainBlock& behind = *terrain->GetBlock(0u, 0u);
    TerrainBlock& ahead = *terrain->GetBlock(1u, 0u);
    world->GetModel().FindPointLeaf(nullptr, Vector3(100, 128, 128))->InsertObject(&behind, LOBJ_TERRAIN);
    world->GetModel().FindPointLeaf(nullptr, Vector3(140, 128, 128))->InsertObject(&ahead, LOBJ_TERRAIN);
    DynamicLight light;
    light.type = LT_SPOT;
    light.position = Vector3(120, 128, 128);
    light.direction = Vector3(-1, 0, 0);
    light.cone = 0.5f;
    light.range = 50.0f;
    EXPECT_TRUE(world->GetModel().MarkDLight(&light, 0x4, 7, 1));
    EXPECT_EQ(behind.GetDLights(7), 0x4u);
    EXPECT_EQ(ahead.GetDLights(7), 0u);
    EXPECT_NE(light.link[1], nullptr);

    // A point light reaches both sides; a block is marked once per stamp.
    light.type = LT_POINT;
    EXPECT_TRUE(world->GetModel().MarkDLight(&light, 0x2, 7, 2));
    EXPECT_EQ(ahead.GetDLights(7), 0x2u);
    EXPECT_EQ(behind.GetDLights(7), 0x6u);
    world->GetModel().MarkDLight(&light, 0x1, 7, 2);
    EXPECT_EQ(behind.GetDLights(7), 0x6u);
}

TEST_F(LeavesTest, DynamicLightsMarkEntitiesAndFlashThem)
{
    BoxEntity* owner = NewBox("owner", 0);
    BoxEntity* target = LitBox("target", AAB(40, 40, 40, 50, 50, 50));
    target->SetEventMask(EV_FLASHLIGHT);
    BoxEntity* dark = NewBox("dark", TFL_VISIBLE | TFL_STATIC); // no instance
    dark->Place(AAB(40, 40, 40, 50, 50, 50));

    void* handle = world->CreateDLight(LT_POINT, owner, LFL_FLASHLIGHT, 40.0f, FColor{1, 1, 1, 1});
    DynamicLight* light = world->GetDLight(reinterpret_cast<std::uintptr_t>(handle));
    ASSERT_NE(light, nullptr);
    owner->SetOrigin(Vector3(50, 50, 50));
    Pipeline pipeline(nullptr, PipelineDescription());
    pipeline.BeginFrame(nullptr, RENDER_NORMAL, 0, ViewFrustum());
    world->GatherDLights(&pipeline);
    ASSERT_EQ(pipeline.GetNumDLights(), 1u);
    EXPECT_TRUE(identity::IsSameByMember(pipeline.GetDLight(0), light, &LightParams::cameraMask));
    EXPECT_EQ(light->position, Vector3(50, 50, 50));
    EXPECT_EQ(target->GetInstance()->GetDLights(world->GetFrameCount()), 1u);
    EXPECT_EQ(log.Count("target:flashlight"), 1);
    EXPECT_EQ(identity::SerialOf(target->flashOther), identity::SerialOf(owner));

    // Out of the camera's mask, nothing is gathered.
    light->cameraMask = 0;
    Pipeline other(nullptr, PipelineDescription());
    other.BeginFrame(nullptr, RENDER_NORMAL, 0, ViewFrustum());
    world->GatherDLights(&other);
    EXPECT_EQ(other.GetNumDLights(), 0u);
    world->DestroyLight(handle);
    target->SetObject(nullptr, nullptr);
}

TEST_F(LeavesTest, EnvironmentMapsAnswerTheNearestFirstRegistered)
{
    EXPECT_EQ(world->FindEnvMapIndex(nullptr, Vector3(0, 0, 0)), 0xFFFFFFFFu);
    EXPECT_EQ(world->InsertEnvMap(Vector3(110, 100, 100), nullptr), 0u);
    EXPECT_EQ(world->InsertEnvMap(Vector3(90, 100, 100), nullptr), 1u);
    EXPECT_EQ(world->InsertEnvMap(Vector3(200, 200, 200), nullptr), 2u);
    EXPECT_EQ(world->FindEnvMapIndex(nullptr, Vector3(100, 100, 100)), 0u); // 10 and 10: the first
    EXPECT_EQ(world->FindEnvMapIndex(nullptr, Vector3(190, 200, 200)), 2u);
    EXPECT_TRUE(
        IsSameNode(world->GetEnvMap(1)->leaf, world->GetModel().FindPointLeaf(nullptr, Vector3(90, 100, 100))));
    EXPECT_EQ(world->GetEnvMap(1)->version, 0u);
}

TEST_F(LeavesTest, WindMarksCollectWithinOneCount)
{
    WindEmitterDesc desc;
    desc.position = Vector3(48, 48, 48);
    desc.radius = 8.0f;
    const MLeaf* leaf = world->GetModel().FindPointLeaf(nullptr, desc.position);
    const MLeaf* outside = world->GetModel().FindPointLeaf(nullptr, Vector3(200, 200, 200));
    const uint count = world->GetNextWindCount();
    world->MarkWindEmitter(0, desc);
    world->MarkWindEmitter(3, desc);
    EXPECT_EQ(leaf->windMask, 0x9u);
    EXPECT_EQ(leaf->windStamp, count);
    EXPECT_EQ(outside->windMask, 0u);
    world->GetNextWindCount();
    world->MarkWindEmitter(0, desc);
    EXPECT_EQ(leaf->windMask, 0x1u);
}

} // namespace
} // namespace qlr_test
