// The interactive entity's equipment: equipping into slots, duplicates,
// weapon selection by order and by position, the fire trigger, the server's
// messages to the clients' copies and what a copy takes from them, the
// rack's save record, and the list of attached parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "AILib/AIRecords.h"
#include "ZeveDed/Entities/Parts/CPart.h"
#include "ZeveDed/Entities/Interactive/AttachedParts.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "ZeveDed/Entities/Items/Gear.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/Shell/Framework.h"
#include "interactive_bench.h"
#include "net/net_packet.h"
#include "net/qlr_nethost.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "support/identity.h"
#include "support/log_capture.h"
#include "script/qlr_scriptcontext.h"
#include "fixed_ai_records.h"
#include "support/memory_save.h"
#include "support/object_save.h"
#include "world/qlr_entityref.h"

using namespace interactive_test;

namespace {

class EquipmentTest : public InteractiveTest {
protected:
    // The templates of the rack's items in list order.
    static std::vector<int> Held(const game::InteractiveEntity& entity)
    {
        std::vector<int> ids;
        if (entity.GetRack())
            for (const game::Item* item : entity.GetRack()->GetItems())
                ids.push_back(item->GetTemplateId());
        return ids;
    }
    static int Current(const game::InteractiveEntity& entity)
    {
        const game::Item* item = entity.GetCurrentItem();
        return item ? item->GetTemplateId() : -1;
    }
    // What the server queued, as the clients read it.
    static std::vector<unsigned char> Sent(game::InteractiveEntity& entity)
    {
        NetTestPacket packet(256);
        qlr::PacketSerializeOutputAdapter writer(packet.get(), nullptr);
        entity.OnUpdate(1, &writer);
        return packet.Bytes(writer.GetLength());
    }
};

// The rack with real weapons: the impact manager's records of the store's
// rows and the AI's recording records. The holders are registered as the
// scripts' entities are, so that their weapons' references take them.
class WeaponRackTest : public EquipmentTest {
protected:
    void SetUp() override
    {
        EquipmentTest::SetUp();
        if (HasFatalFailure())
            return;
        framework = CreateFramework(nullptr);
        ASSERT_NE(GetImpactManager(), nullptr);
        GetImpactManager()->Init(*store, nullptr);
        chosen = AIRecords::Get();
        AIRecords::Choose(&records);
    }
    void TearDown() override
    {
        for (game::InteractiveEntity* holder : registered)
            qlr::ScriptContext::UnregisterInstance(holder);
        registered.clear();
        AIRecords::Choose(chosen);
        ShutdownFramework();
        EquipmentTest::TearDown();
    }
    std::unique_ptr<BenchInteractive> Holder(const std::string& keys = " player \"1\"\n")
    {
        auto holder = FromKeys(keys);
        qlr::ScriptContext::RegisterInstance(holder.get());
        registered.push_back(holder.get());
        return holder;
    }
    void Forget(game::InteractiveEntity* holder)
    {
        qlr::ScriptContext::UnregisterInstance(holder);
        registered.erase(std::remove(registered.begin(), registered.end(), holder), registered.end());
    }

