// The partitioned world's frame ages its decals, and its clean-up hands
// every decal back to the decal manager.
#include <gtest/gtest.h>

#include <memory>

#include "bsp_fixture.h"
#include "materials/qlr_material.h"
#include "world/qlr_decal.h"

using namespace qlr;

namespace {

struct WorldDecalTest : qlr_test::BSPWorldTest {
    DecalManager manager;
    Material* material = new Material(nullptr, "decal");

    ~WorldDecalTest() override { material->Release(); }

    StaticDecal* Make(const Vector3& centre, float lifetime)
    {
        DecalBase projector;
        BuildDecalProjector(Vector3(0, 0, 1), 0, projector, centre, 2.0f, 1.0f);
        projector.material = material;
        projector.lifetime = lifetime;
        BuildProjectorPlanes(projector);
        const Vector3 triangle[3] = {centre + Vector3(-0.2f, -0.2f, 0), centre + Vector3(0.2f, -0.2f, 0),
                                     centre + Vector3(0, 0.2f, 0)};
        auto buffer = std::make_unique<DecalBuildBuffer>();
        AddClippedTriangle(*buffer, projector, triangle);
        return BuildStaticDecal(*buffer, projector);
    }
};

} // namespace

TEST_F(WorldDecalTest, PlayAgesDecalsAndCleanupReleasesThem)
{
    Build8();
    List<Decal>* list = nullptr;
    StaticDecal* brief = Make(Vector3(10, 10, 10), 0.15f);
    StaticDecal* lasting = Make(Vector3(50, 10, 10), 100.0f);
    brief->Link(world, &list, 64);
    lasting->Link(world, &list, 64);
    ASSERT_EQ(world->GetNumLiveDecals(), 2u);

    ASSERT_TRUE(world->Play(0.1, 1.0));
    EXPECT_TRUE(world->IsLiveDecal(brief));
    ASSERT_TRUE(world->Play(0.5, 2.0)); // the step is clamped to 0.1
    EXPECT_FALSE(world->IsLiveDecal(brief));
    EXPECT_TRUE(world->IsLiveDecal(lasting));
    EXPECT_FLOAT_EQ(lasting->GetOwnLifeTime(), 99.8f);
    EXPECT_EQ(list->Count(), 1u);
    EXPECT_EQ(material->GetLoadCount(), 1);

    world->Cleanup();
    EXPECT_EQ(world->GetNumLiveDecals(), 0u);
    EXPECT_EQ(manager.GetPoolCount(DECAL_STATIC), 2u);
    EXPECT_EQ(list->Count(), 0u);
    EXPECT_EQ(material->GetLoadCount(), 0);
    world->DestroyDecalList(list);
}
