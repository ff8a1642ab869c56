// A side's production: the queue and its items, paying for work step by
// step, deliveries into the stockpile, cancelling with refunds, the
// resources and their limit from the island network, the item accessors
// and the saved record.
#include <gtest/gtest.h>

#include <cmath>

#include "ZeveDed/Strategy/GameProduction.h"
#include "ZeveDed/Strategy/GameProductionItem.h"
#include "ZeveDed/Strategy/GameStorage.h"
#include "ZeveDed/World/IslandModel.h"
#include "ZeveDed/World/IslandOwner.h"
#include "economy_fixture.h"
#include "support/log_capture.h"
#include "support/memory_save.h"

namespace economy_test {
namespace {

class ProductionTest : public EconomyTest {
protected:
    void SetUp() override
    {
        production = std::make_unique<GameProduction>(store.get());
        stockpile = std::make_unique<GameStorage>(GameStorage::KindStockpile, &side);
        production->SetTargetStorage(stockpile.get());
        production->EnableWork(true);
        production->EnableAll(true);
    }
    // Runs frames of a game-time step at a production speed.
    void Run(int frames, float slice)
    {
        for (int i = 0; i < frames; ++i)
            production->Update(slice);
    }
    void SetSpeed(float speed)
    {
        // The production speed comes from the network: one stockpile island
        // producing that much.
        IslandModel island("S", "S", "");
        island.SetOwner(&owner);
        island.SetProducing(true);
        island.SetBaseProduction(speed);
        island.SetStockpileMark(true);
        production->ResetNetworkStatistics();
        production->AddNetworkIsland(island);
        ASSERT_FLOAT_EQ(production->GetProduction(), island.GetProductionIncome());
    }

