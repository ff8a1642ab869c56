// The unit records' save blocks per class (plain, mirror, Rizir, Roridu):
// written, read into a fresh record and written again byte for byte; the
// slot byte 255, the kind written twice, the owner byte of a record without
// owner, and blocks that are refused whole with one line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Records/CarrierMirrorBasic.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/RizirBasic.h"
#include "ZeveDed/Entities/Records/RoriduBasic.h"
#include "ZeveDed/Entities/Records/VehicleBasic.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "core/qlr_serialize.h"
#include "support/log_capture.h"
#include "support/memory_save.h"
#include "support/shipped_carrier_rows.h"
#include "support/identity.h"

namespace {

using game::EntityBasic;

// Two sides the owner byte is looked up among (identifiers 1 and 2).
struct Sides {
    VHPlayer first{1, "Me"};
    VHPlayer second{2, "Enemy"};
    static game::UnitOwner* Find(void* context, unsigned id)
    {
        auto* sides = static_cast<Sides*>(context);
        return id == 1 ? static_cast<game::UnitOwner*>(&sides->first)
                       : id == 2 ? static_cast<game::UnitOwner*>(&sides->second) : nullptr;
    }
};

std::vector<unsigned char> BlockOf(const EntityBasic& record)
{
    MemorySave save;
    EXPECT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { record.WriteBlock(out); }));
    return save.Bytes();
}

bool ReadInto(EntityBasic& record, const std::vector<unsigned char>& bytes, Sides& sides)
{
    MemorySave save;
    save.SetBytes(bytes);
    bool taken = false;
    const bool loaded =
        save.Load([&](qlr::SerializeInputAdapter& in) { taken = record.ReadBlock(in, &Sides::Find, &sides); });
    return loaded && taken;
}

// A record of each class with every saved field away from its start value.
void Fill(EntityBasic& record, Sides& sides)
{
    record.SetSlot(5);
    record.ClearFlags(~0u);
    record.SetFlags(EntityBasic::Active | EntityBasic::Launched | EntityBasic::Listed);
    record.SetFlags2(0x10000040u);
    record.SetPlayer(&sides.second);
    record.AddUpgradeFlags(0x11);
    record.SetStyleId(4321);
    record.SetHealth(0.75f);
    record.SetFuelCapacity(120.0f);
    record.SetFuel(0.5f);
    record.SetPosition(qlr::Vector3(10.0f, -20.0f, 3.5f));
    record.GetEquip().equipped[1] = 7001;
    record.GetEquip().itemClass[1] = 1;
    record.GetEquip().equipped[4] = 7002;
    record.GetEquip().itemClass[4] = 2;
    record.SetCarrierIndex(3);
    if (auto* vehicle = dynamic_cast<game::VehicleBasic*>(&record))
        vehicle->SetGunnerState(2);
}

TEST(RecordsSaveTest, EachClassWritesReadsAndWritesTheSameBytes)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<EntityBasic>()> make;
    };
    const Case cases[] = {
        {"plain", [] { return std::make_unique<EntityBasic>(EntityBasic::KindCarrier, -1); }},
        {"mirror", [] { return std::make_unique<game::CarrierMirrorBasic>(); }},
        {"rizir", [] { return std::make_unique<game::RizirBasic>(); }},
        {"roridu", [] { return std::make_unique<game::RoriduBasic>(); }},
    };
    std::map<std::string, size_t> sizes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sides sides;
        std::unique_ptr<EntityBasic> record = c.make();
        Fill(*record, sides);
        const std::vector<unsigned char> first = BlockOf(*record);
        std::unique_ptr<EntityBasic> loaded = c.make();
        ASSERT_TRUE(ReadInto(*loaded, first, sides));
        EXPECT_EQ(BlockOf(*loaded), first);
        EXPECT_EQ(loaded->GetSlotIndex(), 5);
        EXPECT_EQ(identity::SerialOf(loaded->GetPlayer()), identity::SerialOf(&sides.second));
        EXPECT_EQ(loaded->GetFlags2(), 0x10000040u);
        EXPECT_FLOAT_EQ(loaded->GetFuelAmount(), 60.0f);
        EXPECT_EQ(loaded->GetPosition().y, -20.0f);
        // The mirror keeps no equipment; the others keep the items and
        // classes, not the slot definitions.
        EXPECT_EQ(loaded->GetEquip().equipped[1], std::string(c.name) == "mirror" ? -1 : 7001);
        EXPECT_EQ(loaded->GetCarrierIndex(), loaded->HasEquipmentSlots() ? 3 : 0);
        if (const auto* vehicle = dynamic_cast<const game::VehicleBasic*>(loaded.get()))
            EXPECT_EQ(vehicle->GetGunnerState(), 2) << "the kept weapon position";
        sizes[c.name] = first.size();
    }
    // The mirror's block is the common part only, a vehicle's is longer;
    // the Rizir and the Roridu write the same fields.
    EXPECT_LT(sizes["mirror"], sizes["plain"]);
    EXPECT_LT(sizes["plain"], sizes["rizir"]);
    EXPECT_EQ(sizes["rizir"], sizes["roridu"]);
}