    Framework* framework = nullptr;
    FixedAIRecords records;
    AIRecords* chosen = nullptr;
    std::vector<game::InteractiveEntity*> registered;
};

TEST_F(WeaponRackTest, AWeaponRowEquipsAsAWeaponWithItsRowsMountOwnerAndAIData)
{
    auto unit = Holder();
    ASSERT_TRUE(unit->CreateAI(false));
    auto* weapon = dynamic_cast<game::Weapon*>(unit->Equip(1, 506, true));
    ASSERT_NE(weapon, nullptr) << LogText();
    ASSERT_NE(weapon->GetClass(), nullptr);
    EXPECT_TRUE(weapon->GetClass()->IsInherited("Weapon")) << "made by the scripts' class";
    EXPECT_EQ(weapon->GetWorld(), nullptr) << "no world lists it";
    EXPECT_EQ(weapon->GetTemplateId(), 506);
    ASSERT_NE(weapon->GetMountPoint(), nullptr);
    EXPECT_EQ(weapon->GetMountPoint()->ID, 71) << "the slot's mount point";
    EXPECT_FLOAT_EQ(weapon->GetRange(), 2.0f * 100.0f * 32.0f) << "the mount's share of the data's range";
    EXPECT_EQ(identity::SerialOf(weapon->GetHolder()), identity::SerialOf(unit.get()));
    EXPECT_EQ(identity::SerialOf(weapon->GetOwnerEntity()), identity::SerialOf(unit.get()));
    ASSERT_NE(weapon->GetOwnerPlayer(), nullptr);
    EXPECT_EQ(weapon->GetOwnerPlayer()->GetOwnerId(), unit->GetHolderOwner()->GetOwnerId()) << "the holder's side";
    EXPECT_NE(weapon->GetAIWeapon(), nullptr) << "the holder had its AI object";
    EXPECT_EQ(identity::SerialOf(unit->GetRack()->GetSlot(1)), identity::SerialOf(weapon));
    EXPECT_EQ(unit->GetRack()->SlotOf(weapon), 1);

    // Equipped before the holder has an AI object, the weapon gets its AI
    // data when the items are switched on; they are then active.
    auto later = Holder();
    auto* second = dynamic_cast<game::Weapon*>(later->Equip(1, 506, true));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetAIWeapon(), nullptr);
    EXPECT_FALSE(game::EquipmentRack::IsActive(second));
    ASSERT_TRUE(later->CreateAI(false));
    later->EnableItems();
    EXPECT_NE(second->GetAIWeapon(), nullptr);
    EXPECT_TRUE(second->HasState(game::Weapon::WEAPON_ACTIVE));
    // A row of no weapon, hook, capsule or shield makes a gear.
    game::Item* gear = later->Equip(0, 501, true);
    ASSERT_NE(dynamic_cast<game::Gear*>(gear), nullptr);
    EXPECT_TRUE(gear->GetClass()->IsInherited("Gear"));
}

TEST_F(WeaponRackTest, AWeaponGoesWithItsUnequipOrItsHolderAndLeavesTheRackWhenDeletedElsewhere)
{
    auto unit = Holder();
    qlr::EntityRef first(unit->Equip(1, 506, true));
    ASSERT_NE(first.Get(), nullptr);
    EXPECT_NE(unit->Unequip(506, true), nullptr);
    EXPECT_EQ(first.Get(), nullptr) << "deleted through its class";
    EXPECT_EQ(unit->GetRack(), nullptr) << "the last item freed the rack";

    // Deleted by anyone else, the weapon leaves the slot, the list, the
    // current item and the aim item; the next item becomes current.
    game::Item* second = unit->Equip(1, 506, true);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(unit->Equip(0, 501, true), nullptr);
    unit->GetRack()->m_current = second;
    unit->GetRack()->m_typeOneItem = second;
    unit->SetAimItem(second);
    second->Delete();
    EXPECT_EQ(Held(*unit), std::vector<int>{501});
    EXPECT_EQ(unit->GetRack()->GetSlot(1), nullptr);
    EXPECT_EQ(unit->GetRack()->m_typeOneItem, nullptr);
    EXPECT_EQ(Current(*unit), 501);
    EXPECT_EQ(unit->GetAimItem(), nullptr);

    // The holder's deletion takes its items along.
    qlr::EntityRef third(unit->Equip(1, 506, true));
    ASSERT_NE(third.Get(), nullptr);
    Forget(unit.get());
    unit.reset();
    EXPECT_EQ(third.Get(), nullptr);
}

