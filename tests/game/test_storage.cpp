// A side's storages: per-item limits by storage kind, the weight capacity,
// the carrier's fuel and fitted weapons, moves between storages, the unit
// filters and the saved record.
#include <gtest/gtest.h>

#include <random>

#include "ZeveDed/Strategy/CarrierStorage.h"
#include "ZeveDed/Strategy/GameStorage.h"
#include "economy_fixture.h"
#include "support/memory_save.h"

namespace economy_test {
namespace {

class StorageTest : public EconomyTest {};

TEST_F(StorageTest, AddingFollowsTheLimitsOfTheKindAndTheSource)
{
    struct Case {
        const char* what;
        int kind, source, item, held, add;
        int refused, after;
    };
    const Case cases[] = {
        {"limit 3, count 1, add 5", GameStorage::KindStockpile, 1, Body, 1, 5, 3, 3},
        {"the barque fills the stockpile past the limit", GameStorage::KindStockpile, 3, Body, 1, 5, 0, 6},
        {"the production keeps the stockpile's limit", GameStorage::KindStockpile, 4, Body, 0, 4, 1, 3},
        {"the barque's own limit", GameStorage::KindBarque, 1, Body, 0, 3, 1, 2},
        {"an unlimited item", GameStorage::KindStockpile, 1, Supply, 0, 15, 0, 15},
        {"an unknown item is refused whole", GameStorage::KindStockpile, 1, Missing, 0, 4, 4, 0},
        {"a count of 0 adds nothing", GameStorage::KindStockpile, 1, Body, 1, 0, 0, 1},
        {"a negative count adds nothing", GameStorage::KindStockpile, 1, Body, 1, -5, 0, 1},
    };
    for (const Case& c : cases) {
        GameStorage storage(c.kind, &side);
        if (c.held > 0)
            ASSERT_EQ(storage.AddItem(c.kind, c.item, c.held), 0) << c.what;
        EXPECT_EQ(storage.AddItem(c.source, c.item, c.add), c.refused) << c.what;
        EXPECT_EQ(storage.GetItemCount(c.item), c.after) << c.what;
    }
}

TEST_F(StorageTest, ACountAboveTheLimitIsKeptWhenMoreIsRefused)
{
    GameStorage stockpile(GameStorage::KindStockpile, &side);
    ASSERT_EQ(stockpile.AddItem(GameStorage::KindBarque, Body, 6), 0);
    EXPECT_EQ(stockpile.AddItem(GameStorage::KindStockpile, Body, 2), 2);
    EXPECT_EQ(stockpile.GetItemCount(Body), 6) << "nothing that was held goes";
}

TEST_F(StorageTest, WeightIsBookedForWhatIsHeldAndRefusedPastTheCapacity)
{
    GameStorage stockpile(GameStorage::KindStockpile, &side);
    ASSERT_FLOAT_EQ(stockpile.GetCapacity(), StockpileCapacity);
    // Three of five bodies fit by the limit: only their weight counts.
    EXPECT_EQ(stockpile.AddItem(1, Body, 5), 2);
    EXPECT_FLOAT_EQ(stockpile.GetUsedWeight(), 6.0f);
    // 6 + 14 = 20: exactly the capacity is accepted.
    EXPECT_EQ(stockpile.AddItem(1, Supply, 14), 0);
    EXPECT_FALSE(stockpile.IsRefusedByWeight());
    EXPECT_FLOAT_EQ(stockpile.GetUsedWeight(), 20.0f);
    // One more is refused silently: the flag is the only trace.
    EXPECT_EQ(stockpile.AddItem(1, Supply, 1), 0);
    EXPECT_TRUE(stockpile.IsRefusedByWeight());
    EXPECT_EQ(stockpile.GetItemCount(Supply), 14);
    // Removing gives back the weight of what was taken, not of the count
    // asked for.
    EXPECT_EQ(stockpile.RemoveItem(Body, 5), 2);
    EXPECT_FLOAT_EQ(stockpile.GetUsedWeight(), 14.0f);
    EXPECT_EQ(stockpile.RemoveItem(Supply, -3), 0);
    EXPECT_EQ(stockpile.GetItemCount(Supply), 14) << "a negative count takes nothing";

    GameStorage carrierKind(GameStorage::KindCarrier, &side);
    EXPECT_EQ(carrierKind.GetCapacity(), 0.0f);
    EXPECT_EQ(carrierKind.AddItem(5, Supply, 1000), 0);
    EXPECT_FALSE(carrierKind.IsRefusedByWeight()) << "capacity 0 never refuses by weight";
    EXPECT_EQ(carrierKind.GetUsedWeight(), 0.0f);
}

TEST_F(StorageTest, SpaceLimitsAndCardinality)
{
    GameStorage stockpile(GameStorage::KindStockpile, &side);
    EXPECT_TRUE(stockpile.CheckItemSpace(Body, 50)) << "an item never added";
    EXPECT_EQ(stockpile.GetItemLimit(Body), 5) << "without an entry: the item's MaxCarrier";
    EXPECT_EQ(stockpile.GetItemLimit(Missing), 0);
    stockpile.AddItem(1, Body, 2);
    stockpile.AddItem(1, Supply, 7);
    EXPECT_TRUE(stockpile.CheckItemSpace(Body, 1));
    EXPECT_FALSE(stockpile.CheckItemSpace(Body, 2));
    EXPECT_TRUE(stockpile.CheckItemSpace(Supply, 100000)) << "unlimited";
    EXPECT_EQ(stockpile.GetItemLimit(Body), 3);
    stockpile.RemoveItem(Body, 2);
    stockpile.Plunder();
    EXPECT_EQ(stockpile.GetItemCount(Supply), 0);
    EXPECT_EQ(stockpile.GetCardinality(), 2) << "entries at count 0 stay";
    EXPECT_FLOAT_EQ(stockpile.GetUsedWeight(), 0.0f) << "what was plundered weighs no more";
    EXPECT_EQ(stockpile.AddItem(1, Supply, 20), 0);
    EXPECT_EQ(stockpile.GetItemCount(Supply), 20) << "the whole capacity is free again";
}

TEST_F(StorageTest, EntriesAreFoundInItemOrderWhateverTheOrderOfAdding)
{
    GameStorage storage(GameStorage::KindBarque, &side);
    for (const int item : {Supply, Body, Gun, Missing, Launcher})
        storage.AddItem(5, item, 1);
    ASSERT_EQ(storage.GetEntryCount(), 4u);
    for (std::size_t i = 1; i < storage.GetEntryCount(); ++i)
        EXPECT_LT(storage.GetEntryItem(i - 1), storage.GetEntryItem(i));
    for (const int item : {Supply, Body, Gun, Launcher})
        ASSERT_NE(storage.FindEntry(item), nullptr) << item;
    EXPECT_EQ(storage.FindEntry(Missing), nullptr);
    EXPECT_EQ(storage.FindEntry(Gun)->entryKind, 2);
    EXPECT_EQ(storage.FindEntry(Body)->entryKind, 1);
    EXPECT_EQ(storage.FindEntry(Launcher)->flags, 0x402u);
}

TEST_F(StorageTest, TheCarrierFillsItsTankUpToTheCapacity)
{
    CarrierStorage carrier(&side);
    ASSERT_FLOAT_EQ(carrier.GetFuelCapacity(), FuelCapacity);
    EXPECT_EQ(carrier.GetItemLimit(Fuel), 100);
    EXPECT_EQ(carrier.AddItem(1, Fuel, 4), 0);
    EXPECT_EQ(carrier.GetItemCount(Fuel), 40);
    EXPECT_EQ(carrier.AddItem(1, Fuel, 9), 0) << "with room: capped, nothing refused";
    EXPECT_FLOAT_EQ(carrier.GetFuel(), FuelCapacity);
    EXPECT_EQ(carrier.AddItem(1, Fuel, 3), 3) << "a full tank refuses the whole count";
    EXPECT_EQ(carrier.GetCardinality(), 0) << "fuel keeps no entry";

    EXPECT_FALSE(carrier.ConsumeFuel(150.0f, false));
    EXPECT_TRUE(carrier.ConsumeFuel(30.0f, true));
    EXPECT_FLOAT_EQ(carrier.GetFuel(), 100.0f) << "a test uses nothing";
    EXPECT_TRUE(carrier.ConsumeFuel(30.0f, false));
    EXPECT_FLOAT_EQ(carrier.GetFuel(), 70.0f);
    carrier.SetFuelFraction(0.25f);
    EXPECT_FLOAT_EQ(carrier.GetFuel(), 25.0f);
}

TEST_F(StorageTest, ExchangeableWeaponsFromTheStockpileAreFittedOnTheCarrier)
{
    qlr::Entity ship;
    side.carrier = &ship;
    CarrierStorage carrier(&side);
    EXPECT_EQ(carrier.AddItem(GameStorage::KindStockpile, Launcher, 3), 2) << "one is fitted, the rest refused";
    EXPECT_EQ(carrier.AddItem(GameStorage::KindBarque, Launcher, 1), 0);
    EXPECT_EQ(carrier.GetItemCount(Launcher), 0);
    EXPECT_EQ(fitting.GetFittedItems(), (std::vector<int>{Launcher, Launcher}));
    // Other sources, other weapons, or no carrier: stored as items.
    EXPECT_EQ(carrier.AddItem(5, Launcher, 2), 0);
    EXPECT_EQ(carrier.AddItem(GameStorage::KindStockpile, Gun, 2), 0);
    side.carrier = nullptr;
    EXPECT_EQ(carrier.AddItem(GameStorage::KindStockpile, Launcher, 1), 0);
    EXPECT_EQ(carrier.GetItemCount(Launcher), 3);
    EXPECT_EQ(carrier.GetItemCount(Gun), 2);
    EXPECT_EQ(fitting.GetFittedItems().size(), 2u);
}

TEST_F(StorageTest, OnlyTheLocalSidesCarrierStorageRaisesItsEvent)
{
    EconomyGame game;
    CarrierStorage carrier(&side);
    carrier.AddItem(1, Body, 2);
    side.local = true;
    carrier.AddItem(1, Body, 9);  // 3 fit
    carrier.AddItem(1, Body, 1);  // none fits: no event
    carrier.AddItem(1, Fuel, 1);  // fuel: no event
    EXPECT_EQ(game.events, (std::vector<std::string>{"carrier 1 100 x9"})) << "the requested count";
}

TEST_F(StorageTest, TransfersReturnWhatTheDestinationRefuses)
{
    GameStorage stockpile(GameStorage::KindStockpile, &side);
    GameStorage barque(GameStorage::KindBarque, &side);
    stockpile.AddItem(1, Body, 3);
    stockpile.AddItem(1, Supply, 10);
    // The barque takes two bodies by its limit; the third goes back.
    EXPECT_EQ(barque.TransferItem(&stockpile, Body, 3), 1);
    EXPECT_EQ(barque.GetItemCount(Body), 2);
    EXPECT_EQ(stockpile.GetItemCount(Body), 1);
    // 4 + 10 > 6: the barque refuses by weight, and nothing is lost.
    EXPECT_EQ(barque.TransferItem(&stockpile, Supply, 10), 10);
    EXPECT_EQ(stockpile.GetItemCount(Supply), 10);
    EXPECT_EQ(barque.TransferItem(&stockpile, Gun, 2), 2) << "the source has no entry";
    EXPECT_EQ(barque.TransferItem(&stockpile, Body, -1), 0);
    EXPECT_FLOAT_EQ(stockpile.GetUsedWeight(), 12.0f);
    EXPECT_FLOAT_EQ(barque.GetUsedWeight(), 4.0f);

    // Unloading: all of the barque into the stockpile, past its limits.
    EXPECT_EQ(barque.MoveAllTo(stockpile), 2);
    EXPECT_EQ(stockpile.GetItemCount(Body), 3);
    EXPECT_EQ(barque.GetItemCount(Body), 0);
    EXPECT_FLOAT_EQ(barque.GetUsedWeight(), 0.0f);
    // Loading: what the barque refuses by weight stays in the stockpile.
    EXPECT_EQ(stockpile.MoveAllTo(barque), 2);
    EXPECT_EQ(stockpile.GetItemCount(Supply), 10);
    EXPECT_EQ(stockpile.GetItemCount(Body) + barque.GetItemCount(Body), 3);
}

TEST_F(StorageTest, RandomRoundsLeaveTheWeightOfWhatIsHeld)
{
    GameStorage stockpile(GameStorage::KindStockpile, &side);
    GameStorage barque(GameStorage::KindBarque, &side);
    std::mt19937 random(173);
    const int items[] = {Body, Supply, Gun, Missing};
    for (int round = 0; round < 100; ++round) {
        const int item = items[random() % 4];
        const int count = int(random() % 9) - 2;
        switch (random() % 5) {
        case 0:
            stockpile.AddItem(int(random() % 5) + 1, item, count);
            break;
        case 4:
            if (round % 10 == 9)
                barque.Plunder();
            break;
        case 1:
            stockpile.RemoveItem(item, count);
            break;
        case 2:
            barque.TransferItem(&stockpile, item, count);
            break;
        default:
            stockpile.TransferItem(&barque, item, count);
            break;
        }
        for (const GameStorage* storage : {&stockpile, &barque}) {
            float held = 0.0f;
            for (std::size_t i = 0; i < storage->GetEntryCount(); ++i)
                held += storage->GetEntry(i).item->Weight * float(storage->GetEntry(i).count);
            ASSERT_FLOAT_EQ(storage->GetUsedWeight(), held) << "round " << round;
            ASSERT_LE(storage->GetUsedWeight(), storage->GetCapacity()) << "round " << round;
        }
    }
}

TEST_F(StorageTest, UnitFiltersTakeItemsThatMountOnTheUnit)
{
    GameStorage stockpile(GameStorage::KindStockpile, &side);
    for (const int item : {Gun, Supply, Body, Launcher})
        stockpile.AddItem(3, item, 1);
    const auto items = [](const std::vector<const StorageEntry*>& list) {
        std::vector<int> ids;
        for (const StorageEntry* entry : list)
            ids.push_back(entry->item->ID);
        return ids;
    };
    EXPECT_EQ(items(stockpile.ListEntriesForUnit(7)), (std::vector<int>{Body, Launcher, Gun})) << "flags only";
    EXPECT_EQ(items(stockpile.ListEntriesForUnit(3)), (std::vector<int>{Body})) << "mounts on Entity 2";
    EXPECT_EQ(items(stockpile.ListEntriesForUnit(4)), (std::vector<int>{Gun})) << "mounts on Entity 1";
    EXPECT_TRUE(stockpile.ListEntriesForUnit(2).empty());
}

TEST_F(StorageTest, RecordsKeepTheirBytesAndReadBack)
{
    CarrierStorage carrier(&side);
    carrier.AddItem(1, Launcher, 2);
    carrier.AddItem(1, Supply, 5);
    carrier.AddItem(1, Fuel, 3);
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { carrier.Write(out); }));
    CarrierStorage loaded(&side);
    bool read = false;
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { read = loaded.Read(in); }));
    ASSERT_TRUE(read);
    EXPECT_EQ(loaded.GetItemCount(Launcher), 2);
    EXPECT_EQ(loaded.GetItemCount(Supply), 5);
    EXPECT_EQ(loaded.GetItemLimit(Supply), -1) << "0xFFFF reads back unlimited";
    EXPECT_EQ(loaded.FindEntry(Launcher)->flags, 0x402u) << "flags above the saved byte come from the row";
    EXPECT_FLOAT_EQ(loaded.GetFuel(), 30.0f);
    EXPECT_FLOAT_EQ(loaded.GetFuelCapacity(), FuelCapacity);
    // Written again, the record is the same bytes.
    MemorySave again;
    ASSERT_TRUE(again.Save([&](qlr::SerializeOutputAdapter& out) { loaded.Write(out); }));
    EXPECT_EQ(again.Bytes(), save.Bytes());
}