    struct Owner : IslandOwner {
        void AddMinedResources(float) override {}
    } owner;
    std::unique_ptr<GameProduction> production;
    std::unique_ptr<GameStorage> stockpile;
};

TEST_F(ProductionTest, OneItemPerRowInItemOrder)
{
    ASSERT_EQ(production->GetItemCount(), 5u);
    for (std::size_t i = 1; i < production->GetItemCount(); ++i)
        EXPECT_LT(production->GetItemAt(i - 1)->GetItemId(), production->GetItemAt(i)->GetItemId());
    const GameProductionItem* body = production->GetItem(Body);
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->GetProductionTimeOriginal(), 3600.0f);
    EXPECT_FLOAT_EQ(body->GetProductionValue(), 100.0f);
    EXPECT_EQ(body->GetMaxStockpile(), 3);
    EXPECT_EQ(body->GetMaxBarque(), 2);
    EXPECT_FLOAT_EQ(body->GetAttackAA(), 1.5f);
    EXPECT_FLOAT_EQ(body->GetTechLevel(), 3.0f);
    EXPECT_EQ(production->GetItem(Supply)->GetAttackAA(), 0.0f) << "the empty ItemData row";
    EXPECT_EQ(production->GetItem(Missing), nullptr);
    EXPECT_EQ(production->ListItemsForUnit(1).size(), 1u);
    EXPECT_EQ(production->ListItemsForUnit(3).front()->GetItemId(), Gun);
    EXPECT_EQ(production->ListItemsForUnit(9).size(), 5u);
}

TEST_F(ProductionTest, StartQueuesEnabledItemsOnce)
{
    production->Start(Body, 2);
    production->Start(Body, 1);
    production->Start(Supply, 0);
    production->Start(Supply, -4);
    production->Start(Missing, 3);
    EXPECT_EQ(production->GetQueueLength(), 1u);
    EXPECT_EQ(production->CurrentProductionCount(Body), 3);
    EXPECT_EQ(production->CurrentProductionCount(Supply), 0);

    production->Disable(Gun);
    LogCapture log;
    production->Start(Gun, 1);
    EXPECT_EQ(production->GetQueueLength(), 1u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "3 !!! GameProduction::Start() Someone is trying to produce non enabled item \"row\" ...");
}

TEST_F(ProductionTest, AnHourItemAtProductionOneTakesAnHour)
{
    SetSpeed(1.0f);
    production->IncreaseResources(1000.0f);
    production->Start(Body, 1);
    Run(3599, 1.0f);
    EXPECT_EQ(stockpile->GetItemCount(Body), 0);
    EXPECT_NEAR(production->GetItemProgress(Body), 3599.0f / 3600.0f, 1e-4f);
    EXPECT_NEAR(production->GetResources(), 1000.0f - 100.0f * 3599.0f / 3600.0f, 0.05f) << "paid as it is made";
    Run(1, 1.0f);
    EXPECT_EQ(stockpile->GetItemCount(Body), 1);
    EXPECT_EQ(production->GetQueueLength(), 0u);
    EXPECT_NEAR(production->GetResources(), 900.0f, 0.05f);
}

TEST_F(ProductionTest, WorkGoesOnlyAsFarAsTheResourcesPay)
{
    SetSpeed(1.0f);
    production->Start(Body, 1);
    Run(100, 36.0f);
    EXPECT_EQ(production->GetItemProgress(Body), 0.0f) << "no resources: no progress";
    production->IncreaseResources(10.0f);
    Run(1, 720.0f);  // a fifth of the unit would cost 20
    EXPECT_FLOAT_EQ(production->GetResources(), 0.0f);
    EXPECT_NEAR(production->GetItemProgress(Body), 0.1f, 1e-5f);
    production->IncreaseResources(90.0f);
    Run(1, 36000.0f);
    EXPECT_EQ(stockpile->GetItemCount(Body), 1);
    EXPECT_NEAR(production->GetResources(), 0.0f, 1e-3f);

    production->EnableWork(false);
    production->IncreaseResources(100.0f);
    production->Start(Body, 1);
    Run(10, 3600.0f);
    EXPECT_EQ(production->GetItemProgress(Body), 0.0f) << "not working";
}

TEST_F(ProductionTest, AnItemWithoutProductionTimeFinishesInOneUpdate)
{
    SetSpeed(1.0f);
    production->IncreaseResources(4.0f);
    production->Start(Supply, 2);
    Run(1, 0.0f);
    EXPECT_EQ(stockpile->GetItemCount(Supply), 1);
    EXPECT_FLOAT_EQ(production->GetResources(), 0.0f) << "all the resources when they are fewer than its value";
    EXPECT_EQ(production->GetItemProgress(Supply), 0.0f);
    production->IncreaseResources(25.0f);
    Run(1, 0.0f);
    EXPECT_EQ(stockpile->GetItemCount(Supply), 2);
    EXPECT_FLOAT_EQ(production->GetResources(), 15.0f);
    // Cancelling such an item pays nothing back and stays a number.
    production->Start(Supply, 1);
    production->Cancel(Supply, 1);
    EXPECT_FLOAT_EQ(production->GetResources(), 15.0f);
    EXPECT_FALSE(std::isnan(production->GetItemProgress(Supply)));
}

TEST_F(ProductionTest, CancellingRefundsTheWorkOnTheUnitThatGoes)
{
    SetSpeed(1.0f);
    production->SetResourcesLimit(100.0f);
    production->IncreaseResources(100.0f);
    production->Start(Body, 3);
    Run(1, 1800.0f);  // half a unit: 50 spent
    ASSERT_FLOAT_EQ(production->GetResources(), 50.0f);
    production->Cancel(Body, 1);
    EXPECT_FLOAT_EQ(production->GetResources(), 50.0f) << "one of several refunds nothing";
    EXPECT_EQ(production->CurrentProductionCount(Body), 2);
    production->Cancel(Body, 9);
    EXPECT_FLOAT_EQ(production->GetResources(), 100.0f) << "the work on the unit being made comes back";
    EXPECT_EQ(production->CurrentProductionCount(Body), 0) << "at most the queued count";
    EXPECT_EQ(production->GetQueueLength(), 0u);
    EXPECT_EQ(production->GetItemProgress(Body), 0.0f);

    production->Start(Body, 1);
    Run(1, 1800.0f);
    production->IncreaseResources(100.0f);  // at the limit again
    production->Cancel(Body, 0);
    EXPECT_EQ(production->CurrentProductionCount(Body), 1) << "a count of 0 cancels nothing";
    production->Cancel(Body, 1);
    EXPECT_FLOAT_EQ(production->GetResources(), 150.0f) << "the refund may pass the limit";
}

TEST_F(ProductionTest, RefusedDeliveriesWaitAndAreAnnouncedOnce)
{
    EconomyGame game;
    side.local = true;
    SetSpeed(1.0f);
    production->IncreaseResources(1000.0f);
    stockpile->AddItem(GameStorage::KindStockpile, Body, 3);  // at its limit
    production->Start(Body, 2);
    Run(1, 3600.0f);
    EXPECT_EQ(production->GetItem(Body)->GetProduced(), 1);
    Run(1, 1800.0f);
    EXPECT_NEAR(production->GetItemProgress(Body), 0.5f, 1e-5f) << "the next unit is made meanwhile";
    EXPECT_TRUE(game.events.empty());
    stockpile->RemoveItem(Body, 3);
    Run(1, 1800.0f);
    EXPECT_EQ(stockpile->GetItemCount(Body), 2);
    EXPECT_EQ(game.events, (std::vector<std::string>{"produced 100 x2"}));
    Run(5, 60.0f);
    EXPECT_EQ(game.events.size(), 1u);

    // A stockpile full by weight refuses too: nothing is lost.
    production->Start(Supply, 1);
    stockpile->AddItem(GameStorage::KindStockpile, Supply, 16);  // 4 + 16 = 20
    Run(1, 1.0f);
    EXPECT_EQ(production->GetItem(Supply)->GetProduced(), 1);
    EXPECT_EQ(stockpile->GetItemCount(Supply), 16);
}

TEST_F(ProductionTest, ResourcesStayWithinTheirBounds)
{
    production->SetResourcesLimit(50.0f);
    production->IncreaseResources(80.0f);
    EXPECT_FLOAT_EQ(production->GetResources(), 50.0f);
    production->IncreaseResources(-20.0f);
    production->DecreaseResources(-20.0f);
    EXPECT_FLOAT_EQ(production->GetResources(), 50.0f) << "negative amounts change nothing";
    production->DecreaseResources(70.0f);
    EXPECT_FLOAT_EQ(production->GetResources(), 0.0f);
    production->SetMiningScale(2.0f);
    production->AddMinedResources(10.0f);
    EXPECT_FLOAT_EQ(production->GetResources(), 20.0f);
    EXPECT_FLOAT_EQ(production->GetMinedTotal(), 20.0f);
    production->AddMinedResources(100.0f);
    EXPECT_FLOAT_EQ(production->GetResources(), 50.0f);
    production->ResetMinedTotal();
    EXPECT_EQ(production->GetMinedTotal(), 0.0f);
}

TEST_F(ProductionTest, NetworkCountersIncomesAndTheLimit)
{
    // A chain A (stockpile) - B (factory) - C (mine) - D (foreign mine) - F
    // (mine cut off by D), and E (defence) off C.
    Owner other;
    struct Row {
        const char* name;
        IslandOwner* owner;
        int type;
        float production, resources;
    } rows[] = {
        {"A", &owner, 0, 10, 0}, {"B", &owner, IslandModel::TypeFactory, 20, 0}, {"C", &owner, IslandModel::TypeMine, 0, 6},
        {"D", &other, IslandModel::TypeMine, 0, 8}, {"E", &owner, 4, 0, 0}, {"F", &owner, IslandModel::TypeMine, 0, 4},
    };
    std::vector<std::unique_ptr<IslandModel>> islands;
    for (const Row& row : rows) {
        auto island = std::make_unique<IslandModel>(row.name, row.name, "");
        island->RegisterIndex(int(islands.size()));
        island->SetOwner(row.owner);
        island->SetType(row.type);
        island->SetProducing(true);
        island->SetBaseProduction(row.production);
        island->SetBaseResources(row.resources);
        islands.push_back(std::move(island));
    }
    islands[0]->SetStockpileMark(true);
    islands[0]->LinkTo(islands[1].get());
    islands[1]->LinkTo(islands[2].get());
    islands[2]->LinkTo(islands[3].get());
    islands[3]->LinkTo(islands[5].get());
    islands[2]->LinkTo(islands[4].get());

    production->IncreaseResources(5000.0f);
    production->ResetNetworkStatistics();
    production->UpdateResourcesLimit();
    EXPECT_FLOAT_EQ(production->GetResourcesLimit(), 250.0f) << "no connected mine: the base constant";
    EXPECT_FLOAT_EQ(production->GetResources(), 250.0f);

    float production_ = 0.0f, total = 0.0f, connected = 0.0f;
    for (const auto& island : islands)
        if (island->GetOwner() == &owner) {
            production->AddNetworkIsland(*island);
            if (island->GetType() == IslandModel::TypeMine) {
                total += island->GetResourceIncome(false);
                connected += island->GetResourceIncome(true);
            }
            if (island->IsStockpile() || island->GetType() == IslandModel::TypeFactory)
                production_ += island->GetProductionIncome();
        }
    production->UpdateResourcesLimit();
    const int expected[13] = {0, 5, 4, 1, 1, 1, 2, 1, 1, 1, 1, 0, 0};
    for (unsigned i = 0; i < 13; ++i)
        EXPECT_EQ(production->GetCounter(i), expected[i]) << "counter " << i;
    EXPECT_FLOAT_EQ(production->GetIncomeTotal(), total);
    EXPECT_FLOAT_EQ(production->GetIncomeConnected(), connected);
    EXPECT_GT(production->GetIncomeTotal(), production->GetIncomeConnected()) << "F is cut off";
    EXPECT_FLOAT_EQ(production->GetProduction(), production_);
    EXPECT_FLOAT_EQ(production->GetResourcesLimit(), 750.0f);
}

TEST_F(ProductionTest, TheRecordReadsBackByItem)
{
    production->EnableSupplies(true);
    production->Disable(Gun);
    production->SetStockpileScale(1.5f);
    production->IncreaseResources(70.0f);
    SetSpeed(1.0f);
    production->Start(Supply, 2);
    production->Start(Body, 3);
    Run(1, 900.0f);  // Supply: one made, queued 1
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { production->Write(out); }));
    GameProduction loaded(store.get());
    bool read = false;
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { read = loaded.Read(in); }));
    ASSERT_TRUE(read);
    EXPECT_TRUE(loaded.IsWorking());
    EXPECT_TRUE(loaded.IsSuppliesEnabled());
    EXPECT_FALSE(loaded.IsEnabled(Gun));
    EXPECT_TRUE(loaded.IsEnabled(Body));
    EXPECT_FLOAT_EQ(loaded.GetResources(), production->GetResources());
    EXPECT_FLOAT_EQ(loaded.GetStockpileScale(), 1.5f);
    ASSERT_EQ(loaded.GetQueueLength(), production->GetQueueLength());
    for (std::size_t i = 0; i < loaded.GetQueueLength(); ++i)
        EXPECT_EQ(loaded.GetQueued(i)->GetItemId(), production->GetQueued(i)->GetItemId());
    EXPECT_EQ(loaded.CurrentProductionCount(Body), 3);
    // The units delivered so far are part of the record.
    ASSERT_EQ(production->GetDeliveredTotal(), 1u);
    EXPECT_EQ(loaded.GetDeliveredTotal(), 1u);
    MemorySave again;
    ASSERT_TRUE(again.Save([&](qlr::SerializeOutputAdapter& out) { loaded.Write(out); }));
    EXPECT_EQ(again.Bytes(), save.Bytes());
}

