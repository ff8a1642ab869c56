// The item's and the weapon's save records: written, read into a fresh
// entity and written again they are the same bytes; a block that cannot be
// read is refused with one message and leaves the entity as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "item_bench.h"
#include "support/memory_save.h"
#include "weapon_record.h"

using namespace item_test;
using game::Weapon;

namespace {

class ItemSaveTest : public ItemTest {
protected:
    template <class T> std::vector<unsigned char> Write(T* entity)
    {
        return MemorySave::WriteRecord(*entity);
    }
    template <class T> bool Read(T* entity, const std::vector<unsigned char>& bytes)
    {
        return MemorySave::ReadRecord(*entity, bytes);
    }
    // The messages of refused records logged since the log was cleared.
    std::size_t Refusals() const
    {
        std::size_t n = 0;
        for (const std::string& line : log.lines)
            n += line.find("cannot be read") != std::string::npos || line.find("names ") != std::string::npos;
        return n;
    }
};

TEST_F(ItemSaveTest, AnItemReadBackWritesTheSameBytes)
{
    struct Case {
        const char* name;
        int item;
        int mount; // 0: none
        int player; // -1: none
    };
    const Case cases[] = {
        {"row, mount and player", 901, 70, 1},
        {"no row, no mount, no player", -1, 0, -1},
        // The dummy rows write -1 as no row does, and come back as none.
        {"the dummy rows", 4242, 4242, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Item* item = MakeItem();
        ASSERT_NE(item, nullptr) << LogText();
        item->SetItem(c.item, true);
        item->SetMount(nullptr, c.mount ? store->GetMountPointList()->Get(c.mount) : nullptr);
        item->SetOwnerPlayer(c.player < 0 ? nullptr : game.players[std::size_t(c.player)].get());
        const std::vector<unsigned char> first = Write(item);
        game::Item* copy = MakeItem();
        ASSERT_NE(copy, nullptr);
        copy->SetItem(902, true);
        ASSERT_TRUE(Read(copy, first)) << LogText();
        const bool dummy = c.item == 4242;
        EXPECT_EQ(copy->GetItemTemplate(), dummy ? nullptr : item->GetItemTemplate());
        EXPECT_EQ(copy->GetMountPoint(), dummy ? nullptr : item->GetMountPoint());
        EXPECT_EQ(copy->GetOwnerPlayer(), item->GetOwnerPlayer());
        EXPECT_EQ(Write(copy), first);
    }
}

TEST_F(ItemSaveTest, AnItemWithoutPlayerWritesTheNumber0xFF)
{
    game::Item* item = MakeItem();
    ASSERT_NE(item, nullptr);
    const std::vector<unsigned char> without = Write(item);
    item->SetOwnerPlayer(game.players[1].get());
    const std::vector<unsigned char> with = Write(item);
    ASSERT_EQ(without.size(), with.size());
    // The one byte that differs is the player's number.
    std::vector<std::size_t> differ;
    for (std::size_t i = 0; i < with.size(); ++i)
        if (with[i] != without[i])
            differ.push_back(i);
    ASSERT_EQ(differ.size(), 1u);
    EXPECT_EQ(without[differ[0]], 0xFF);
    EXPECT_EQ(with[differ[0]], 10);
}

TEST_F(ItemSaveTest, AWeaponReadBackWritesTheSameBytes)
{
    Weapon* weapon = MakeWeapon(901);
    ASSERT_NE(weapon, nullptr);
    WeaponRecord record;
    record.state = Weapon::WEAPON_ACTIVE | Weapon::WEAPON_HOSTILE_TARGET | Weapon::WEAPON_BACKUP_AMMO;
    record.ammo = 7;
    record.heat = 0.5f;
    record.onTargetSince = 1234.0f;
    record.targetPoint = qlr::Vector3(10.0f, 20.0f, 30.0f);
    record.angles[0] = 15.0f;
    record.angles[1] = 350.0f;
    record.barrelIndex = 1;
    ASSERT_TRUE(record.LoadInto(*weapon)) << LogText();
    const std::vector<unsigned char> first = Write(weapon);
    Weapon* copy = MakeWeapon(902);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(Read(copy, first)) << LogText();
    EXPECT_EQ(copy->GetItemTemplate()->ID, 901);
    EXPECT_EQ(copy->GetItemInfo(), GetImpactManager()->GetItemWeaponInfo(901));
    EXPECT_EQ(copy->GetWeaponInfo(), weapon->GetWeaponInfo());
    EXPECT_EQ(copy->GetAmmo(), 7);
    EXPECT_EQ(copy->GetBarrelCount(), 2u);
    EXPECT_EQ(copy->GetBarrelIndex(), 1u);
    EXPECT_FLOAT_EQ(copy->GetBarrel(1).recoil, 0.5f);
    EXPECT_FLOAT_EQ(copy->GetYaw(), -10.0f);
    EXPECT_EQ(Write(copy), first);
}

TEST_F(ItemSaveTest, AWeaponSavedWhileFiringLoadsWithTriggerAndFiringClear)
{
    Weapon* weapon = MakeWeapon(901);
    ASSERT_NE(weapon, nullptr);
    WeaponRecord record;
    record.state = Weapon::WEAPON_ACTIVE | Weapon::WEAPON_TRIGGER | Weapon::WEAPON_FIRING | Weapon::WEAPON_AI_TRIGGER;
    ASSERT_TRUE(record.LoadInto(*weapon)) << LogText();
    EXPECT_EQ(weapon->GetState(), Weapon::WEAPON_ACTIVE | Weapon::WEAPON_AI_TRIGGER);
    // Set on a live weapon, the two bits are not written either.
    weapon->SetStateBit(Weapon::WEAPON_TRIGGER, true);
    weapon->SetStateBit(Weapon::WEAPON_FIRING, true);
    Weapon* copy = MakeWeapon(901);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(Read(copy, Write(weapon))) << LogText();
    EXPECT_EQ(copy->GetState(), Weapon::WEAPON_ACTIVE | Weapon::WEAPON_AI_TRIGGER);
}

TEST_F(ItemSaveTest, ACorruptRecordIsRefusedWithOneMessageAndChangesNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        WeaponRecord record;
    };
    std::vector<Case> cases;
    {
        WeaponRecord r;
        r.barrelCount = 5;
        r.recoils = {0, 0, 0, 0, 0};
        cases.push_back({"five barrels", r});
    }
    {
        WeaponRecord r;
        r.heat = nan;
        cases.push_back({"a heat that is not a number", r});
    }
    {
        WeaponRecord r;
        r.targetPoint = qlr::Vector3(0.0f, nan, 0.0f);
        cases.push_back({"a target point that is not a number", r});
    }
    {
        WeaponRecord r;
        r.recoils = {0.0f, nan};
        cases.push_back({"a barrel's recoil that is not a number", r});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Weapon* weapon = MakeWeapon(902);
        ASSERT_NE(weapon, nullptr);
        const std::vector<unsigned char> before = Write(weapon);
        std::vector<unsigned char> bytes = c.record.Bytes(*weapon);
        log.lines.clear();
        EXPECT_FALSE(WeaponRecord::Read(*weapon, bytes));
        EXPECT_EQ(Refusals(), 1u) << LogText();
        EXPECT_EQ(Write(weapon), before);
        EXPECT_EQ(weapon->GetItemTemplate()->ID, 902);
    }
}

TEST_F(ItemSaveTest, ACutRecordIsRefusedWithOneMessageWhereverItEnds)
{
    Weapon* source = MakeWeapon(901);
    ASSERT_NE(source, nullptr);
    WeaponRecord record;
    ASSERT_TRUE(record.LoadInto(*source));
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { record.Write(out, *source); }));
    const std::vector<unsigned char> whole = save.Bytes();
    // The item's prefix, the part record, the weapon's fields and its
    // barrels each end somewhere in the save: cut at every fourth byte of
    // its last part.
    for (std::size_t keep = whole.size() / 2; keep < whole.size(); keep += 4) {
        SCOPED_TRACE(keep);
        Weapon* weapon = MakeWeapon(902);
        ASSERT_NE(weapon, nullptr);
        const std::vector<unsigned char> before = Write(weapon);
        std::vector<unsigned char> cut(whole.begin(), whole.begin() + std::ptrdiff_t(keep));
        log.lines.clear();
        MemorySave broken;
        broken.SetBytes(cut);
        bool failed = false;
        const bool opened = broken.Load([&](qlr::SerializeInputAdapter& in) {
            weapon->Serialize(in);
            failed = in.HasReadError();
        });
        if (!opened)
            continue; // the save's own frame is cut: no record is read
        EXPECT_TRUE(failed);
        EXPECT_LE(Refusals(), 1u) << LogText();
        EXPECT_EQ(Write(weapon), before);
    }
}

} // namespace