TEST_F(WeaponRackTest, TheRackRecordKeepsAWeaponWithItsState)
{
    auto unit = Holder();
    auto* weapon = dynamic_cast<game::Weapon*>(unit->Equip(1, 506, true));
    ASSERT_NE(weapon, nullptr);
    game::EquipmentRack* rack = unit->GetRack();
    // Turned to its mount's limit of 30 degrees, with 12 rounds.
    weapon->AimAt(qlr::Vector3(0.0f, 1000.0f, 0.0f), 0.0f, 1.0f, false);
    ASSERT_NEAR(weapon->GetYaw(), 30.0f, 1e-3f);
    weapon->SetAmmo(12);

    ObjectSave save;
    std::vector<ObjectSave::Entry<void>> objects{{qlr::Entity::INSTANCE_TAG, rack},
                                                 {qlr::Entity::INSTANCE_TAG, static_cast<qlr::Instance*>(weapon)}};
    ASSERT_TRUE(save.Save<void>(objects, [&](qlr::SerializeOutputAdapter& out, void* object) {
        if (object == rack)
            rack->Write(out);
        else
            weapon->Serialize(out);
    }));
    game::EquipmentRack copy(unit.get(), 2);
    game::Weapon* target = MakeWeapon(-1);
    ASSERT_NE(target, nullptr);
    std::vector<void*> targets{&copy, static_cast<qlr::Instance*>(target)};
    bool read = false;
    ASSERT_TRUE(save.Load<void>(targets, [&](qlr::SerializeInputAdapter& in, void* object) {
        if (object == &copy)
            read = copy.Read(in);
        else
            target->Serialize(in);
    }));
    ASSERT_TRUE(read) << LogText();
    ASSERT_EQ(copy.GetItems().size(), 1u);
    auto* restored = dynamic_cast<game::Weapon*>(copy.GetItems()[0]);
    ASSERT_NE(restored, nullptr) << "the rack names the weapon read back";
    EXPECT_EQ(identity::SerialOf(restored), identity::SerialOf(target));
    EXPECT_EQ(identity::SerialOf(copy.GetSlot(1)), identity::SerialOf(restored));
    EXPECT_EQ(identity::SerialOf(copy.m_current), identity::SerialOf(restored));
    EXPECT_EQ(restored->GetTemplateId(), 506);
    ASSERT_NE(restored->GetMountPoint(), nullptr);
    EXPECT_EQ(restored->GetMountPoint()->ID, 71);
    EXPECT_NEAR(restored->GetYaw(), 30.0f, 1e-3f);
    EXPECT_EQ(restored->GetAmmo(), 12);
}

TEST_F(EquipmentTest, EquipTakesAFreeSlotOfTheTypeRecord)
{
    auto unit = FromKeys("");
    ASSERT_NE(unit->Equip(0, 501, true), nullptr);
    EXPECT_EQ(unit->Equip(0, 502, true), nullptr) << "the slot is taken";
    EXPECT_EQ(unit->Equip(2, 502, true), nullptr) << "no such slot";
    EXPECT_EQ(unit->Equip(1, 999, true), nullptr) << "no such item";
    EXPECT_EQ(Held(*unit), std::vector<int>{501});
    ASSERT_NE(unit->GetRack()->GetSlot(0)->GetMountPoint(), nullptr) << "the slot's mount point";
    EXPECT_EQ(unit->GetRack()->GetSlot(0)->GetMountPoint()->Bone, 2);
    EXPECT_EQ(Current(*unit), 501);
    // The last item going frees the rack.
    unit->Unequip(501, true);
    EXPECT_EQ(unit->GetRack(), nullptr);
    EXPECT_EQ(unit->Unequip(501, true), nullptr);
}

TEST_F(EquipmentTest, ADuplicateWithoutCanDuplicateReplacesTheOldItem)
{
    auto unit = FromKeys("");
    game::Item* first = unit->Equip(0, 503, true);
    ASSERT_NE(first, nullptr);
    first->SetAmmo(7);
    first->SetHealth(0.5f);
    game::Item* second = unit->Equip(1, 503, true);
    ASSERT_NE(second, nullptr);
    // The old item is gone (freed once, which the sanitizer watches).
    EXPECT_EQ(Held(*unit), std::vector<int>{503});
    EXPECT_EQ(unit->GetRack()->GetSlot(0), nullptr);
    EXPECT_EQ(identity::SerialOf(unit->GetRack()->GetSlot(1)), identity::SerialOf(second));
    EXPECT_EQ(second->GetAmmo(), 7);
    EXPECT_FLOAT_EQ(second->GetHealth(), 0.5f);
    EXPECT_EQ(identity::SerialOf(unit->GetCurrentItem()), identity::SerialOf(second));
    // A template that may be held twice stays twice.
    auto other = FromKeys("");
    other->Equip(0, 504, true);
    other->Equip(1, 504, true);
    EXPECT_EQ(Held(*other), (std::vector<int>{504, 504}));
}

