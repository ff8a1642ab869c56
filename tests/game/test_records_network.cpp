// The unit records' network block: written and read back field by field,
// refused when it ends early or carries a value that is not a number; and
// the block as the unit action of kind 9 carries it: a client's block names
// only which of its own player's records acts and how, the server's block
// is the client's record from then on, and broken blocks are dropped whole
// and counted.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "multiplayer_fixture.h"
#include "support/log_capture.h"
#include "support/shipped_carrier_rows.h"

namespace {

using game::EntityBasic;
using mp_test::Bytes;
using mp_test::ReadFrom;
using Byteset = std::vector<unsigned char>;

EntityBasic::NetBlock SampleBlock()
{
    EntityBasic::NetBlock block;
    block.style = 812;
    block.flags = EntityBasic::Active | EntityBasic::Launched;
    block.flags2 = 0x400;
    block.upgradeFlags = 0x7;
    block.health = 0.0f;
    block.spareA = 2.0f;
    block.fuelCapacity = 90.0f;
    block.fuel = 0.25f;
    block.fuelClock = 1.5f;
    block.owner = 1;
    return block;
}

// A block as the wire carries it.
void WriteBlock(qlr::PacketSerializeOutputAdapter& w, const EntityBasic::NetBlock& b)
{
    w.WriteUInt32(std::uint32_t(b.style));
    w.WriteUInt32(b.flags);
    w.WriteUInt32(b.flags2);
    w.WriteUInt32(b.upgradeFlags);
    for (float value : {b.health, b.spareA, b.fuelCapacity, b.fuel, b.fuelClock})
        w.WriteFloat(value);
    w.WriteByte(char(b.owner));
}

TEST(RecordsNetworkTest, TheBlockRoundTripsAndBrokenBlocksAreRefused)
{
    VHPlayer owner(3, "Me");
    EntityBasic record(EntityBasic::KindRoridu, -1);
    record.SetPlayer(&owner);
    record.SetStyleId(55);
    record.ClearFlags(~0u);
    record.SetFlags(EntityBasic::Active | EntityBasic::Listed);
    record.SetFlags2(0x8);
    record.AddUpgradeFlags(0x22);
    record.SetHealth(0.4f);
    record.SetFuelCapacity(30.0f);
    record.SetFuel(0.6f);
    const Byteset bytes = Bytes([&](auto& w) { record.WriteNet(w); });
    EXPECT_EQ(bytes, Bytes([&](auto& w) { WriteBlock(w, record.GetNetBlock()); })) << "the wire order";

    EntityBasic::NetBlock read;
    ASSERT_TRUE(ReadFrom(bytes, [&](auto& r) { return EntityBasic::ReadNet(r, read) && r.IsOnEnd(); }));
    EXPECT_EQ(read.style, 55);
    EXPECT_EQ(read.flags, EntityBasic::Active | EntityBasic::Listed);
    EXPECT_EQ(read.flags2, 0x8u);
    EXPECT_EQ(read.upgradeFlags, 0x22u);
    EXPECT_FLOAT_EQ(read.health, 0.4f);
    EXPECT_FLOAT_EQ(read.fuelCapacity, 30.0f);
    EXPECT_FLOAT_EQ(read.fuel, 0.6f);
    EXPECT_EQ(read.owner, 3u);

    // A record without an owner sends 255 and a client reads it as none.
    EntityBasic ownerless;
    EXPECT_EQ(ownerless.GetNetBlock().owner, EntityBasic::NoOwner);
    ownerless.SetPlayer(&owner);
    ownerless.TakeNet(EntityBasic().GetNetBlock(), [](void*, unsigned) -> game::UnitOwner* { return nullptr; },
                      nullptr);
    EXPECT_EQ(ownerless.GetPlayer(), nullptr);

    const Byteset cut(bytes.begin(), bytes.end() - 2);
    EntityBasic::NetBlock untouched = SampleBlock();
    EXPECT_FALSE(ReadFrom(cut, [&](auto& r) { return EntityBasic::ReadNet(r, untouched); }));
    EXPECT_EQ(untouched.style, 812) << "a refused block leaves the target as it was";
    for (int field = 0; field < 5; ++field) {
        SCOPED_TRACE(field);
        EntityBasic::NetBlock poisoned = SampleBlock();
        float* floats[] = {&poisoned.health, &poisoned.spareA, &poisoned.fuelCapacity, &poisoned.fuel,
                           &poisoned.fuelClock};
        *floats[field] = std::numeric_limits<float>::quiet_NaN();
        const Byteset nan = Bytes([&](auto& w) { WriteBlock(w, poisoned); });
        EXPECT_FALSE(ReadFrom(nan, [&](auto& r) { return EntityBasic::ReadNet(r, untouched); }));
    }
}

// A session of three players; player 1 has its unit list.
class RecordsPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetGame(&game);
        game.AddPlayer("Neutral", 0u, 0u, 0u);
        game.AddPlayer("Me", 0u, 0u, 0u);
        game.AddPlayer("Enemy", 0u, 0u, 0u);
        game.GetPlayer(1)->BuildAssemblies(ShippedCarrierRows());
        game.GetPlayer(2)->BuildAssemblies(ShippedCarrierRows());
    }
    void TearDown() override { SetGame(nullptr); }
    // A unit action of kind 9: the packet's player, the slot and action,
    // then the block.
    static Byteset StateAction(unsigned player, unsigned slot, unsigned action, const EntityBasic::NetBlock& block)
    {
        return Bytes([&](auto& w) {
            w.WriteUByte(9);
            w.WriteUByte(static_cast<unsigned char>(player));
            w.WriteUInt32(0);
            w.WriteUByte(static_cast<unsigned char>(slot));
            w.WriteUByte(static_cast<unsigned char>(action));
            WriteBlock(w, block);
        });
    }

    CGame game;
};

