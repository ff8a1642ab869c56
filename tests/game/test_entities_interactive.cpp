// The interactive entity: its style, owner and storage record from the entity
// file, the spawn layers, the complex cycle with its AI, the tracking
// references, the owner registry, and its save record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "core/qlr_serialize.h"
#include "interactive_bench.h"
#include "resources/qlr_vobject.h"
#include "sound/qlr_xsoundset.h"
#include "sound/sound_fixture.h"
#include "support/log_capture.h"
#include "support/memory_save.h"
#include "support/identity.h"

using namespace interactive_test;

namespace {

std::string InteractiveLogText(const LogCapture& log)
{
    std::string text;
    for (const std::string& line : log.lines)
        text += line + "\n";
    return text;
}

constexpr const char* kStyleWarning = "!!! Attempt to create InteractiveEntity with no entity style!";

class InteractiveEntityTest : public InteractiveTest {};

// The preloaded object the session hands out for the default style's model.
class StyleModelObject : public qlr::VObject {
};

// The session face follows the game object: each change of the game is
// seen, even a game of another kind made where the last one lay.
TEST_F(InteractiveEntityTest, TheSessionFaceFollowsTheGameObject)
{
    EXPECT_EQ(game::InteractiveSession::Get(), static_cast<game::InteractiveSession*>(&game));
    {
        BenchGame plain;
        EXPECT_EQ(game::InteractiveSession::Get(), nullptr);
    }
    EXPECT_EQ(game::InteractiveSession::Get(), static_cast<game::InteractiveSession*>(&game));

    alignas(InteractiveGame) unsigned char place[sizeof(InteractiveGame) > sizeof(BenchGame) ? sizeof(InteractiveGame)
                                                                                             : sizeof(BenchGame)];
    auto* other = new (place) InteractiveGame();
    EXPECT_EQ(game::InteractiveSession::Get(), static_cast<game::InteractiveSession*>(other));
    other->~InteractiveGame();
    auto* plain = new (place) BenchGame();
    EXPECT_EQ(GetGame(), static_cast<GameSession*>(plain));
    EXPECT_EQ(game::InteractiveSession::Get(), nullptr);
    plain->~BenchGame();

    SetGame(nullptr);
    EXPECT_EQ(game::InteractiveSession::Get(), nullptr);
    SetGame(&game);
    EXPECT_EQ(game::InteractiveSession::Get(), static_cast<game::InteractiveSession*>(&game));
}

TEST_F(InteractiveEntityTest, TheStyleComesFromTheEntityFileOrTheDefault)
{
    struct Case {
        const char* keys;
        int style;
        bool warns;
        float maxHealthBase;
    } cases[] = {
        {"", 11, false, 100.0f},
        {" style \"0\"\n", 11, false, 100.0f},
        {" style \"12\"\n", 12, false, 160.0f},
        {" style \"77\"\n", 11, true, 100.0f},
    };
    for (const Case& c : cases) {
        LogCapture log;
        auto entity = FromKeys(c.keys);
        ASSERT_NE(entity->GetStyleInfo(), nullptr) << c.keys;
        EXPECT_EQ(entity->GetStyleInfo()->id, c.style) << c.keys;
        // BaseHP × constant 4369, PlayerHP × constant 4368.
        EXPECT_FLOAT_EQ(entity->GetStyleInfo()->maxHealthBase, c.maxHealthBase) << c.keys;
        EXPECT_EQ(InteractiveLogText(log).find(kStyleWarning) != std::string::npos, c.warns) << c.keys;
        ASSERT_NE(entity->GetOwner(), nullptr);
        EXPECT_EQ(entity->GetOwner()->GetStyleId(), c.style);
    }
    EXPECT_FLOAT_EQ(FromKeys("")->GetStyleInfo()->maxHealthPlayer, 30.0f);
    // Without a type record the entity has no style and nothing is said.
    LogCapture log;
    auto plain = FromKeys(" style \"12\"\n", -1);
    EXPECT_EQ(plain->GetStyleInfo(), nullptr);
    EXPECT_EQ(InteractiveLogText(log).find(kStyleWarning), std::string::npos);
}

TEST_F(InteractiveEntityTest, ThePlayerNumberIsOneBelowTheGamesAndAnUnknownOneIsZero)
{
    struct Case {
        const char* keys;
        unsigned ownerId;
    } cases[] = {
        {"", 10},                 // player 0 is the game's player 1
        {" player \"1\"\n", 20},  // the game's player 2
        {" player \"7\"\n", 10},  // no such player: 0
        {" player \"-3\"\n", 10}, // nor a negative one
    };
    for (const Case& c : cases) {
        auto entity = FromKeys(c.keys);
        ASSERT_NE(entity->GetOwner(), nullptr) << c.keys;
        ASSERT_NE(entity->GetOwner()->GetPlayer(), nullptr) << c.keys;
        EXPECT_EQ(entity->GetOwner()->GetPlayer()->GetOwnerId(), c.ownerId) << c.keys;
        // A record the entity made: bit 2 of its inner state set, bit 4 clear.
        EXPECT_EQ(entity->GetOwner()->m_stateWord & 0x14u, 0x4u);
    }
    // Outside a campaign an island's entity belongs to the controlled side.
    game.hasIsland = true;
    game.islandOwner = game.players[2].get();
    EXPECT_EQ(identity::SerialOf(FromKeys("")->GetOwner()->GetPlayer()), identity::SerialOf(game.players[1].get()));
    game.campaign = true;
    EXPECT_EQ(identity::SerialOf(FromKeys("")->GetOwner()->GetPlayer()), identity::SerialOf(game.players[2].get()));
    // A fixed owner keeps the file's player.
    EXPECT_EQ(identity::SerialOf(FromKeys(" player \"1\"\n spawn \"8\"\n")->GetOwner()->GetPlayer()), identity::SerialOf(game.players[2].get()));
}

TEST_F(InteractiveEntityTest, TheFilesOtherKeysAreTaken)
{
    auto entity = FromKeys(" spawn \"1040\"\n Skill \"0.75\"\n MatRemap \"red\"\n spawnlayer \"4\"\n"
                           " useangle \"30\"\n usedistance \"200\"\n usetime \"4\"\n");
    EXPECT_EQ(entity->GetTraits(), 1040u);
    EXPECT_FLOAT_EQ(entity->m_skill, 0.75f);
    EXPECT_EQ(entity->m_matRemap, "red");
    EXPECT_EQ(entity->GetSpawnLayer(), 4);
    EXPECT_FLOAT_EQ(entity->m_useAngle, 30.0f);
    EXPECT_FLOAT_EQ(entity->m_useDistance, 200.0f);
    EXPECT_FLOAT_EQ(entity->m_useDistanceBase, 200.0f);
    EXPECT_FLOAT_EQ(entity->m_useRate, 0.25f);
    EXPECT_TRUE(entity->IsUsableByEnemy());
    auto defaults = FromKeys("");
    EXPECT_FLOAT_EQ(defaults->m_skill, 0.5f);
    EXPECT_FLOAT_EQ(defaults->m_useRate, 1.0f);
}

TEST_F(InteractiveEntityTest, ASpawnValueOfTwoPlacesAWreck)
{
    // Both may be used by their angle and distance; the wreck may not.
    // The default style's model 95 comes from the session's preloads: its
    // alternative object for the wreck.
    StyleModelObject model;
    game.preloadedModel = &model;
    const std::string use = " useangle \"30\"\n usedistance \"100\"\n";
    auto wreck = FromKeys(" spawn \"2\"\n" + use);
    EXPECT_FLOAT_EQ(wreck->GetHealth(), 0.0f);
    EXPECT_FLOAT_EQ(wreck->GetOwner()->GetHealth(), 0.0f);
    EXPECT_TRUE(wreck->UsesAlternativeModel());
    ASSERT_EQ(game.modelRequests.size(), 1u);
    EXPECT_EQ(game.modelRequests.back(), std::make_pair(95, true));
    EXPECT_NE(dynamic_cast<StyleModelObject*>(wreck->GetVObject()), nullptr) << "the preloaded wreck model";
    EXPECT_FALSE(wreck->IsUseEnabled());
    EXPECT_FALSE(wreck->IsFunctional());
    auto intact = FromKeys(use);
    EXPECT_FLOAT_EQ(intact->GetHealth(), 1.0f);
    EXPECT_FALSE(intact->UsesAlternativeModel());
    EXPECT_EQ(game.modelRequests.back(), std::make_pair(95, false));
    EXPECT_TRUE(intact->IsUseEnabled());
    // A building's wreck keeps its main model.
    auto ruin = FromKeys(" spawn \"2\"\n", 617, true);
    EXPECT_FALSE(ruin->UsesAlternativeModel());
    EXPECT_EQ(game.modelRequests.back(), std::make_pair(95, false));
    // Without a preloaded object the entity keeps none.
    game.preloadedModel = nullptr;
    EXPECT_EQ(FromKeys(" spawn \"2\"\n")->GetVObject(), nullptr);
    for (auto* shown : {wreck.get(), intact.get(), ruin.get()})
        shown->SetObject(nullptr, nullptr);
}

TEST_F(InteractiveEntityTest, SpawnLayerZeroIsInEveryLayerAndHostOnlyFollowsTheHost)
{
    struct Case {
        const char* keys;
        int gameLayer;
        bool host;
        bool active;
    } cases[] = {
        {"", 0, false, true},
        {"", 3, false, true},
        {"", 9, false, true},
        {" spawnlayer \"3\"\n", 3, false, true},
        {" spawnlayer \"3\"\n", 2, false, false},
        {" spawnlayer \"3\"\n spawn \"32\"\n", 3, false, false},
        {" spawnlayer \"3\"\n spawn \"32\"\n", 2, true, true},
    };
    for (const Case& c : cases) {
        game.spawnLayer = c.gameLayer;
        game.networkHost = c.host;
        EXPECT_EQ(FromKeys(c.keys)->IsSpawnLayerActive(), c.active) << c.keys << " in layer " << c.gameLayer;
    }
}

TEST_F(InteractiveEntityTest, EnablingMakesTheAIAndDisablingTearsItDownAndMarksTheEntity)
{
    auto unit = FromKeys("");
    unit->GetOwner()->SetEntityFlag(game::EntityBasic::EntityPhysics, true);
    unit->EnableComplex();
    ASSERT_NE(unit->GetAI(), nullptr);
    EXPECT_EQ(game::EntityAI::Log(), std::vector<std::string>{"create"});
    EXPECT_FALSE(unit->IsComplexlyDisabled());
    EXPECT_EQ(unit->createdLayer, 4) << "the record asks for physics";
    EXPECT_EQ(game.players[1]->notices, std::vector<bool>{true});
    // With an AI object a second enable does nothing.
    unit->EnableComplex();
    EXPECT_EQ(game.players[1]->notices.size(), 1u);

    unit->DisableComplex();
    EXPECT_EQ(unit->GetAI(), nullptr);
    EXPECT_EQ(game::EntityAI::Log(), (std::vector<std::string>{"create", "destroy"}));
    EXPECT_TRUE(unit->IsComplexlyDisabled());
    EXPECT_EQ(unit->GetTraits() & game::InteractiveEntity::Disabled, game::InteractiveEntity::Disabled);
    EXPECT_EQ(unit->GetPhysics(), nullptr);
    EXPECT_EQ(game.players[1]->notices, (std::vector<bool>{true, false}));

    unit->EnableComplex();
    EXPECT_NE(unit->GetAI(), nullptr);
    EXPECT_EQ(unit->GetTraits() & game::InteractiveEntity::Disabled, 0u);

    // No AI for "noAI" entities, nor for dead ones; a dead entity is not
    // marked disabled.
    for (const char* keys : {" spawn \"64\"\n", " spawn \"268435456\"\n"}) {
        auto plain = FromKeys(keys);
        plain->EnableComplex();
        EXPECT_EQ(plain->GetAI(), nullptr) << keys;
    }
    auto dead = FromKeys("");
    dead->SetHealth(0.0f);
    dead->EnableComplex();
    EXPECT_EQ(dead->GetAI(), nullptr);
    dead->DisableComplex();
    EXPECT_EQ(dead->GetTraits() & game::InteractiveEntity::Disabled, 0u);
}

TEST_F(InteractiveEntityTest, TheOwnerRegistryMovesFromTheDefaultOwner)
{
    // Buildings start at owner 0, everything else at 1; a move happens only
    // for an owner above the default.
    struct Case {
        const char* keys;
        bool building;
        int booked;
    } cases[] = {
        {"", false, 10},
        {" player \"1\"\n", false, 20},
        {"", true, 10},
        {" spawn \"2048\"\n", false, 20},
    };
    for (const Case& c : cases) {
        auto entity = FromKeys(c.keys, 617, c.building);
        EXPECT_EQ(game.registry.OwnerOf(entity->GetSerial()), c.booked) << c.keys;
    }
    game.players[1] = std::make_unique<FakePlayer>(1);
    EXPECT_EQ(game.registry.OwnerOf(FromKeys("")->GetSerial()), -1) << "owner 1 is the default of a unit";
    EXPECT_EQ(game.registry.OwnerOf(FromKeys("", 617, true)->GetSerial()), 1);
}

// The booking goes with the entity: one made later in the same memory is
// not booked, whatever the entity before it was.
TEST_F(InteractiveEntityTest, AnEntityMadeWhereABookedOneLayIsNotBooked)
{
    qlr::EntityData* data = LoadEntities("$ent InteractiveEntity {\n player \"1\"\n}\n");
    ASSERT_NE(data, nullptr) << LogText();
    alignas(BenchInteractive) unsigned char place[sizeof(BenchInteractive)];
    qlr::BaseWorld::MakeCurrent(nullptr);
    auto* booked = new (place) BenchInteractive();
    world->SetCurrent();
    booked->InitFromSource(data->GetEntity(0));
    ASSERT_EQ(game.registry.OwnerOf(booked->GetSerial()), 20);
    booked->~BenchInteractive();

    qlr::BaseWorld::MakeCurrent(nullptr);
    auto* next = new (place) BenchInteractive();
    world->SetCurrent();
    EXPECT_EQ(game.registry.OwnerOf(next->GetSerial()), -1);
    next->~BenchInteractive();
}

// The records and styles are those of the store there is now, also when it
// was made in the memory of the one before (the records of that one go with
// it).
TEST_F(InteractiveEntityTest, AStoreMadeWhereTheLastOneLayGivesRecordsOfItsOwn)
{
    store.reset();
    const std::vector<uint8_t> first =
        TemplateCache({{"Entity", {{617, {{"DefaultStyle", 11}}}}},
                       {"EntityStyle",
                        {{11, {{"Entity", 617}, {"Weight", 5.0f}}}, {12, {{"Entity", 617}, {"Weight", 6.0f}}}}},
                       {"MountPoint", {{70, {}}}},
                       {"EntityMountPoint", {{1, {{"Entity", 617}, {"MountPoint", 70}}}}}},
                      kCacheId);
    const std::vector<uint8_t> second =
        TemplateCache({{"Entity", {{617, {{"DefaultStyle", 12}}}}},
                       {"EntityStyle",
                        {{11, {{"Entity", 617}, {"Weight", 7.0f}}}, {12, {{"Entity", 617}, {"Weight", 8.0f}}}}},
                       {"MountPoint", {{70, {}}, {71, {}}}},
                       {"EntityMountPoint",
                        {{1, {{"Entity", 617}, {"MountPoint", 70}}}, {2, {{"Entity", 617}, {"MountPoint", 71}}}}}},
                      kCacheId);
    alignas(DataTemplateStore) unsigned char place[sizeof(DataTemplateStore)];
    auto* old = new (place) DataTemplateStore("", first.data(), first.size(), kCacheId);
    ASSERT_EQ(old->Result, 0);
    const game::EntityTemplateDescriptor* record = game::GetTemplateDescriptor(617);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->GetDefaultStyle(), nullptr);
    EXPECT_EQ(record->GetDefaultStyle()->weight, 5.0f);
    ASSERT_NE(record->GetStyle(12), nullptr);
    EXPECT_EQ(record->GetSlots().size(), 1u);
    old->~DataTemplateStore();