TEST_F(EquipmentTest, WeaponsCycleByOrderAndTheClickOnlySoundsOnAChange)
{
    auto unit = FromKeys("");
    unit->Equip(0, 501, true);
    // One item: the same item stays and nothing clicks.
    unit->NextWeapon();
    EXPECT_EQ(Current(*unit), 501);
    EXPECT_TRUE(game.sounds.empty());

    unit->Equip(1, 502, true);
    EXPECT_EQ(unit->GetRack()->m_maxOrder, 2);
    std::vector<int> visited{Current(*unit)};
    for (int i = 0; i < 3; ++i) {
        unit->NextWeapon();
        visited.push_back(Current(*unit));
    }
    EXPECT_EQ(visited, (std::vector<int>{501, 502, 501, 502}));
    unit->PreviousWeapon();
    EXPECT_EQ(Current(*unit), 501);
    EXPECT_EQ(game.sounds.size(), 4u);
    // The local player's unit reports the change to the game.
    game.localUnit = unit.get();
    unit->NextWeapon();
    EXPECT_EQ(game.events.back(), "unit_nextw");
    EXPECT_EQ(game.carrierEvents.back(), "unit_nextw");
}

TEST_F(EquipmentTest, WithoutOrdersTheNextSelectableItemIsTaken)
{
    Store({{"Entity", {{617, {{"DefaultStyle", 11}}}}},
           {"EntityStyle", {{11, {{"Entity", 617}}}}},
           {"MountPoint", {{70, {}}, {71, {}}, {72, {}}}},
           {"EntityMountPoint",
            {{1, {{"Entity", 617}, {"MountPoint", 70}}},
             {2, {{"Entity", 617}, {"MountPoint", 71}}},
             {3, {{"Entity", 617}, {"MountPoint", 72}}}}},
           {"Item", {{601, {{"Selectable", 1.0f}, {"Order", -1.0f}}},
                     {602, {{"Selectable", 0.0f}, {"Order", -1.0f}}},
                     {603, {{"Selectable", 1.0f}, {"Order", -1.0f}}}}}});
    auto unit = FromKeys("");
    for (int i = 0; i < 3; ++i)
        unit->Equip(i, 601 + i, true);
    EXPECT_EQ(Current(*unit), 601);
    unit->NextWeapon();
    EXPECT_EQ(Current(*unit), 603) << "the unselectable item is passed over";
    unit->NextWeapon();
    EXPECT_EQ(Current(*unit), 601);
    unit->PreviousWeapon();
    EXPECT_EQ(Current(*unit), 603);
}

TEST_F(EquipmentTest, TheServerTellsItsClientsOfFireAndSelection)
{
    game.server = true;
    // The server's entity lives in the game's world.
    auto unit = std::make_unique<BenchInteractive>();
    unit->InitFromSource(nullptr);
    ASSERT_TRUE(unit->IsOnServer());
    unit->Equip(0, 501, true);
    unit->Equip(1, 502, true);
    // The current gear spends its one charge when its trigger is pulled.
    ASSERT_NE(unit->GetCurrentItem(), nullptr);
    unit->GetCurrentItem()->SetAmmo(1);
    unit->ForceStartFire();
    EXPECT_EQ(unit->GetCurrentItem()->GetAmmo(), 0);
    unit->ForceStartFire();
    unit->NextWeapon();
    unit->SendPositionToClients();
    // Message 3 carries the value as f32, 5 the item's index as u8, 8 a
    // zero word and the velocity; an unchanged trigger sends nothing.
    const std::vector<unsigned char> sent = Sent(*unit);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], 3u) << "three messages";
    EXPECT_EQ(unit->GetPendingMessages(), 0u);

    // A client's copy takes them from the server only.
    game.server = false;
    auto copy = FromKeys("");
    copy->Equip(0, 501, true);
    copy->Equip(1, 502, true);
    NetTestPacket fromPeer(sent);
    qlr::PacketSerializeInputAdapter peerReader(fromPeer.get(), nullptr);
    EXPECT_FALSE(copy->OnMessage(4, 1, &peerReader));
    EXPECT_EQ(Current(*copy), 501);
    EXPECT_EQ(copy->GetDroppedMessages(), 1u);
    NetTestPacket fromServer(sent);
    qlr::PacketSerializeInputAdapter reader(fromServer.get(), nullptr);
    EXPECT_TRUE(copy->OnMessage(qlr::NetHost::SERVER_PEER, 1, &reader));

    EXPECT_EQ(Current(*copy), 502);
    EXPECT_FLOAT_EQ(copy->GetRack()->m_trigger, 1.0f);
}