TEST_F(RecordsPeerTest, AClientNamesOnlyWhichOfItsRecordsActsAndHow)
{
    EntityBasic* mine = game.GetPlayer(1)->GetAssembly(3);
    ASSERT_NE(mine, nullptr);
    mine->SetHealth(0.8f);
    const std::uint32_t flags = mine->GetFlags();
    const EntityBasic::NetBlock before = mine->GetNetBlock();

    // The client of player 1 sends a block for its slot 3 that would
    // destroy it, empty its tank and hand it to player 2: only the request
    // reaches the game.
    EntityBasic::NetBlock hostile = SampleBlock();
    hostile.owner = 2;
    ASSERT_TRUE(ReadFrom(StateAction(2, 3, 1, hostile), [&](auto& r) { return game.OnUnitAction(r, 1); }));
    EXPECT_FLOAT_EQ(mine->GetHealth(), 0.8f);
    EXPECT_EQ(mine->GetFlags(), flags);
    EXPECT_EQ(mine->GetPlayer(), game.GetPlayer(1));
    EXPECT_FLOAT_EQ(mine->GetFuel(), before.fuel);
    EXPECT_EQ(game.GetDroppedRecordBlocks(), 0u);

    // A slot its player does not hold is refused and counted.
    ASSERT_TRUE(ReadFrom(StateAction(1, 200, 1, hostile), [&](auto& r) { return game.OnUnitAction(r, 1); }));
    EXPECT_EQ(game.GetDroppedRecordBlocks(), 1u);
}

TEST_F(RecordsPeerTest, BrokenBlocksAreDroppedWholeAndCounted)
{
    LogCapture log;
    EntityBasic::NetBlock poisoned = SampleBlock();
    poisoned.fuel = std::numeric_limits<float>::infinity();
    // From a client and from the server alike.
    for (int sender : {1, -1}) {
        SCOPED_TRACE(sender);
        const unsigned dropped = game.GetDroppedRecordBlocks();
        EXPECT_TRUE(ReadFrom(StateAction(1, 3, 1, poisoned), [&](auto& r) { return game.OnUnitAction(r, sender); }));
        EXPECT_EQ(game.GetDroppedRecordBlocks(), dropped + 1);
        const Byteset whole = StateAction(1, 3, 1, SampleBlock());
        const Byteset cut(whole.begin(), whole.end() - 3);
        EXPECT_FALSE(ReadFrom(cut, [&](auto& r) { return game.OnUnitAction(r, sender); }));
        EXPECT_EQ(game.GetDroppedRecordBlocks(), dropped + 2);
    }
    EXPECT_FLOAT_EQ(game.GetPlayer(1)->GetAssembly(3)->GetFuel(), 1.0f);
}

TEST_F(RecordsPeerTest, TheServersBlockIsTheClientsRecord)
{
    EntityBasic::NetBlock block = SampleBlock();
    block.owner = 2;
    ASSERT_TRUE(ReadFrom(StateAction(1, 4, 1, block), [&](auto& r) { return game.OnUnitAction(r, -1); }));
    const EntityBasic* record = game.GetPlayer(1)->GetAssembly(4);
    EXPECT_EQ(record->GetStyleId(), 812);
    EXPECT_EQ(record->GetFlags(), block.flags);
    EXPECT_EQ(record->GetFlags2(), 0x400u);
    EXPECT_FLOAT_EQ(record->GetHealth(), 0.0f);
    EXPECT_FLOAT_EQ(record->GetFuelAmount(), 22.5f);
    EXPECT_EQ(record->GetPlayer(), game.FindPlayerById(2));
}

} // namespace