    auto* now = new (place) DataTemplateStore("", second.data(), second.size(), kCacheId);
    ASSERT_EQ(now->Result, 0);
    record = game::GetTemplateDescriptor(617);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetSlots().size(), 2u);
    ASSERT_NE(record->GetDefaultStyle(), nullptr);
    EXPECT_EQ(record->GetDefaultStyle()->id, 12);
    EXPECT_EQ(record->GetDefaultStyle()->weight, 8.0f);
    ASSERT_NE(record->GetStyle(11), nullptr);
    EXPECT_EQ(record->GetStyle(11)->weight, 7.0f);
    now->~DataTemplateStore();
    EXPECT_EQ(game::GetTemplateDescriptor(617), nullptr);
}

TEST_F(InteractiveEntityTest, ARecordTakesItsKindFromTheTemplateList)
{
    struct Case {
        int list;
        int kind;
    } cases[] = {{1, 4}, {2, 3}, {3, 1}, {108, 6}, {10931, 2}, {617, 0}};
    for (const Case& c : cases) {
        auto entity = FromKeys("", c.list);
        ASSERT_NE(entity->GetOwner(), nullptr);
        entity->InitEntityBasic();
        EXPECT_EQ(entity->GetOwner()->GetKind(), c.kind) << c.list;
        EXPECT_EQ(entity->GetOwner()->GetTemplateList(), c.list);
    }
}