TEST_F(EquipmentTest, AClientDropsMessagesItCannotTake)
{
    auto copy = FromKeys("");
    copy->Equip(0, 501, true);
    copy->Equip(1, 502, true);
    struct Case {
        const char* what;
        std::function<void(qlr::PacketSerializeOutputAdapter&)> write;
    } cases[] = {
        {"fire value not finite",
         [](qlr::PacketSerializeOutputAdapter& w) {
             w.WriteUByte(1);
             w.WriteUByte(3);
             w.WriteFloat(std::numeric_limits<float>::quiet_NaN());
         }},
        {"index past the rack",
         [](qlr::PacketSerializeOutputAdapter& w) {
             w.WriteUByte(1);
             w.WriteUByte(5);
             w.WriteUByte(2);
         }},
        {"velocity not finite",
         [](qlr::PacketSerializeOutputAdapter& w) {
             w.WriteUByte(1);
             w.WriteUByte(8);
             w.WriteUInt32(0);
             w.WriteVector3(qlr::Vector3(std::numeric_limits<float>::infinity(), 0.0f, 0.0f));
         }},
        {"unknown message",
         [](qlr::PacketSerializeOutputAdapter& w) {
             w.WriteUByte(1);
             w.WriteUByte(9);
         }},
        {"short", [](qlr::PacketSerializeOutputAdapter& w) { w.WriteUByte(2); }},
    };
    unsigned dropped = 0;
    for (const Case& c : cases) {
        NetTestPacket packet(64);
        qlr::PacketSerializeOutputAdapter writer(packet.get(), nullptr);
        c.write(writer);
        NetTestPacket exact(packet.Bytes(writer.GetLength()));
        qlr::PacketSerializeInputAdapter reader(exact.get(), nullptr);
        EXPECT_FALSE(copy->OnMessage(qlr::NetHost::SERVER_PEER, 1, &reader)) << c.what;
        EXPECT_EQ(copy->GetDroppedMessages(), ++dropped) << c.what;
        EXPECT_EQ(Current(*copy), 501) << c.what;
        EXPECT_FLOAT_EQ(copy->GetRack()->m_trigger, 0.0f) << c.what;
    }
}

TEST_F(EquipmentTest, TheRackRecordRestoresItsItemsAndKinds)
{
    auto unit = FromKeys("");
    unit->Equip(0, 501, true);
    unit->Equip(1, 502, true);
    unit->NextWeapon();
    game::EquipmentRack* rack = unit->GetRack();
    rack->m_flags |= game::EquipmentRack::RefreshPending;

    // The rack, then its items, each an object of the save.
    struct Entry {
        game::EquipmentRack* rack = nullptr;
        game::Item* item = nullptr;
    };
    std::vector<Entry> saved{{rack, nullptr}};
    for (game::Item* item : rack->GetItems())
        saved.push_back({nullptr, item});
    ObjectSave save;
    std::vector<ObjectSave::Entry<void>> objects;
    objects.push_back({qlr::Entity::INSTANCE_TAG, rack});
    for (game::Item* item : rack->GetItems())
        objects.push_back({qlr::Entity::INSTANCE_TAG, static_cast<qlr::Instance*>(item)});
    ASSERT_TRUE(save.Save<void>(objects, [&](qlr::SerializeOutputAdapter& out, void* object) {
        if (object == rack)
            rack->Write(out);
        else
            static_cast<game::Item*>(static_cast<qlr::Instance*>(object))->Serialize(out);
    }));

    game::EquipmentRack copy(unit.get(), 2);
    std::vector<void*> targets{&copy};
    for (int i = 0; i < 2; ++i)
        targets.push_back(static_cast<qlr::Instance*>(MakeItem(-1)));
    bool read = false;
    ASSERT_TRUE(save.Load<void>(targets, [&](qlr::SerializeInputAdapter& in, void* object) {
        if (object == &copy)
            read = copy.Read(in);
        else
            static_cast<game::Item*>(static_cast<qlr::Instance*>(object))->Serialize(in);
    }));
    ASSERT_TRUE(read);
    ASSERT_EQ(copy.GetItems().size(), 2u);
    EXPECT_EQ(copy.GetItems()[0]->GetTemplateId(), 501);
    ASSERT_NE(identity::SerialOf(copy.GetItems()[1]), 0u);
    EXPECT_EQ(identity::SerialOf(copy.GetSlot(1)), identity::SerialOf(copy.GetItems()[1]));
    EXPECT_EQ(identity::SerialOf(copy.m_current), identity::SerialOf(copy.GetItems()[1]));
    EXPECT_EQ(copy.m_maxOrder, 2);
    EXPECT_EQ(copy.m_flags, rack->m_flags);
}

