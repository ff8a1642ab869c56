// The material system stand-in that debug drawing uses.
#include <gtest/gtest.h>

#include "standins/qlr_materialstandin.h"

using namespace qlr;

namespace {

TEST(MaterialStandIn, PublishedWhileItLives)
{
    StandInMaterialSystem* system = CreateStandInMaterialSystem(true);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(g_pMaterialSystem, system);
    EXPECT_TRUE(system->GetCreationFlag());
    EXPECT_EQ(system->GetTypeID(), uint(MODULE_MATERIALSYSTEM));
    // A class of a name already registered is refused and deleted.
    EXPECT_TRUE(system->AddMaterialClass(new StandInMaterialClass("one", nullptr)));
    EXPECT_FALSE(system->AddMaterialClass(new StandInMaterialClass("one", nullptr)));
    EXPECT_STREQ(system->FindMaterialClass("one")->GetName(), "one");
    system->Release();
    EXPECT_EQ(g_pMaterialSystem, nullptr);
    StandInMaterialSystem* plain = CreateStandInMaterialSystem(false);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->GetCreationFlag());
    plain->Release();
}

} // namespace