// The record's tank is that of its type's default style: its BaseFuel for
// an entity of the local player, its PlayerFuel for the others'; the fuel
// the scripts read of the record is the part of the tank that is full.
TEST_F(InteractiveEntityTest, TheRecordsTankIsTheDefaultStylesFuel)
{
    Store({{"Entity", {{617, {{"DefaultStyle", 11}}}}},
           {"EntityStyle",
            {{11, {{"Entity", 617}, {"BaseHP", 50.0f}, {"BaseFuel", 300.0f}, {"PlayerFuel", 200.0f}}},
             {12, {{"Entity", 617}, {"BaseFuel", 7.0f}, {"PlayerFuel", 9.0f}}}}}});
    for (bool local : {true, false}) {
        SCOPED_TRACE(local ? "the local player's" : "another player's");
        game.players[1]->local = local;
        auto entity = FromKeys(" style \"12\"\n");
        game::EntityBasic* record = entity->GetOwner();
        ASSERT_NE(record, nullptr);
        // As the model's set-up sets the record up from the type.
        entity->InitEntityBasic();
        EXPECT_EQ(record->GetFuelCapacity(), local ? 300.0f : 200.0f) << "the default style's, not its own";
        entity->SetFuel(0.5f);
        EXPECT_EQ(entity->GetFuel(), 0.5f);
        EXPECT_EQ(record->GetFuelAmount(), local ? 150.0f : 100.0f);
    }
    game.players[1]->local = false;
}