TEST_F(EquipmentTest, PartsBeyondTheTableAreRefusedOneWarningEach)
{
    auto owner = FromKeys("");
    qlr::BaseWorld::MakeCurrent(nullptr);
    std::vector<std::unique_ptr<BenchInteractive>> parts;
    for (int i = 0; i < 130; ++i)
        parts.push_back(std::make_unique<BenchInteractive>());
    world->SetCurrent();
    game::AttachedParts list;
    LogCapture log;
    unsigned listed = 0;
    for (unsigned i = 0; i < 131; ++i)
        listed += list.PartsAdd(owner.get(), parts[i < 130 ? i : 129].get(), i, false) ? 1 : 0;
    EXPECT_EQ(listed, 129u);
    EXPECT_EQ(list.GetPairs().size(), 129u);
    unsigned warnings = 0;
    for (const std::string& line : log.lines)
        warnings += line.find("contains more then 128 items") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 2u);
    EXPECT_EQ(identity::SerialOf(parts[3]->GetRootLink()), identity::SerialOf(owner.get()));
    EXPECT_TRUE(parts[3]->IsFlagSet(0x2000));
    // Replacing keeps the count.
    EXPECT_TRUE(list.PartsAdd(owner.get(), parts[129].get(), 5, true));
    EXPECT_EQ(list.GetPairs().size(), 129u);
}

TEST_F(EquipmentTest, TheEntityWorldListsItsUnnamedParts)
{
    fsfix::Write(folder.File("data/worlds/parts.ent"), "$ent Component {\n flags \"32768\"\n coords \"1 0 2\"\n}\n"
                                                       "$ent Component {\n flags \"1\"\n}\n"
                                                       "$ent Component Named {\n flags \"32768\"\n}\n"
                                                       "$ent SuperEntity {\n}\n"
                                                       "$ent SoundPoint {\n}\n"
                                                       "$ent GameEntity {\n}\n");
    qlr::EntityData* data = LoadEntities("$ent InteractiveEntity Owner {\n coords \"0 0 5\"\n}\n");
    ASSERT_NE(data, nullptr);
    auto* owner =
        dynamic_cast<game::InteractiveEntity*>(manager->CreateEntity(world, data->GetEntity(0), qlr::CStr()));
    ASSERT_NE(owner, nullptr);
    const auto listed = [owner] {
        std::vector<unsigned> indexes;
        if (owner->GetParts())
            for (const auto& pair : owner->GetParts()->GetPairs())
                indexes.push_back(pair.index);
        return indexes;
    };
    const auto children = [owner] {
        unsigned n = 0;
        for (const auto& pair : owner->GetParts()->GetPairs())
            n += identity::SerialOf(pair.part->GetParent()) == identity::SerialOf(owner) ? 1 : 0;
        return n;
    };

    // Without kept positions only the flagged, unnamed components come,
    // and they are left in the world beside the owner.
    game::GameEntity::SetKeepSourceIDs(true);
    ASSERT_TRUE(owner->LoadEntityWorld("worlds/parts.ent", false)) << LogText();
    EXPECT_EQ(listed(), std::vector<unsigned>{0});
    EXPECT_EQ(children(), 0u);
    EXPECT_TRUE(game::GameEntity::KeepsSourceIDs()) << "the switch is restored";
    game::GameEntity* component = owner->GetParts()->GetPairs()[0].part;
    EXPECT_TRUE(component->IsFlagSet(0x2000)) << "marked as a part";
    EXPECT_EQ(component->GetOrigin().x, 1.0f);
    EXPECT_FALSE(game.m_creatingSubEntities);

    // With kept positions every unnamed part but the super entity comes
    // and stays attached; the earlier parts are removed first.
    ASSERT_TRUE(owner->LoadEntityWorld("worlds/parts.ent", true));
    EXPECT_EQ(listed(), (std::vector<unsigned>{0, 1, 4}));
    EXPECT_EQ(children(), 3u);
    // A component of the owner's world is its piece: it passes its hurts on
    // to the owner (as a loose component it would take them itself).
    unsigned pieces = 0;
    for (const auto& pair : owner->GetParts()->GetPairs())
        if (dynamic_cast<game::CPart*>(pair.part)) {
            ++pieces;
            EXPECT_EQ(identity::SerialOf(pair.part->GetOwnerEntity()), identity::SerialOf(owner)) << int(pair.index);
        }
    EXPECT_EQ(pieces, 2u) << "the two components";

    // A world that does not load and a save being loaded make nothing.
    EXPECT_FALSE(owner->LoadEntityWorld("worlds/none.ent", true));
    EXPECT_EQ(owner->GetParts(), nullptr);
    ASSERT_TRUE(owner->LoadEntityWorld("worlds/parts.ent", true));
    game.loading = true;
    EXPECT_FALSE(owner->LoadEntityWorld("worlds/parts.ent", false));
    EXPECT_EQ(listed(), (std::vector<unsigned>{0, 1, 4}));
    game.loading = false;

    // A save holds no parts: its record names them, and a list read from it
    // keeps their indices for the owner's entity world to make them again.
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { owner->GetParts()->Write(out); }));
    game::AttachedParts read;
    bool ok = false;
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { ok = read.Read(in); }));
    ASSERT_TRUE(ok);
    EXPECT_TRUE(read.GetPairs().empty());
    ASSERT_TRUE(read.HasPartsToRemake());
    for (unsigned index : {0u, 1u, 4u})
        EXPECT_TRUE(read.IsToRemake(index)) << index;
    EXPECT_FALSE(read.IsToRemake(2));
    read.EndRemake();
    EXPECT_FALSE(read.HasPartsToRemake());
}

