// The carrier's storage as the scripts reach it through its player: the
// same storage the launches take their items from, with counts below 1
// adding or taking nothing and removals limited to what is held.
#include <gtest/gtest.h>

#include "ZeveDed/Strategy/StandIns/GameStorage.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/Strategy/VHPlayerClass.h"
#include "bridge_fixture.h"

namespace {

class StorageNativesTest : public bridge_test::BridgeTest {};

TEST_F(StorageNativesTest, TheScriptsFillAndEmptyTheCarriersHold)
{
    ASSERT_TRUE(LoadAndBind("int held;\nint taken;\nint past;\nint none;\nint after;\n"
                            "void Load(VHPlayer p)\n{\n    GameStorage hold = p.GetCarrierStorage();\n"
                            "    hold.AddItem(13203, 5);\n    hold.AddItem(13203, 0);\n    hold.AddItem(13203, -3);\n"
                            "    held = hold.GetItemCount(13203);\n    taken = hold.RemoveItem(13203, 2);\n"
                            "    none = hold.RemoveItem(13203, -1) + hold.RemoveItem(6427, 1);\n"
                            "    past = hold.RemoveItem(13203, 9);\n    after = hold.GetItemCount(13203);\n}\n"))
        << LogText();
    const qlr::Class* cls = VHPlayerClass::Find(qlr::g_pScript);
    ASSERT_NE(cls, nullptr);
    VHPlayer player(1, "Me", cls);
    player.GetCarrierStorage()->Add(13203, 2);
    ASSERT_NE(context->CallFunction("Load", static_cast<qlr::Instance*>(&player)), nullptr) << LogText();
    EXPECT_EQ(IntOf("held"), 7) << "the player's own hold; counts of 0 or less add nothing";
    EXPECT_EQ(IntOf("taken"), 2);
    EXPECT_EQ(IntOf("none"), 0) << "a negative count or an item not held takes nothing";
    EXPECT_EQ(IntOf("past"), 5) << "only what is held is taken";
    EXPECT_EQ(IntOf("after"), 0);
    EXPECT_EQ(player.GetCarrierStorage()->GetCount(13203), 0u);
    EXPECT_EQ(player.GetStockpileStorage()->GetCount(13203), 0u) << "the stockpile is another storage";
}

} // namespace