// The values of a block as a reader sees them, in the order written.
struct Fields {
    unsigned slot = 0;
    unsigned kind1 = 0, flags = 0, flags2 = 0, upgrade = 0, style = 0, kind2 = 0;
    unsigned owner = 0;
};

Fields FieldsOf(const std::vector<unsigned char>& bytes)
{
    Fields f;
    MemorySave save;
    save.SetBytes(bytes);
    EXPECT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
        f.slot = in.ReadUInt8();
        in.ReadReference(qlr::MakeTypeCode('I', 'N', 'S', 'T'));
        f.kind1 = in.ReadUInt32();
        f.flags = in.ReadUInt32();
        f.flags2 = in.ReadUInt32();
        f.upgrade = in.ReadUInt32();
        f.style = in.ReadUInt32();
        f.kind2 = in.ReadUInt32();
        for (int i = 0; i < 6; ++i)
            in.ReadFloat();
        qlr::Vector3 position;
        in.ReadVector3(position);
        f.owner = in.ReadUInt8();
    }));
    return f;
}

// A block written by hand: the common part with two kinds, then the
// equipment of five empty slots.
std::vector<unsigned char> HandBlock(unsigned slot, unsigned kind1, unsigned kind2, unsigned owner, float health)
{
    MemorySave save;
    EXPECT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) {
        out.WriteUInt8(qlr::uchar(slot));
        out.WriteReference(qlr::MakeTypeCode('I', 'N', 'S', 'T'), nullptr);
        out.WriteUInt32(kind1);
        out.WriteUInt32(0x84);
        out.WriteUInt32(0x40);
        out.WriteUInt32(0);
        out.WriteUInt32(0xFFFFFFFFu);
        out.WriteUInt32(kind2);
        for (float value : {health, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f})
            out.WriteFloat(value);
        out.WriteVector3(qlr::Vector3(0.0f, 0.0f, 0.0f));
        out.WriteUInt8(qlr::uchar(owner));
        for (int i = 0; i < 5; ++i) {
            out.WriteUInt32(0xFFFFFFFFu);
            out.WriteUInt32(0);
        }
    }));
    return save.Bytes();
}

TEST(RecordsSaveTest, SlotByteKindTwiceAndTheOwnerByte)
{
    Sides sides;
    // A record outside any list saves its slot as 255 and reads it as -1.
    EntityBasic loose;
    ASSERT_EQ(loose.GetSlotIndex(), -1);
    const std::vector<unsigned char> looseBlock = BlockOf(loose);
    EXPECT_EQ(FieldsOf(looseBlock).slot, 255u);
    EntityBasic listed(EntityBasic::KindRizir, -1);
    listed.SetSlot(3);
    ASSERT_TRUE(ReadInto(listed, looseBlock, sides));
    EXPECT_EQ(listed.GetSlotIndex(), -1);
    EXPECT_EQ(listed.GetSlot(), EntityBasic::NoSlot);

    // The kind is written twice; the second one is the one read.
    EntityBasic roridu(EntityBasic::KindRoridu, -1);
    const Fields written = FieldsOf(BlockOf(roridu));
    EXPECT_EQ(written.kind1, 4u);
    EXPECT_EQ(written.kind2, 4u);
    EntityBasic twice;
    ASSERT_TRUE(ReadInto(twice, HandBlock(2, 3, 4, 1, 1.0f), sides));
    EXPECT_EQ(twice.GetKind(), EntityBasic::KindRoridu);
    EXPECT_EQ(twice.GetSlotIndex(), 2);
    EXPECT_EQ(identity::SerialOf(twice.GetPlayer()), identity::SerialOf(&sides.first));

    // A record without owner writes 255 and loads without owner, even
    // where a player 1 exists.
    EXPECT_EQ(FieldsOf(looseBlock).owner, 255u);
    EntityBasic owned;
    owned.SetPlayer(&sides.first);
    ASSERT_TRUE(ReadInto(owned, looseBlock, sides));
    EXPECT_EQ(owned.GetPlayer(), nullptr);
    EntityBasic ofTwo;
    ofTwo.SetPlayer(&sides.second);
    EXPECT_EQ(FieldsOf(BlockOf(ofTwo)).owner, 2u);
    // An owner byte that names no player loads as none.
    EntityBasic unknown;
    ASSERT_TRUE(ReadInto(unknown, HandBlock(0, 1, 1, 9, 1.0f), sides));
    EXPECT_EQ(unknown.GetPlayer(), nullptr);
}