TEST_F(InteractiveEntityTest, DeletingAnEntityNullsEveryTrackingReference)
{
    auto target = FromKeys("");
    auto holderA = FromKeys("");
    auto holderB = FromKeys("");
    holderA->m_linkedObject.Set(target.get());
    holderB->m_aimedItem.Set(target.get());
    target->m_activator.Point(holderA.get());
    EXPECT_EQ(target->CountReferences(), 2u);
    EXPECT_EQ(holderA->CountReferences(), 1u);
    // A reference that moves leaves the old anchor's list.
    holderB->m_linkedObject.Set(target.get());
    holderB->m_linkedObject.Set(holderA.get());
    EXPECT_EQ(target->CountReferences(), 2u);

    // The deletion also withdraws the entity's queued calls.
    target->Destroy();
    EXPECT_EQ(game.deferred.GetCallCount(), 1u);
    target->BeforeDelete();
    EXPECT_EQ(game.deferred.GetCallCount(), 0u);
    EXPECT_EQ(holderA->m_linkedObject.Get(), nullptr);
    EXPECT_EQ(holderB->m_aimedItem.Get(), nullptr);
    EXPECT_EQ(target->CountReferences(), 0u);
    EXPECT_EQ(identity::SerialOf(holderB->m_linkedObject.Get()), identity::SerialOf(holderA.get()));
    // A holder that goes first unlinks itself.
    target.reset();
    holderB.reset();
    EXPECT_EQ(holderA->CountReferences(), 0u);
}

TEST_F(InteractiveEntityTest, DeletionFreesAnOwnRecordAndLeavesAStoredOne)
{
    auto own = FromKeys("");
    own->BeforeDelete();
    EXPECT_EQ(own->GetOwner(), nullptr);
    EXPECT_EQ(identity::SerialOf(game.forgotten.back()), identity::SerialOf(own.get()));

    auto& slot = game.players[1]->storage[3];
    slot = std::make_unique<game::EntityBasic>();
    slot->SetSlot(3);
    auto stored = Make();
    slot->Adopt(stored.get());
    stored->BeforeDelete();
    EXPECT_EQ(stored->GetOwner(), nullptr) << "the stored record lets the entity go";
    EXPECT_EQ(slot->GetEntity(), nullptr);
    EXPECT_EQ(slot->GetFlags(), game::EntityBasic::InitialFlags) << "a record in storage keeps its state";
    EXPECT_TRUE(slot->HasEntityFlag(game::EntityBasic::EntityRemoved));
}