TEST_F(StorageTest, ABrokenOrOlderRecordChangesNothing)
{
    GameStorage stockpile(GameStorage::KindStockpile, &side);
    stockpile.AddItem(1, Body, 2);
    const auto readInto = [&](const std::function<void(qlr::SerializeOutputAdapter&)>& write) {
        MemorySave save;
        EXPECT_TRUE(save.Save(write));
        bool read = true;
        EXPECT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { read = stockpile.Read(in); }));
        return read;
    };
    // The older build's record: UInt32 kind, UInt32 rows, Int32/UInt32 pairs.
    EXPECT_FALSE(readInto([](qlr::SerializeOutputAdapter& out) {
        out.WriteUInt32(1);
        out.WriteUInt32(1);
        out.WriteInt32(Body);
        out.WriteUInt32(7);
    }));
    // Short: two entries announced, one written.
    EXPECT_FALSE(readInto([](qlr::SerializeOutputAdapter& out) {
        out.WriteFloat(20.0f);
        out.WriteFloat(0.0f);
        out.WriteUInt16(2);
        out.WriteUInt16(Supply);
        out.WriteUInt16(9);
        out.WriteUInt16(9);
        out.WriteUInt8(0);
    }));
    EXPECT_EQ(stockpile.GetItemCount(Body), 2);
    EXPECT_EQ(stockpile.GetItemCount(Supply), 0);
    // Unknown items in a record are passed over.
    EXPECT_TRUE(readInto([](qlr::SerializeOutputAdapter& out) {
        out.WriteFloat(20.0f);
        out.WriteFloat(2.0f);
        out.WriteUInt16(2);
        for (const int item : {Supply, Missing}) {
            out.WriteUInt16(qlr::ushort(item));
            out.WriteUInt16(0xFFFF);
            out.WriteUInt16(2);
            out.WriteUInt8(0);
        }
    }));
    EXPECT_EQ(stockpile.GetCardinality(), 1);
    EXPECT_EQ(stockpile.GetItemCount(Supply), 2);
}

} // namespace
} // namespace economy_test