// The save with the first float of these bits replaced by others.
std::vector<unsigned char> WithFloat(std::vector<unsigned char> bytes, float from, float to)
{
    unsigned char a[4], b[4];
    std::memcpy(a, &from, 4);
    std::memcpy(b, &to, 4);
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], a, 4) == 0) {
            std::memcpy(&bytes[i], b, 4);
            return bytes;
        }
    ADD_FAILURE() << "no such float in the save";
    return bytes;
}

// The lines of the capture that report a refusal.
std::vector<std::string> Refusals(const LogCapture& log)
{
    std::vector<std::string> lines;
    for (const std::string& line : log.lines)
        if (line.find("!!! ") != std::string::npos)
            lines.push_back(line);
    return lines;
}

TEST(RecordsSaveTest, ABrokenBlockIsRefusedWholeWithOneLineAndTheListStays)
{
    Sides sides;
    sides.first.BuildAssemblies(ShippedCarrierRows());
    std::vector<std::vector<unsigned char>> before;
    for (unsigned slot = 0; slot < sides.first.GetAssemblyCount(); ++slot)
        before.push_back(BlockOf(*sides.first.GetAssembly(slot)));

    // A Rizir's block with a health that is out of range or no number,
    // offered to the list's first Rizir record.
    game::RizirBasic written;
    Fill(written, sides);
    written.SetHealth(0.75f);
    const std::vector<unsigned char> good = BlockOf(written);
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* why;
    };
    const Case cases[] = {
        {"health past one", WithFloat(good, 0.75f, 1.5f), "health outside 0..1"},
        {"health not a number", WithFloat(good, 0.75f, std::numeric_limits<float>::quiet_NaN()),
         "a value is not a number"},
        {"fuel below zero", WithFloat(good, 0.5f, -0.5f), "fuel outside 0..1"},
    };
    EntityBasic* rizir = sides.first.GetAssembly(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_FALSE(ReadInto(*rizir, c.bytes, sides));
        const std::vector<std::string> refusals = Refusals(log);
        ASSERT_EQ(refusals.size(), 1u);
        EXPECT_NE(refusals[0].find(c.why), std::string::npos) << refusals[0];
    }
    {
        // A plain record's block naming a kind past the sixth.
        LogCapture log;
        EntityBasic plain;
        const std::vector<unsigned char> plainBefore = BlockOf(plain);
        EXPECT_FALSE(ReadInto(plain, HandBlock(0, 1, 9, 1, 1.0f), sides));
        const std::vector<std::string> refusals = Refusals(log);
        ASSERT_EQ(refusals.size(), 1u);
        EXPECT_NE(refusals[0].find("unknown kind"), std::string::npos) << refusals[0];
        EXPECT_EQ(BlockOf(plain), plainBefore);
    }
    for (unsigned slot = 0; slot < sides.first.GetAssemblyCount(); ++slot)
        EXPECT_EQ(BlockOf(*sides.first.GetAssembly(slot)), before[slot]) << slot;
    // The unbroken block is taken.
    EXPECT_TRUE(ReadInto(*rizir, good, sides));
    EXPECT_FLOAT_EQ(rizir->GetHealth(), 0.75f);
}

} // namespace