TEST_F(InteractiveEntityTest, ACarrierTakesItsPlayersCarrierRecord)
{
    game.players[1]->carrier = std::make_unique<game::EntityBasic>(game::EntityBasic::KindCarrier, -1);
    game.players[1]->carrier->SetSlot(0);
    struct CarrierEntity : BenchInteractive {
        CarrierEntity() : BenchInteractive(3) {}
        bool IsCarrier() override { return true; }
    };
    qlr::BaseWorld::MakeCurrent(nullptr);
    CarrierEntity carrier;
    world->SetCurrent();
    carrier.InitFromSource(nullptr);
    EXPECT_EQ(identity::SerialOf(carrier.GetOwner()), identity::SerialOf(game.players[1]->carrier.get()));
    EXPECT_EQ(identity::SerialOf(game.players[1]->carrier->GetEntity()), identity::SerialOf(&carrier));
    carrier.BeforeDelete();
    EXPECT_NE(game.players[1]->carrier, nullptr) << "a stored record outlives the entity";
}

TEST_F(InteractiveEntityTest, HighlightFollowsTheSettingOrTheStorage)
{
    auto entity = FromKeys("");
    game.players[1]->object = reinterpret_cast<qlr::Instance*>(&game);
    // The style is controllable: the record's flag 4 was set by the model.
    EXPECT_TRUE(entity->IsHighlighted());
    game::InteractiveEntity::s_showAllHighlights = false;
    entity->SetHighlight(true);
    EXPECT_FALSE(entity->IsHighlighted());
    entity->GetOwner()->SetSlot(2);
    entity->SetHighlight(true);
    EXPECT_TRUE(entity->IsHighlighted());
    game::InteractiveEntity::s_showAllHighlights = true;
    entity->MarkTransferred();
    EXPECT_FALSE(entity->IsHighlighted());
    EXPECT_TRUE(entity->GetOwner()->HasEntityFlag(game::EntityBasic::EntityTransferred));
}

// ---------------------------------------------------------------------------
// The save record

struct Trace {
    std::vector<std::string> fields;
};

// Reads the interactive part of a record field by field, after the root's.
Trace ReadTrace(qlr::SerializeInputAdapter& in, game::InteractiveEntity& root)
{
    Trace t;
    root.GameEntity::Serialize(in);
    t.fields.push_back(std::string("activating ") + (in.ReadBool() ? "1" : "0"));
    for (int i = 0; i < 5; ++i)
        t.fields.push_back("f " + std::to_string(in.ReadFloat()));
    in.ReadReference(qlr::Entity::INSTANCE_TAG);
    t.fields.push_back("layer " + std::to_string(in.ReadUInt32()));
    t.fields.push_back("traits " + std::to_string(in.ReadUInt32()));
    for (int i = 0; i < 3; ++i)
        t.fields.push_back(std::string("bit ") + (in.ReadBool() ? "1" : "0"));
    for (int i = 0; i < 3; ++i)
        t.fields.push_back("f " + std::to_string(in.ReadFloat()));
    t.fields.push_back(std::string("discovered ") + (in.ReadBool() ? "1" : "0"));
    t.fields.push_back("style " + std::to_string(in.ReadUInt32()));
    t.fields.push_back("owner " + std::to_string(in.ReadUInt32()));
    const unsigned slot = in.ReadUInt8();
    t.fields.push_back("slot " + std::to_string(slot));
    if (slot == 255) {
        game::EntityBasic::Own own;
        t.fields.push_back(std::string("record ") + (game::EntityBasic::ReadOwn(in, own) ? "ok" : "bad"));
    }
    t.fields.push_back(std::string("parts ") + (in.ReadBool() ? "1" : "0"));
    t.fields.push_back("bay objects " + std::to_string(in.ReadUInt8()));
    t.fields.push_back(std::string("bay ") + (in.ReadBool() ? "1" : "0"));
    in.ReadReference(qlr::MakeTypeCode('A', 'I', 'O', 'B'));
    t.fields.push_back(std::string("rack ") + (in.ReadBool() ? "1" : "0"));
    t.fields.push_back("armour " + std::to_string(in.ReadUInt16()));
    const unsigned physics = in.ReadUInt8();
    t.fields.push_back("physics " + std::to_string(physics));
    if (physics) {
        t.fields.push_back("layer " + std::to_string(in.ReadUInt32()));
        if (physics & 2) {
            qlr::Vector3 v, w;
            in.ReadVector3(v);
            in.ReadVector3(w);
            t.fields.push_back("v " + std::to_string(v.x) + " w " + std::to_string(w.z));
        }
    }
    t.fields.push_back(in.HasReadError() ? "error" : "end");
    return t;
}

std::string Join(const std::vector<std::string>& v)
{
    std::string s;
    for (const std::string& x : v)
        s += (s.empty() ? "" : "|") + x;
    return s;
}

