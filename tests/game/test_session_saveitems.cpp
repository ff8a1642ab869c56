// The items an island's entity holds go into a save with it and come back
// held by the restored entity: the same items in the same slots and kinds,
// each with its holder, row, mount and state, out of every world.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Items/Item.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "ZeveDed/Entities/Records/EntityTemplateDescriptor.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/SaveInfo.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateRecords.h"
#include "island_save_session.h"
#include "support/identity.h"
#include "support/recording_ui.h"
#include "support/save_writer.h"
#include "template_cache.h"
#include "world/qlr_baseworld.h"

using namespace bridge_test;

namespace {

const char* const kHeldItemsScript = R"(
class MyGame extends CGame
{
}
class Gate extends Turret
{
}
)";

constexpr const char* kHeldItemsCache = "held_items";
// The list of the turrets' type record.
constexpr int kTurretList = 4;
// The turrets' type record and its two mounts; the weapon and the gear.
constexpr int kWeaponItem = 506;
constexpr int kGearItem = 801;
constexpr int kWeaponMount = 70;
constexpr int kGearMount = 71;

class HeldItemsSave : public IslandSaveSession {
protected:
    void SetUp() override
    {
        IslandSaveSession::SetUp();
        Definitions("<entdef class=\"World\"/>\n<entdef class=\"Gate\"/>\n<entdef class=\"IslandModel\"/>\n");
        ASSERT_TRUE(LoadAndBind(kHeldItemsScript)) << LogText();
        game::EntityTemplateDescriptor::ForgetAll();
        const int list = kTurretList;
        cache = TemplateCache(
            {{"Entity", {{list, {}}}},
             {"MountPoint", {{kWeaponMount, {{"Bone", -1.0f}}}, {kGearMount, {{"Bone", -1.0f}}}}},
             {"EntityMountPoint",
              {{1, {{"Entity", list}, {"MountPoint", kWeaponMount}}},
               {2, {{"Entity", list}, {"MountPoint", kGearMount}}}}},
             {"Item",
              {{kWeaponItem, {{"Selectable", 1.0f}, {"Weapon", 40}, {"WeaponData", 41}}}, {kGearItem, {}}}},
             {"Weapon", {{40, {}}}},
             {"WeaponData", {{41, {{"Ammo", 20}, {"Range", 100.0f}}}}},
             {"ItemMountPoint",
              {{1, {{"Item", kWeaponItem}, {"MountPoint", kWeaponMount}}},
               {2, {{"Item", kGearItem}, {"MountPoint", kGearMount}}}}}},
            kHeldItemsCache);
        store = std::make_unique<DataTemplateStore>("", cache.data(), cache.size(), kHeldItemsCache);
        ASSERT_EQ(store->Result, 0);
        ui = std::make_unique<RecordingUIManager>();
        StartIsland("$ent World Mission {\n}\n$ent Gate Gate1 {\n}\n", ui.get(), false);
    }
    void TearDown() override
    {
        IslandSaveSession::TearDown();
        game::EntityTemplateDescriptor::ForgetAll();
        store.reset();
    }
    game::InteractiveEntity* Gate() const
    {
        qlr::BaseWorld* world = game->GetActionWorld();
        return world ? dynamic_cast<game::InteractiveEntity*>(world->FindNamedEntity(qlr::CStr("Gate1"))) : nullptr;
    }
    std::string SaveAndRead(const char* name)
    {
        SaveInfo record("Medusa", savefix::Date(2026, 1, 1), SAVE_USER, SAVE_RECORD_VERSION, name, false);
        EXPECT_TRUE(game->Save(record)) << LogText();
        return fsfix::ReadFileText(folder.File(std::string("saves/") + name + ".save"));
    }

    std::vector<uint8_t> cache;
    std::unique_ptr<DataTemplateStore> store;
    std::unique_ptr<RecordingUIManager> ui;
};

// What the test compares of a held item.
struct HeldItem {
    int slot;
    int templateId;
    int mount;
    bool weapon;
    int ammo;
    bool current;
    unsigned holder;
    bool inWorld;
};

std::vector<HeldItem> Held(game::InteractiveEntity& holder)
{
    std::vector<HeldItem> held;
    const game::EquipmentRack* rack = holder.GetRack();
    if (!rack)
        return held;
    for (game::Item* item : rack->GetItems())
        held.push_back({rack->SlotOf(item), item->GetTemplateId(),
                        item->GetMountPoint() ? item->GetMountPoint()->ID : -1, dynamic_cast<game::Weapon*>(item) != nullptr,
                        item->GetAmmo(), rack->m_current == item, identity::SerialOf(item->GetHolder()),
                        item->GetWorld() != nullptr});
    return held;
}

TEST_F(HeldItemsSave, AHoldersItemsComeBackHeldInTheirSlotsWithTheirState)
{
    game::InteractiveEntity* gate = Gate();
    ASSERT_NE(gate, nullptr);
    game::Item* weapon = gate->Equip(0, kWeaponItem, true);
    game::Item* gear = gate->Equip(1, kGearItem, true);
    ASSERT_TRUE(weapon && gear) << LogText();
    ASSERT_NE(dynamic_cast<game::Weapon*>(weapon), nullptr);
    weapon->SetAmmo(7);
    gate->GetRack()->SelectByIndex(0);
    const std::vector<HeldItem> saved = Held(*gate);
    ASSERT_EQ(saved.size(), 2u);
    ASSERT_FALSE(SaveAndRead("held_check").empty());
    weapon->SetAmmo(1);

    ASSERT_TRUE(game->LoadGame("held_check")) << game->GetMessageText() << LogText();
    game::InteractiveEntity* back = Gate();
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->GetRack(), nullptr) << LogText();
    const std::vector<HeldItem> loaded = Held(*back);
    ASSERT_EQ(loaded.size(), saved.size()) << LogText();
    for (size_t i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loaded[i].slot, saved[i].slot);
        EXPECT_EQ(loaded[i].templateId, saved[i].templateId);
        EXPECT_EQ(loaded[i].mount, saved[i].mount);
        EXPECT_EQ(loaded[i].weapon, saved[i].weapon);
        EXPECT_EQ(loaded[i].ammo, saved[i].ammo);
        EXPECT_EQ(loaded[i].current, saved[i].current);
        EXPECT_EQ(loaded[i].holder, back->GetSerial()) << "held by the restored gate";
        EXPECT_FALSE(loaded[i].inWorld) << "a held item belongs to no world";
    }
    EXPECT_EQ(back->GetRack()->GetSlot(0)->GetTemplateId(), kWeaponItem);
    EXPECT_EQ(back->GetRack()->GetSlot(1)->GetTemplateId(), kGearItem);
    EXPECT_EQ(identity::SerialOf(back->GetRack()->GetSlot(0)->GetParent()), back->GetSerial())
        << "the weapon stands on the restored gate";
    EXPECT_EQ(LogText().find("not presented in TOC"), std::string::npos) << LogText();
}

} // namespace
