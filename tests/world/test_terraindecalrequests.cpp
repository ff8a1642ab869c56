// The world's decal requests on a terrain entity reach the terrain itself:
// its triangles under the decal, the decal in the list of the block under
// its position, and the list released with the terrain.
#include <gtest/gtest.h>

#include "decal_fixture.h"
#include "support/flat_terrain.h"
#include "support/identity.h"
#include "terrain/qlr_terrainblock.h"

using namespace qlr;
using namespace decal_fixture;

TEST_F(DecalTest, ADecalOnATerrainJoinsTheListOfTheBlockUnderIt)
{
    // 64 x 64 unit quads at the origin, flat at height 0.
    qlr_test::TerrainPtr terrain(qlr_test::MakeFlatTerrain(world, Vector3(0, 0, 0), 64, 64, 1.0f));
    ASSERT_NE(terrain, nullptr);
    Entity* ground = NewHook();
    terrain->SetEntity(ground);
    ASSERT_NE(identity::SerialOf(terrain.get()), 0u);
    ASSERT_EQ(identity::SerialOf(ground->GetVObject()), identity::SerialOf(terrain.get()));

    // Across blocks (0, 0) and (1, 0), placed in block (0, 0).
    Decal* decal = world->CreateDecal(ground, Vector3(31, 10, 0), Vector3(0, 0, -1), 8.0f, 0.0f, 4.0f, variant,
                                      10.0f, 0);
    ASSERT_NE(decal, nullptr);
    EXPECT_TRUE(world->IsLiveDecal(decal));
    auto* list = static_cast<List<Decal>*>(terrain->GetBlock(0u, 0u)->GetDecals());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(IsSameDecal(list->GetFirst(), decal));
    EXPECT_EQ(terrain->GetBlock(1u, 0u)->GetDecals(), nullptr);

    // Landmark strips lie on the decal terrain's cells only: a terrain of
    // the same type id takes none.
    EXPECT_EQ(world->CreateLandMarkDecal(ground, Vector3(10, 10, 0), Vector3(0, 0, 1), 2.0f, 10.0f, variant, nullptr,
                                         1.0f),
              nullptr);

    // Nothing under a decal high above the ground.
    EXPECT_EQ(world->CreateDecal(ground, Vector3(10, 10, 500), Vector3(0, 0, -1), 8.0f, 0.0f, 4.0f, variant, 10.0f, 0),
              nullptr);
}