TEST_F(InteractiveEntityTest, TheSaveRecordHoldsNineteenFieldsInOrder)
{
    struct Case {
        bool stored;
        int physics;
        const char* expect;
    } cases[] = {
        {false, 0,
         "activating 0|f 0.000000|f 0.000000|f 0.000000|f 1.000000|f 0.000000|layer 0|traits 0|bit 0|bit 0|bit 1|"
         "f 0.500000|f 0.000000|f 0.000000|discovered 0|style 12|owner 20|slot 255|record ok|parts 0|bay objects 0|"
         "bay 0|rack 0|armour 0|physics 0|end"},
        {true, 1,
         "activating 0|f 0.000000|f 0.000000|f 0.000000|f 1.000000|f 0.000000|layer 0|traits 0|bit 0|bit 0|bit 1|"
         "f 0.500000|f 0.000000|f 0.000000|discovered 0|style 12|owner 20|slot 5|parts 0|bay objects 0|bay 0|rack 0|"
         "armour 0|physics 1|layer 9|end"},
        {false, 3,
         "activating 0|f 0.000000|f 0.000000|f 0.000000|f 1.000000|f 0.000000|layer 0|traits 0|bit 0|bit 0|bit 1|"
         "f 0.500000|f 0.000000|f 0.000000|discovered 0|style 12|owner 20|slot 255|record ok|parts 0|bay objects 0|"
         "bay 0|rack 0|armour 0|physics 3|layer 9|v 4.000000 w 6.000000|end"},
    };
    for (const Case& c : cases) {
        auto entity = FromKeys(" player \"1\"\n style \"12\"\n");
        auto& slot = game.players[2]->storage[5];
        slot = std::make_unique<game::EntityBasic>();
        slot->SetSlot(5);
        slot->BindPlayer(game.players[2].get());
        if (c.stored)
            slot->Adopt(entity.get());
        if (c.physics) {
            entity->activeBodies = c.physics == 3;
            entity->CreatePhysics(9);
            static_cast<FakeBody*>(entity->GetPhysics())->velocity = qlr::Vector3(4.0f, 0.0f, 0.0f);
            static_cast<FakeBody*>(entity->GetPhysics())->spin = qlr::Vector3(0.0f, 0.0f, 6.0f);
        }
        MemorySave save;
        ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { entity->Serialize(out); }));
        Trace trace;
        auto reader = Make();
        ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { trace = ReadTrace(in, *reader); }));
        EXPECT_EQ(Join(trace.fields), c.expect);
    }
}

// Every value of the record, the root's included, carries the tag of its
// kind (the fields of a fixed size are gathered into runs as they are
// written): read kind by kind after the script members, the tags come in
// the record's order and the values read back without error.
TEST_F(InteractiveEntityTest, EveryValueOfTheSaveRecordCarriesItsKindsTag)
{
    using namespace qlr;
    auto entity = FromKeys(" player \"1\"\n style \"12\"\n");
    entity->activeBodies = true;
    entity->CreatePhysics(9);
    MemorySave save;
    ASSERT_TRUE(save.Save([&](SerializeOutputAdapter& out) { entity->Serialize(out); }));
    // Root: id, name, flags, events, placement, its bits. Then activation,
    // layer, traits, three bits, three floats, discovered, style, owner,
    // slot, the unit record of its own, parts, bays, AI object, rack,
    // armour, physics with its layer and velocities.
    std::vector<int> expected = {ST_UINT32, ST_STRING, ST_UINT32, ST_UINT32, ST_MATRIX43, ST_UINT8, ST_BOOL};
    expected.insert(expected.end(), 5, ST_FLOAT);
    for (int tag : {ST_REFERENCE, ST_UINT32, ST_UINT32, ST_BOOL, ST_BOOL, ST_BOOL, ST_FLOAT, ST_FLOAT, ST_FLOAT,
                    ST_BOOL, ST_UINT32, ST_UINT32, ST_UINT8, ST_UINT8, ST_INT32, ST_UINT32, ST_UINT32, ST_FLOAT,
                    ST_FLOAT, ST_INT32, ST_UINT32, ST_UINT32, ST_BOOL, ST_UINT8, ST_BOOL, ST_REFERENCE, ST_BOOL,
                    ST_UINT16, ST_UINT8, ST_UINT32, ST_VECTOR3, ST_VECTOR3})
        expected.push_back(tag);
    std::vector<int> tags;
    bool error = true;
    auto reader = Make();
    ASSERT_TRUE(save.Load([&](SerializeInputAdapter& in) {
        reader->Instance::Serialize(in);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const int tag = in.PeekTag();
            tags.push_back(tag);
            Vector3 v;
            Matrix43 m;
            switch (tag) {
            case ST_BOOL:
            case ST_UINT8: in.ReadUInt8(); break;
            case ST_UINT16: in.ReadUInt16(); break;
            case ST_INT32:
            case ST_UINT32:
            case ST_FLOAT: in.ReadUInt32(); break;
            case ST_STRING: in.ReadString(); break;
            case ST_REFERENCE: in.ReadReference(); break;
            case ST_VECTOR3: in.ReadVector3(v); break;
            case ST_MATRIX43: in.ReadMatrix43(m); break;
            default: return;
            }
        }
        error = in.HasReadError();
    }));
    EXPECT_EQ(tags, expected);
    EXPECT_FALSE(error);
}

