// Items: set-up from the Item and MountPoint rows, the row's queries and
// the fixed-id predicates, the holder and its side, and the noise the AI
// hears where the item's shots strike.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ZeveDed/Entities/Items/Item.h"
#include "item_bench.h"
#include "AILib/AIAttribute.h"
#include "support/identity.h"

using namespace item_test;

namespace {

TEST_F(ItemTest, SetUpFromTheItemAndMountPointRows)
{
    struct Case {
        const char* name;
        int item;
        int mount; // 0: no mount given
        int wantItem; // -2: no row
        int wantMount; // -2: no row
    };
    const Case cases[] = {
        {"a real item on a real mount", 901, 70, 901, 70},
        {"-1 is no item row, not the dummy row", -1, 70, -2, 70},
        {"an unknown item is the dummy row", 4242, 70, -1, 70},
        {"an unknown mount is the dummy mount row", 902, 4242, 902, -1},
        {"no mount", 902, 0, 902, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Item* item = MakeItem();
        ASSERT_NE(item, nullptr) << LogText();
        item->SetFlags(0x2);
        item->SetMount(nullptr, c.mount ? store->GetMountPointList()->Get(c.mount) : nullptr);
        item->SetItem(c.item, true);
        EXPECT_FALSE(item->IsFlagSet(0x2));
        EXPECT_EQ(item->GetItemTemplate() ? item->GetItemTemplate()->ID : -2, c.wantItem);
        EXPECT_EQ(item->GetMountPoint() ? item->GetMountPoint()->ID : -2, c.wantMount);
    }
}

TEST_F(ItemTest, TheRowsQueriesAnswerForARowTheDummyRowAndNoRow)
{
    struct Case {
        const char* name;
        int item; // -1: no row
        int id;
        int index;
        bool flag, flag2, data, kind1, kind2, sort5917, sort5918;
        const char* title;
        int projectileType;
        int camera, exterior; // -2: none
    };
    const Case cases[] = {
        {"row 901", 901, 901, 3, true, false, true, true, false, true, false, "Gun", 1, 5, 6},
        {"row 902", 902, 902, 0, false, true, false, false, true, false, true, "row", 3, -1, -1},
        {"row 905, whose Data link is the dummy row", 905, 905, 0, false, false, false, false, false, false, false,
         "row", -1, -1, -1},
        {"no row", -1, 0, -1, false, false, false, false, false, false, false, nullptr, -1, -2, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Item* item = MakeItem();
        ASSERT_NE(item, nullptr) << LogText();
        item->SetItem(c.item, true);
        EXPECT_EQ(item->GetTemplateId(), c.id);
        EXPECT_EQ(item->GetTemplateIndex(), c.index);
        EXPECT_EQ(item->GetTemplateFlag(), c.flag);
        EXPECT_EQ(item->GetTemplateFlag2(), c.flag2);
        EXPECT_EQ(item->GetItemData() != nullptr, c.data);
        EXPECT_EQ(item->IsTemplateKind1(), c.kind1);
        EXPECT_EQ(item->IsTemplateKind2(), c.kind2);
        EXPECT_EQ(item->IsSort5917(), c.sort5917);
        EXPECT_EQ(item->IsSort5918(), c.sort5918);
        EXPECT_STREQ(item->GetTemplateName(), c.title);
        EXPECT_EQ(item->GetProjectileType(), c.projectileType);
        const CCameraTemplate* camera = item->GetCameraTemplate(false);
        const CCameraTemplate* exterior = item->GetCameraTemplate(true);
        EXPECT_EQ(camera ? camera->ID : -2, c.camera);
        EXPECT_EQ(exterior ? exterior->ID : -2, c.exterior);
    }
}

TEST_F(ItemTest, TheFixedIdPredicates)
{
    struct Case {
        int item;
        bool is7028, groupA, groupB, cargo;
    };
    const Case cases[] = {
        {7028, true, false, false, true},
        {3520, false, false, true, true},
        {13198, false, true, false, false},
        {901, false, false, false, false},
        {-1, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        game::Item* item = MakeItem();
        ASSERT_NE(item, nullptr) << LogText();
        item->SetItem(c.item, true);
        EXPECT_EQ(item->IsTemplate7028(), c.is7028);
        EXPECT_EQ(item->IsTemplateGroupA(), c.groupA);
        EXPECT_EQ(item->IsTemplateGroupB(), c.groupB);
        EXPECT_EQ(item->IsTemplateCargoKind(), c.cargo);
        EXPECT_EQ(item->IsTemplate(c.item), c.item != -1);
    }
}

TEST_F(ItemTest, TheHolderGivesItsSideAndIsLetGoOfWhenItGoes)
{
    game::Item* item = MakeItem();
    ASSERT_NE(item, nullptr) << LogText();
    auto holder = std::make_unique<FakeHolder>();
    holder->owner = game.players[1].get();
    item->SetOwner(holder.get());
    EXPECT_EQ(identity::SerialOf(item->GetOwnerEntity()), identity::SerialOf(holder.get()));
    EXPECT_EQ(identity::SerialOf(item->GetOwnerPlayer()), identity::SerialOf(game.players[1].get()));
    EXPECT_EQ(identity::SerialOf(dynamic_cast<const FakeHolder*>(item->GetItemHolder())),
              identity::SerialOf(holder.get()));
    holder.reset();
    EXPECT_EQ(item->GetOwnerEntity(), nullptr);
    EXPECT_EQ(item->GetItemHolder(), nullptr);
}

TEST_F(ItemTest, ThePlayerComesFromItsScriptObjectAndGoesBackToIt)
{
    int side = 0;
    game.players[2]->object = reinterpret_cast<qlr::Instance*>(&side);
    game::Item* item = MakeItem();
    ASSERT_NE(item, nullptr) << LogText();
    item->SetPlayer(game.players[2]->object);
    EXPECT_EQ(identity::SerialOf(item->GetOwnerPlayer()), identity::SerialOf(game.players[2].get()));
    EXPECT_EQ(item->GetPlayer(), game.players[2]->object);
    item->SetPlayer(nullptr);
    EXPECT_EQ(item->GetOwnerPlayer(), nullptr);
}

TEST_F(ItemTest, TheImpactNoiseIsMadeForAnAIObjectAndPublishedOnceASecond)
{
    FakeAIObject ai;
    struct Case {
        const char* name;
        int item;
        bool withAI;
        bool noise;
    };
    const Case cases[] = {
        {"a tracer's noise", 901, true, true},
        {"no AI object", 901, false, false},
        {"no projectile", 905, true, false},
        {"no row", -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Item* item = MakeItem();
        ASSERT_NE(item, nullptr) << LogText();
        item->SetItem(c.item, true);
        item->CreateAIData(c.withAI ? &ai : nullptr);
        AIAttribute* noise = item->GetNoise();
        ASSERT_EQ(noise != nullptr, c.noise);
        if (!noise)
            continue;
        EXPECT_EQ(noise->GetKind(), AIAttribute::kWeapon);
        EXPECT_FLOAT_EQ(noise->GetValue(), 640.0f);
        EXPECT_FLOAT_EQ(noise->GetPublishedRange(), 0.0f) << "a weapon's noise is published when it pulses";
        item->NotifyImpactNoise(qlr::Vector3(7.0f, 8.0f, 9.0f));
        EXPECT_FLOAT_EQ(noise->GetPoint().x, 7.0f) << "the noise sounds where the impact was";
    }
}

TEST_F(ItemTest, ThePlainItemsTriggerReleaseDoesNothingAndDeleteLaterWaitsForTheQueue)
{
    game::Item* item = MakeItem();
    ASSERT_NE(item, nullptr) << LogText();
    item->ReleaseTrigger(true);
    item->DeleteLater();
    EXPECT_FALSE(item->IsDeleted());
    game.deferred.Execute();
    EXPECT_TRUE(item->IsDeleted());
}

TEST_F(ItemTest, CleanUpDeletesTheMountEntityAndTheNoise)
{
    FakeAIObject ai;
    game::Item* item = MakeItem();
    game::Item* mount = MakeItem();
    ASSERT_NE(item, nullptr);
    ASSERT_NE(mount, nullptr);
    item->SetItem(901, true);
    item->SetMount(mount, nullptr);
    EXPECT_TRUE(mount->IsFlagSet(0x2000));
    item->CreateAIData(&ai);
    ASSERT_NE(item->GetNoise(), nullptr);
    item->CleanUp();
    EXPECT_TRUE(mount->IsDeleted());
    EXPECT_EQ(item->GetMountEntity(), nullptr);
    EXPECT_EQ(item->GetNoise(), nullptr);
}

} // namespace