TEST_F(ProductionTest, AReadMatchesItemsByIdentifier)
{
    // The record of another table: an unknown item first, then Gun queued.
    MemorySave save;
    ASSERT_TRUE(save.Save([](qlr::SerializeOutputAdapter& out) {
        out.WriteBool(true);
        out.WriteBool(false);
        for (int i = 0; i < 9; ++i)
            out.WriteFloat(i == 2 ? 1000.0f : 1.0f);
        out.WriteUInt16(2);
        for (const int item : {50, Gun}) {
            out.WriteUInt16(qlr::ushort(item));
            out.WriteBool(true);
            out.WriteFloat(0.0f);
            out.WriteFloat(7.0f);
            out.WriteFloat(3.0f);
            out.WriteUInt16(4);
            out.WriteUInt16(0);
            out.WriteUInt8(0xFF);
        }
        out.WriteUInt16(3);
        for (const int item : {50, Gun, Gun})
            out.WriteUInt16(qlr::ushort(item));
    }));
    bool read = false;
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { read = production->Read(in); }));
    ASSERT_TRUE(read);
    EXPECT_EQ(production->CurrentProductionCount(Gun), 4);
    EXPECT_EQ(production->CurrentProductionCount(Body), 0) << "the first item is not given another's values";
    EXPECT_EQ(production->GetItem(Gun)->GetFlags(), 0x8u) << "flags come from the row";
    ASSERT_EQ(production->GetQueueLength(), 1u);
    EXPECT_EQ(production->GetQueued(0)->GetItemId(), Gun);
}

TEST_F(ProductionTest, ABrokenOrOlderRecordChangesNothing)
{
    production->IncreaseResources(30.0f);
    production->Start(Body, 1);
    for (const bool older : {true, false}) {
        MemorySave save;
        ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) {
            if (older) {
                out.WriteUInt32(GameProduction::Kind);
                out.WriteFloat(3.0f);
                return;
            }
            out.WriteBool(false);
            out.WriteBool(false);
            for (int i = 0; i < 9; ++i)
                out.WriteFloat(i == 0 ? NAN : 0.0f);
            out.WriteUInt16(0);
            out.WriteUInt16(0);
        }));
        bool read = true;
        ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { read = production->Read(in); }));
        EXPECT_FALSE(read) << older;
        EXPECT_TRUE(production->IsWorking());
        EXPECT_FLOAT_EQ(production->GetResources(), 30.0f);
        EXPECT_EQ(production->GetQueueLength(), 1u);
    }
}

} // namespace
} // namespace economy_test