TEST_F(InteractiveEntityTest, AReloadedEntityEqualsTheSavedOne)
{
    for (bool stored : {false, true}) {
        auto entity = FromKeys(" player \"1\"\n style \"12\"\n spawn \"1024\"\n Skill \"0.25\"\n useangle \"45\"\n");
        auto& slot = game.players[2]->storage[5];
        slot = std::make_unique<game::EntityBasic>();
        slot->SetSlot(5);
        slot->BindPlayer(game.players[2].get());
        slot->SetStyleId(12);
        if (stored)
            slot->Adopt(entity.get());
        entity->GetOwner()->SetFuel(0.5f);
        entity->m_wreckHealth = 3.0f;
        entity->activeBodies = true;
        entity->CreatePhysics(6);
        static_cast<FakeBody*>(entity->GetPhysics())->velocity = qlr::Vector3(1.0f, 2.0f, 3.0f);
        MemorySave save;
        ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { entity->Serialize(out); }));
        const unsigned ownerId = entity->GetOwner()->GetPlayer()->GetOwnerId();
        if (stored)
            slot->Unbind();
        auto copy = Make();
        copy->activeBodies = true;
        game.loading = true;
        ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
            copy->Serialize(in);
            EXPECT_FALSE(in.HasReadError());
        }));
        game.loading = false;
        ASSERT_NE(copy->GetOwner(), nullptr);
        EXPECT_EQ(identity::SerialOf(copy->GetOwner()) == identity::SerialOf(slot.get()), stored);
        EXPECT_EQ(copy->GetOwner()->GetPlayer()->GetOwnerId(), ownerId);
        EXPECT_FLOAT_EQ(copy->GetOwner()->GetFuel(), 0.5f);
        EXPECT_EQ(copy->GetStyleInfo(), entity->GetStyleInfo()) << stored;
        EXPECT_EQ(copy->GetTraits(), entity->GetTraits());
        EXPECT_FLOAT_EQ(copy->m_skill, 0.25f);
        EXPECT_FLOAT_EQ(copy->m_useAngle, 45.0f);
        EXPECT_FLOAT_EQ(copy->m_wreckHealth, 3.0f);
        EXPECT_EQ(copy->createdLayer, 6);
        ASSERT_NE(copy->GetPhysics(), nullptr);
        EXPECT_EQ(copy->GetPhysics()->GetVelocity(), qlr::Vector3(1.0f, 2.0f, 3.0f));
        // Saved again, the copy writes the same bytes.
        MemorySave again;
        ASSERT_TRUE(again.Save([&](qlr::SerializeOutputAdapter& out) { copy->Serialize(out); }));
        EXPECT_EQ(again.Bytes(), save.Bytes()) << stored;
    }
}

// The owner comes back as it was saved: the neutral side (whose id is 0),
// a side, or none at all, which is not the neutral side. A record written
// before ownerless entities were told apart holds 0 and loads neutral.
TEST_F(InteractiveEntityTest, AReloadedEntityKeepsItsOwnerOrHavingNone)
{
    struct Case {
        const char* what;
        int player; // index into the game's players, -1 none
        int expected;
    } cases[] = {{"none", -1, -1}, {"neutral", 0, 0}, {"side", 2, 2}};
    for (const Case& c : cases) {
        auto entity = FromKeys(" player \"1\"\n style \"12\"\n");
        entity->GetOwner()->BindPlayer(c.player < 0 ? nullptr : game.players[std::size_t(c.player)].get());
        MemorySave save;
        ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { entity->Serialize(out); }));
        auto copy = Make();
        game.loading = true;
        bool error = true;
        ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
            copy->Serialize(in);
            error = in.HasReadError();
        }));
        game.loading = false;
        ASSERT_FALSE(error) << c.what;
        ASSERT_NE(copy->GetOwner(), nullptr) << c.what;
        const game::UnitOwner* owner = copy->GetOwner()->GetPlayer();
        if (c.expected < 0)
            EXPECT_EQ(owner, nullptr) << c.what;
        else
            EXPECT_EQ(identity::SerialOf(owner), identity::SerialOf(game.players[std::size_t(c.expected)].get()))
                << c.what;
    }
}

// A body saved asleep sleeps again after the load (a body made anew starts
// awake) and writes its record as it was read; an awake one stays awake.
TEST_F(InteractiveEntityTest, ARestoredBodySleepsAsItWasSaved)
{
    for (bool awake : {false, true}) {
        auto entity = FromKeys(" player \"1\"\n style \"12\"\n");
        entity->activeBodies = awake;
        entity->CreatePhysics(6);
        MemorySave save;
        ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { entity->Serialize(out); }));
        auto copy = Make();
        copy->activeBodies = true;
        game.loading = true;
        ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { copy->Serialize(in); }));
        game.loading = false;
        ASSERT_NE(copy->GetPhysics(), nullptr);
        EXPECT_EQ(copy->GetPhysics()->IsActive(), awake);
        MemorySave again;
        ASSERT_TRUE(again.Save([&](qlr::SerializeOutputAdapter& out) { copy->Serialize(out); }));
        EXPECT_EQ(again.Bytes(), save.Bytes()) << awake;
    }
}