// The item, crew, stance and behaviour natives as the scripts call them, on
// characters the scripts' class makes (template list 108).
class ItemNativesTest : public EquipmentTest {
protected:
    void SetUp() override
    {
        EquipmentTest::SetUp();
        Store({{"Entity", {{108, {{"DefaultStyle", 11}}}}},
               {"EntityStyle", {{11, {{"Entity", 108}}}, {12, {{"Entity", 108}}}}},
               {"MountPoint", {{70, {}}, {71, {}}}},
               {"EntityMountPoint",
                {{1, {{"Entity", 108}, {"MountPoint", 70}}}, {2, {{"Entity", 108}, {"MountPoint", 71}}}}},
               {"Item", {{501, {{"Selectable", 1.0f}}}, {502, {{"Selectable", 1.0f}}}}},
               {"ItemMountPoint", {{1, {{"Item", 501}, {"MountPoint", 70}}}, {2, {{"Item", 502}, {"MountPoint", 71}}}}}});
    }
    std::string Script() const override
    {
        return "int held;\nint ammo;\nfloat skill;\nint stance;\nint healer;\nint before;\n"
               "void Arm(InteractiveEntity e)\n{\n    e.AddEquipment(502);\n    e.ClearEquipment(501);\n"
               "    before = e.HasEquip(502);\n}\n"
               "void Use(InteractiveEntity e)\n{\n    held = e.HasEquip(502);\n    e.AddAmmo(7);\n"
               "    ammo = e.GetAmmo();\n    e.UseItem(502);\n    e.SetSkill(0.25);\n    skill = e.GetSkill();\n"
               "    e.SetStance(3);\n    stance = e.GetStance();\n    e.EnableBehavior(\"hEaLeR\");\n"
               "    healer = e.IsHealer();\n    e.SetFuel(0.5);\n    e.ForceStartFire();\n}\n"
               "void Calm(InteractiveEntity e)\n{\n    e.ForceStopFire();\n    e.ClearBehavior();\n"
               "    healer = e.IsHealer();\n    e.EnableMaterialRemap();\n    e.EquipStyle(12);\n}\n";
    }
};

