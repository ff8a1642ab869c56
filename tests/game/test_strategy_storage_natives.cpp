// The storages and the production as the scripts reach them through their
// player: the carrier's hold the launches take their items from, with
// counts below 1 adding or taking nothing and removals limited to what is
// held; transfers between the side's storages; the production's items,
// queue and resources.
#include <gtest/gtest.h>

#include "ZeveDed/Strategy/CarrierStorage.h"
#include "ZeveDed/Strategy/GameProduction.h"
#include "ZeveDed/Strategy/GameProductionItem.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/Strategy/VHPlayerClass.h"
#include "bridge_fixture.h"
#include "economy_fixture.h"

namespace economy_test {
namespace {

class StorageNativesTest : public bridge_test::BridgeTest {
protected:
    EconomyStore economy;
};

TEST_F(StorageNativesTest, TheScriptsFillAndEmptyTheCarriersHold)
{
    ASSERT_TRUE(LoadAndBind("int held;\nint taken;\nint past;\nint none;\nint after;\nint refused;\n"
                            "void Load(VHPlayer p)\n{\n    GameStorage hold = p.GetCarrierStorage();\n"
                            "    refused = hold.AddItem(5, 104, 5) + hold.AddItem(5, 104, 0) + hold.AddItem(5, 104, -3);\n"
                            "    refused = refused + hold.AddItem(5, 999, 2);\n"
                            "    held = hold.GetItemCount(104);\n    taken = hold.RemoveItem(104, 2);\n"
                            "    none = hold.RemoveItem(104, -1) + hold.RemoveItem(6427, 1);\n"
                            "    past = hold.RemoveItem(104, 9);\n    after = hold.GetItemCount(104);\n}\n"))
        << LogText();
    const qlr::Class* cls = VHPlayerClass::Find(qlr::g_pScript);
    ASSERT_NE(cls, nullptr);
    VHPlayer player(1, "Me", cls);
    player.GetCarrierStorage()->AddItem(5, Supply, 2);
    ASSERT_NE(context->CallFunction("Load", static_cast<qlr::Instance*>(&player)), nullptr) << LogText();
    EXPECT_EQ(IntOf("held"), 7) << "the player's own hold; counts of 0 or less add nothing";
    EXPECT_EQ(IntOf("refused"), 2) << "an unknown item is refused whole";
    EXPECT_EQ(IntOf("taken"), 0) << "no shortfall";
    EXPECT_EQ(IntOf("none"), 0) << "a negative count or an item not held takes nothing";
    EXPECT_EQ(IntOf("past"), 4) << "only what is held is taken";
    EXPECT_EQ(IntOf("after"), 0);
    EXPECT_EQ(player.GetCarrierStorage()->GetItemCount(Supply), 0);
    EXPECT_EQ(player.GetStockpileStorage()->GetItemCount(Supply), 0) << "the stockpile is another storage";
}

TEST_F(StorageNativesTest, TheScriptsMoveItemsBetweenTheSidesStorages)
{
    ASSERT_TRUE(LoadAndBind("int refused;\nint kinds;\nint space;\nint noSpace;\nint nobody;\n"
                            "void Load(VHPlayer p)\n{\n    GameStorage stock = p.GetStockpileStorage();\n"
                            "    GameStorage barque = p.GetBarqueStorage();\n    stock.AddItem(1, 100, 3);\n"
                            "    refused = barque.TransferItem(stock, 100, 3);\n    GameStorage none;\n    nobody = barque.TransferItem(none, 100, 2);\n"
                            "    space = barque.CheckItemSpace(104, 50);\n    noSpace = barque.CheckItemSpace(100, 1);\n"
                            "    stock.Plunder();\n    kinds = stock.GetCardinality();\n}\n"))
        << LogText();
    VHPlayer player(1, "Me", VHPlayerClass::Find(qlr::g_pScript));
    ASSERT_NE(context->CallFunction("Load", static_cast<qlr::Instance*>(&player)), nullptr) << LogText();
    EXPECT_EQ(IntOf("refused"), 1) << "the barque holds two bodies";
    EXPECT_EQ(IntOf("nobody"), 2) << "no source storage";
    EXPECT_EQ(IntOf("space"), 1);
    EXPECT_EQ(IntOf("noSpace"), 0);
    EXPECT_EQ(IntOf("kinds"), 1);
    EXPECT_EQ(player.GetBarqueStorage()->GetItemCount(Body), 2);
    EXPECT_EQ(player.GetStockpileStorage()->GetItemCount(Body), 0) << "plundered";
}

TEST_F(StorageNativesTest, TheScriptsRunTheProduction)
{
    ASSERT_TRUE(LoadAndBind("int queued;\nint enabled;\nint maxStock;\nfloat value;\nfloat resources;\n"
                            "string name;\nint noItem;\n"
                            "void Load(VHPlayer p)\n{\n    GameProduction work = p.GetProduction();\n"
                            "    work.EnableWork(1);\n    work.EnableAll(1);\n    work.Disable(103);\n"
                            "    work.SetResourcesLimit(40);\n    work.IncreaseResources(75);\n    work.DecreaseResources(5);\n"
                            "    work.Start(100, 2);\n    work.Start(103, 1);\n    queued = work.CurrentProductionCount(100);\n"
                            "    enabled = work.IsEnabled(100) + (work.IsEnabled(103) * 2) + (work.IsWorking() * 4);\n"
                            "    GameProductionItem body = work.GetItem(100);\n    maxStock = body.GetMaxStockpile();\n"
                            "    value = body.GetProductionValue();\n    name = body.GetName();\n"
                            "    resources = work.GetResources();\n    if (!work.GetItem(999))\n        noItem = 1;\n}\n"))
        << LogText();
    VHPlayer player(1, "Me", VHPlayerClass::Find(qlr::g_pScript));
    ASSERT_NE(context->CallFunction("Load", static_cast<qlr::Instance*>(&player)), nullptr) << LogText();
    EXPECT_EQ(IntOf("queued"), 2);
    EXPECT_EQ(IntOf("enabled"), 1 + 4);
    EXPECT_EQ(IntOf("maxStock"), 3);
    EXPECT_EQ(IntOf("noItem"), 1);
    EXPECT_EQ(player.GetProduction()->GetQueueLength(), 1u) << "the disabled item is not queued";
    EXPECT_FLOAT_EQ(player.GetProduction()->GetResources(), 35.0f);
}

} // namespace
} // namespace economy_test