// A restored entity takes the style its record saved, whatever style id
// its unit record holds (a turret's names none), and says nothing; one
// saved without a style takes the default as a new one does; a saved style
// the type does not have becomes the default, with the warning.
TEST_F(InteractiveEntityTest, ARestoredEntityTakesItsSavedStyleAndWarnsOnlyOfAnUnknownOne)
{
    auto entity = FromKeys(" player \"1\"\n style \"12\"\n");
    entity->GetOwner()->SetStyleId(-1);
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { entity->Serialize(out); }));
    // The same record naming style 77: the tagged style (12) before the
    // owner's id (20).
    std::vector<unsigned char> unknown = save.Bytes();
    const std::vector<unsigned char> styleThenOwner = {9, 12, 0, 0, 0, 9, 20, 0, 0, 0};
    auto at = std::search(unknown.begin(), unknown.end(), styleThenOwner.begin(), styleThenOwner.end());
    ASSERT_NE(at, unknown.end());
    ASSERT_EQ(std::search(at + 1, unknown.end(), styleThenOwner.begin(), styleThenOwner.end()), unknown.end());
    std::vector<unsigned char> none = unknown;
    at[1] = 77;
    // Saved without a style (-1).
    std::fill_n(none.begin() + (at - unknown.begin()) + 1, 4, 0xFF);

    struct Case {
        const std::vector<unsigned char> bytes;
        int style;
        bool warns;
    } const cases[] = {{save.Bytes(), 12, false}, {none, 11, false}, {unknown, 11, true}};
    for (const Case& c : cases) {
        MemorySave altered;
        altered.SetBytes(c.bytes);
        auto copy = Make();
        LogCapture log;
        game.loading = true;
        ASSERT_TRUE(altered.Load([&](qlr::SerializeInputAdapter& in) {
            copy->Serialize(in);
            EXPECT_FALSE(in.HasReadError());
        }));
        game.loading = false;
        ASSERT_NE(copy->GetStyleInfo(), nullptr) << c.style;
        EXPECT_EQ(copy->GetStyleInfo()->id, c.style);
        EXPECT_EQ(InteractiveLogText(log).find(kStyleWarning) != std::string::npos, c.warns) << c.style;
    }
}

TEST_F(InteractiveEntityTest, ARefusedRecordLeavesTheEntityUntouched)
{
    // A storage slot the owner no longer holds, a slot another live entity
    // holds, and an owner the game does not know.
    enum class Refusal { SlotGone, SlotHeld, OwnerUnknown };
    for (Refusal way : {Refusal::SlotGone, Refusal::SlotHeld, Refusal::OwnerUnknown}) {
        const bool stored = way != Refusal::OwnerUnknown;
        auto entity = FromKeys(" player \"1\"\n");
        auto& slot = game.players[2]->storage[7];
        slot = std::make_unique<game::EntityBasic>();
        slot->SetSlot(7);
        slot->BindPlayer(game.players[2].get());
        if (stored)
            slot->Adopt(entity.get());
        MemorySave save;
        ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { entity->Serialize(out); }));
        std::unique_ptr<FakePlayer> gone;
        if (way == Refusal::SlotGone) {
            entity.reset();
            game.players[2]->storage.clear();
        } else if (way == Refusal::OwnerUnknown) {
            gone = std::move(game.players[2]);
            game.players.pop_back();
        }
        auto copy = Make();
        ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) {
            copy->Serialize(in);
            EXPECT_TRUE(in.HasReadError());
        }));
        EXPECT_EQ(copy->GetOwner(), nullptr);
        EXPECT_EQ(copy->GetStyleInfo(), nullptr);
        EXPECT_EQ(copy->GetRack(), nullptr);
        EXPECT_EQ(copy->GetPhysics(), nullptr);
        EXPECT_EQ(game.registry.OwnerOf(copy->GetSerial()), -1);
        if (way == Refusal::SlotHeld) {
            // The holder keeps its slot.
            EXPECT_EQ(identity::SerialOf(slot->GetEntity()), identity::SerialOf(entity.get()));
            EXPECT_EQ(identity::SerialOf(entity->GetOwner()), identity::SerialOf(slot.get()));
        }
        if (gone)
            game.players.push_back(std::move(gone));
    }
}

} // namespace

TEST_F(InteractiveEntityTest, TheStylesSoundSetIsHeldUntilTheEntityGoes)
{
    soundtest::RecordingSystem sounds;
    sounds.SetCurrent();
    fsfix::Write(folder.File("data/sounds/sets.xml"),
                 "<definitions><setdef name=\"unit\"><sound id=\"burn\"/></setdef></definitions>");
    ASSERT_TRUE(sounds.LoadSoundsetDefinitions("sounds/sets.xml"));
    // Every text of the bench's store reads "row": the set file is "row".
    fsfix::Write(folder.File("data/row"), "<soundset def=\"unit\"><sound id=\"burn\"/></soundset>");
    Store({{"Entity", {{617, {{"DefaultStyle", 11}}}}},
           {"SoundSet", {{5, {}}}},
           {"EntityStyle", {{11, {{"Entity", 617}, {"BaseHP", 50.0f}, {"SoundSet", 5}}}, {12, {{"Entity", 617}}}}}});
    auto entity = FromKeys("");
    auto* set = static_cast<qlr::XSoundset*>(entity->GetSoundSet());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetSoundsetDef(), sounds.GetSoundsetDef("unit"));
    EXPECT_EQ(set->RefCount(), 1);
    // A style without a set lets the old one go; deletion releases the set.
    qlr::XSoundset* again = sounds.GetSoundset("row");
    ASSERT_EQ(again, set);
    entity->SetEntityStyle(12);
    entity->ApplyModel(nullptr, 0);
    EXPECT_EQ(entity->GetSoundSet(), nullptr);
    EXPECT_EQ(again->RefCount(), 1);
    auto other = FromKeys("");
    EXPECT_EQ(other->GetSoundSet(), again);
    EXPECT_EQ(again->RefCount(), 2);
    other.reset();
    EXPECT_EQ(again->RefCount(), 1);
    again->Release();
}