TEST_F(ItemNativesTest, EquipmentChangesWaitForTheDeferredCalls)
{
    Made unit = Character();
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(unit->Equip(0, 501, true), nullptr) << LogText();
    ASSERT_TRUE(Call("Arm", *unit)) << LogText();
    EXPECT_EQ(IntOf("before"), 0) << "nothing changes inside the script's call";
    EXPECT_EQ(Held(*unit), std::vector<int>{501});
    EXPECT_EQ(game.deferred.GetCallCount(), 2u);
    game.deferred.Execute();
    EXPECT_EQ(Held(*unit), std::vector<int>{502});
    EXPECT_EQ(Current(*unit), 502) << "the removal selects the remaining item";

    // A deleted entity's posted changes are withdrawn with it.
    Made gone = Character();
    ASSERT_TRUE(Call("Arm", *gone));
    EXPECT_EQ(game.deferred.GetCallCount(), 2u);
    gone.reset();
    EXPECT_EQ(game.deferred.GetCallCount(), 0u);
    game.deferred.Execute();
}

TEST_F(ItemNativesTest, ItemCrewAndBehaviourNativesReachTheRackAndTheAI)
{
    Made unit = Character();
    ASSERT_NE(unit, nullptr);
    // Without AI object and rack the natives answer their defaults.
    ASSERT_TRUE(Call("Use", *unit));
    EXPECT_EQ(IntOf("held"), 0);
    EXPECT_EQ(IntOf("ammo"), 0);
    EXPECT_EQ(IntOf("stance"), 1);
    EXPECT_EQ(IntOf("healer"), 0);

    ASSERT_NE(unit->Equip(1, 502, true), nullptr);
    unit->EnableComplex();
    ASSERT_NE(unit->GetAI(), nullptr);
    game.players[1]->skillFactor = 2.0f;
    ASSERT_TRUE(Call("Use", *unit));
    EXPECT_EQ(IntOf("held"), 1);
    EXPECT_EQ(IntOf("ammo"), 7);
    EXPECT_LT(unit->GetCurrentItem()->GetAmmo(), 7) << "UseItem and ForceStartFire pull the trigger";
    EXPECT_FLOAT_EQ(unit->GetRack()->m_trigger, 1.0f);
    EXPECT_FLOAT_EQ(FloatOf("skill"), 0.5f) << "the crew's skill times its player's factor";
    EXPECT_EQ(IntOf("stance"), 3);
    EXPECT_EQ(IntOf("healer"), 1) << "the behaviour's name is compared without case";
    EXPECT_FLOAT_EQ(unit->GetFuel(), 0.5f);

    ASSERT_TRUE(Call("Calm", *unit));
    EXPECT_FLOAT_EQ(unit->GetRack()->m_trigger, 0.0f);
    EXPECT_EQ(IntOf("healer"), 0);
    EXPECT_NE(unit->GetTraits() & game::InteractiveEntity::RemapPending, 0u);
    ASSERT_NE(unit->GetStyleInfo(), nullptr);
    EXPECT_EQ(unit->GetStyleInfo()->id, 12);
    EXPECT_EQ(unit->GetOwner()->GetStyleId(), 12);
}

TEST_F(ItemNativesTest, AnEntityOfAWorldFileReadsItsSourceAsItsOwnClass)
{
    qlr::EntityData* data = LoadEntities("$ent Character Pilot {\n player \"1\"\n style \"12\"\n}\n");
    ASSERT_NE(data, nullptr);
    struct Case {
        bool loading;
        int style;
    } cases[] = {{false, 12}, {true, -1}};
    for (const Case& c : cases) {
        game.loading = c.loading;
        Made pilot(dynamic_cast<game::InteractiveEntity*>(manager->CreateEntity(world, data->GetEntity(0), qlr::CStr())));
        game.loading = false;
        ASSERT_NE(pilot, nullptr);
        // The character's own template list gives the style; a save being
        // loaded reads the entity from the save instead.
        EXPECT_EQ(pilot->GetStyleInfo() ? pilot->GetStyleInfo()->id : -1, c.style);
        EXPECT_EQ(pilot->GetOwner() != nullptr, !c.loading);
        if (pilot->GetOwner()) {
            EXPECT_EQ(identity::SerialOf(pilot->GetOwner()->GetPlayer()), identity::SerialOf(game.players[2].get()));
        }
    }
}

} // namespace
