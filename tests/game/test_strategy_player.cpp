// The player object: its edges (skill scale, wingmen, units, colours), the
// assemblies it builds from the content rows, its bookkeeping of active and
// removed entities, its score, its saved record (a round trip pinned by a
// golden file, and loads that are refused without a change) and the unit
// readout with its network form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/EntityBasicClass.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/StandIns/StandInUnitServices.h"
#include "AILib/Player.h"
#include "ZeveDed/Strategy/CarrierStorage.h"
#include "ZeveDed/Strategy/GameProduction.h"
#include "ZeveDed/Strategy/GameStorage.h"
#include "AILib/StrategicAI.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/Strategy/VHPlayerClass.h"
#include "bridge_fixture.h"
#include "ZeveDed/Strategy/PlayerScore.h"
#include "economy_fixture.h"
#include "island_identity.h"
#include "ZeveDed/World/IslandModel.h"
#include "core/qlr_serialize.h"
#include "net/net_packet.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "support/identity.h"
#include "support/log_capture.h"
#include "support/registered_instances.h"
#include "support/shipped_carrier_rows.h"
#include "support/memory_save.h"

namespace {

using game::EntityBasic;

size_t CountBang(const LogCapture& log)
{
    return size_t(std::count_if(log.lines.begin(), log.lines.end(),
                                [](const std::string& line) { return line.find("!!! ") != std::string::npos; }));
}

std::vector<unsigned char> SaveOf(const VHPlayer& player)
{
    MemorySave save;
    EXPECT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { player.Write(out); }));
    return save.Bytes();
}

std::vector<unsigned char> LoadHex(const char* name)
{
    std::ifstream file(std::string(QLR_TEST_DATA_DIR) + "/game/" + name);
    std::vector<unsigned char> bytes;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string word;
        while (words >> word)
            bytes.push_back(static_cast<unsigned char>(std::stoul(word, nullptr, 16)));
    }
    return bytes;
}

IslandModel* IslandOfTable(void* context, int area)
{
    auto* islands = static_cast<std::vector<IslandModel*>*>(context);
    return area >= 0 && size_t(area) < islands->size() ? (*islands)[size_t(area)] : nullptr;
}

} // namespace

// The controlled side's units take control as they become current and leave
// it as another does: the one taken is the unit the HUD shows, the one left
// clears the HUD's message. Another side's selection hands nothing over.
TEST(StrategyPlayerTest, TheControlledSidesSelectionHandsControlOver)
{
    game::StandInUnitServices services;
    game::UnitServices::Install(&services);
    VHPlayer player(1, "Me"), other(2, "Them");
    player.SetControlled(true);
    game::Unit first(nullptr, nullptr), second(nullptr, nullptr);
    qlr::Entity plain;
    const RegisteredInstances registered{&first, &second, &plain};

    player.SetCurrentObject(&first, false, false, false);
    EXPECT_EQ(identity::SerialOf(services.hudUnit), identity::SerialOf(&first));
    EXPECT_TRUE(services.hudMessages.empty()) << "nothing was left";
    player.SetCurrentObject(&second, false, false, false);
    EXPECT_EQ(identity::SerialOf(services.hudUnit), identity::SerialOf(&second));
    EXPECT_EQ(services.hudMessages, std::vector<int>{-1});
    // An entity that is no unit takes nothing; the unit left still leaves.
    player.SetCurrentObject(&plain, false, false, false);
    EXPECT_EQ(services.hudMessages, (std::vector<int>{-1, -1}));
    player.SetCurrentObject(nullptr, false, false, false);
    EXPECT_EQ(services.hudMessages.size(), 2u);

    services.hudUnit = nullptr;
    other.SetCurrentObject(&first, false, false, false);
    other.SetCurrentObject(&second, false, false, false);
    EXPECT_EQ(services.hudUnit, nullptr);
    EXPECT_EQ(services.hudMessages.size(), 2u);
    game::UnitServices::Install(nullptr);
}

// The selection: an object becomes current with its record as the current
// assembly; a wreck is refused unless forced; the group is cleared only when
// asked; none clears the selection and the assembly.
TEST(StrategyPlayerTest, SelectingAnObjectTakesItsRecordAndRefusesAWreckUnlessForced)
{
    VHPlayer player(1, "Me");
    player.BuildAssemblies(ShippedCarrierRows());
    game::Unit unit(nullptr, nullptr), wreck(nullptr, nullptr), wingman(nullptr, nullptr);
    const RegisteredInstances registered{&unit, &wreck, &wingman};
    player.GetAssembly(1)->Adopt(&unit);
    wreck.AddTraits(game::InteractiveEntity::Wreck);
    player.AddToGroup(&unit);
    player.AddToGroup(&wingman);
    player.SetHoverTarget(&wingman);

    EXPECT_EQ(identity::SerialOf(player.SetCurrentObject(&unit, false, false, false)), identity::SerialOf(&unit));
    EXPECT_EQ(identity::SerialOf(player.GetCurrentUnit()), identity::SerialOf(&unit));
    EXPECT_EQ(identity::SerialOf(player.GetCurrentAssembly()), identity::SerialOf(player.GetAssembly(1)));
    EXPECT_EQ(player.GetHoverTarget(), nullptr);
    EXPECT_EQ(player.GetGroupCount(), 2u) << "the group is kept unless asked";
    EXPECT_EQ(identity::SerialOf(player.SetCurrentObject(&unit, false, false, true)), identity::SerialOf(&unit));
    EXPECT_EQ(player.GetGroupCount(), 2u) << "the current object again changes nothing";

    EXPECT_EQ(player.SetCurrentObject(&wreck, false, false, true), nullptr);
    EXPECT_EQ(identity::SerialOf(player.GetCurrentUnit()), identity::SerialOf(&unit)) << "a wreck is refused";
    EXPECT_EQ(player.GetGroupCount(), 2u);
    EXPECT_EQ(identity::SerialOf(player.SetCurrentObject(&wreck, true, false, true)), identity::SerialOf(&wreck));
    EXPECT_EQ(identity::SerialOf(player.GetPreviousObject()), identity::SerialOf(&unit));
    EXPECT_EQ(player.GetCurrentAssembly(), nullptr) << "the wreck has no record";
    EXPECT_EQ(player.GetGroupCount(), 0u);

    player.SetCurrentObject(&unit, false, false, false);
    EXPECT_EQ(player.SetCurrentObject(nullptr, false, false, false), nullptr);
    EXPECT_EQ(player.GetCurrentUnit(), nullptr);
    EXPECT_EQ(identity::SerialOf(player.GetPreviousObject()), identity::SerialOf(&unit));
    EXPECT_EQ(player.GetCurrentAssembly(), nullptr);
}

TEST(StrategyPlayerTest, EdgesOfTheMechanicalNatives)
{
    VHPlayer player(1, "Me");
    struct {
        float given, stored;
    } scales[] = {{-0.5f, 0.0f}, {3.0f, 1.0f}, {0.25f, 0.25f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : scales) {
        player.SetUnitSkillScale(c.given);
        EXPECT_EQ(player.GetUnitSkillScale(), c.stored) << c.given;
    }

    game::Unit first(nullptr, nullptr), second(nullptr, nullptr);
    EXPECT_FALSE(player.HasWingmans());
    player.AddToGroup(&first);
    EXPECT_FALSE(player.HasWingmans()) << "one group member";
    player.AddToGroup(&second);
    EXPECT_TRUE(player.HasWingmans()) << "two group members";

    // Without a carrier AddUnit revives nothing.
    player.BuildAssemblies(ShippedCarrierRows());
    player.GetAssembly(1)->MarkDestroyed();
    EXPECT_EQ(player.AddUnit(EntityBasic::KindRoridu), 0);
    EXPECT_TRUE(player.GetAssembly(1)->IsDestroyed());
    // With one: the first destroyed record of the kind, once.
    game::Unit carrier(nullptr, nullptr);
    player.GetCarrierBasic()->Adopt(&carrier);
    EXPECT_EQ(player.AddUnit(EntityBasic::KindRoridu), 1);
    EXPECT_FALSE(player.GetAssembly(1)->IsDestroyed());
    EXPECT_EQ(player.AddUnit(EntityBasic::KindRoridu), 0) << "no destroyed Roridu left";
    EXPECT_EQ(player.GetUnitCountMax(EntityBasic::KindRoridu), 4);
    player.GetAssembly(6)->SetFlags(0x2000);
    EXPECT_EQ(player.GetUnitCountCurrent(EntityBasic::KindRizir), 3);

    // Colours lie in memory lowest byte first: B, G, R, A.
    player.SetColors(0x11223344u, 0xFF888888u, 0x80FF0001u);
    const std::uint8_t* bytes = player.GetColorBytes(0);
    EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int>{0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(player.GetColor(2), 0x80FF0001u);
    // The AI library's player object takes the name, the controlled switch
    // as its flag, the player as its owner and colour 0, and colour 0
    // reaches it later.
    for (const bool controlled : {false, true}) {
        player.SetControlled(controlled);
        player.CreateAIPlayer();
        ASSERT_NE(player.GetAI(), nullptr);
        EXPECT_STREQ(player.GetAI()->GetName(), "Me");
        EXPECT_EQ(player.GetAI()->GetFlag(), controlled ? 1 : 0);
        EXPECT_EQ(player.GetAI()->GetOwner(), static_cast<void*>(&player));
        EXPECT_EQ(player.GetAI()->GetColor(), 0x11223344u);
    }
    player.SetColors(0xFF010203u, 0, 0);
    EXPECT_EQ(player.GetAI()->GetColor(), 0xFF010203u);
    player.GetCarrierBasic()->Adopt(nullptr);
}

TEST(StrategyPlayerTest, AssembliesComeFromCarrierContentRowsInTableOrder)
{
    VHPlayer neutral(0, "Neutral");
    neutral.BuildAssemblies(ShippedCarrierRows());
    EXPECT_EQ(neutral.GetAssemblyCount(), 0u);
    EXPECT_EQ(neutral.GetCarrierBasic(), nullptr);

    VHPlayer player(1, "Me");
    player.BuildAssemblies(ShippedCarrierRows());
    ASSERT_EQ(player.GetAssemblyCount(), 11u);
    const int kinds[11] = {1, 4, 4, 4, 4, 3, 3, 3, 3, 1, 2};
    for (unsigned i = 0; i < 11; ++i) {
        EXPECT_EQ(player.GetAssembly(i)->GetKind(), kinds[i]) << i;
        EXPECT_EQ(player.GetAssembly(i)->GetSlot(), i);
        EXPECT_EQ(identity::SerialOf(player.GetAssembly(i)->GetPlayer()), identity::SerialOf(&player));
    }
    EXPECT_TRUE(player.GetMirror()->IsMirror());
    EXPECT_EQ(identity::SerialOf(player.GetMirror()->GetMirrored()), identity::SerialOf(player.GetCarrierBasic()));
    EXPECT_EQ(identity::SerialOf(player.GetBarqueBasic()), identity::SerialOf(player.GetAssembly(10)));
    EXPECT_EQ(player.GetCarrierBasic()->GetFlags(), EntityBasic::NavalStart);

    // Other content types and unknown items make no record; the slot is the
    // row's position in the table.
    std::vector<VHPlayer::ContentRow> rows{{2, 3211}, {1, 9999}, {1, 3211}, {1, 10756}, {1, 3212}};
    VHPlayer other(2, "Enemy");
    other.BuildAssemblies(rows);
    ASSERT_EQ(other.GetAssemblyCount(), 5u);
    EXPECT_EQ(other.GetAssembly(0)->GetSlot(), 2u);
    EXPECT_EQ(other.GetAssembly(1)->GetKind(), EntityBasic::KindBarque);
    EXPECT_EQ(other.GetAssembly(1)->GetSlot(), 3u);
    EXPECT_EQ(other.GetAssembly(2)->GetKind(), EntityBasic::KindRizir);
    EXPECT_EQ(other.GetAssembly(3)->GetSlot(), 3u) << "the mirror takes its position in the list";
    EXPECT_EQ(other.GetMirror(), nullptr) << "fewer than ten records";
}

// The units the side holds past the call that handed them over (its
// current one, the one before it, its actor, the vehicle it boarded, the
// unit capturing) are freed with a world without a word to the side, as a
// teardown frees them before a load hands over the loaded ones: the side
// then holds none of them, and nothing is read through what it kept.
TEST(StrategyPlayerTest, UnitsFreedWithoutAWordAreNoneOfTheSides)
{
    VHPlayer player(1, "Me");
    {
        game::Unit first(nullptr, nullptr), second(nullptr, nullptr);
        const RegisteredInstances registered{&first, &second};
        player.SetCurrentUnit(&first);
        player.SetCurrentUnit(&second);
        player.SetActor(&first);
        player.SetBoardedVehicle(&second);
        player.SetCapturingUnit(&first);
        ASSERT_EQ(identity::SerialOf(player.GetPreviousObject()), identity::SerialOf(&first));
        ASSERT_EQ(identity::SerialOf(player.GetBoardedVehicle()), identity::SerialOf(&second));
    }
    EXPECT_EQ(player.GetCurrentUnit(), nullptr);
    EXPECT_EQ(player.GetPreviousObject(), nullptr);
    EXPECT_EQ(player.GetActor(), nullptr);
    EXPECT_EQ(player.GetBoardedVehicle(), nullptr);
    EXPECT_EQ(player.GetCapturingUnit(), nullptr);
    // What reads them goes on without them.
    EXPECT_EQ(player.SetCurrentObject(nullptr), nullptr);
    EXPECT_FALSE(player.CanFollowersTakeOrders());
}

TEST(StrategyPlayerTest, ActiveEntitiesAndRemovals)
{
    VHPlayer player(1, "Me");
    player.BuildAssemblies(ShippedCarrierRows());
    game::Unit unit(nullptr, nullptr), wingman(nullptr, nullptr);
    const RegisteredInstances registered{&unit, &wingman};
    player.GetAssembly(1)->Adopt(&unit);
    player.SetUpgradeFlags(0x100);
    player.OnEntityActivated(&unit);
    player.OnEntityActivated(&unit);
    EXPECT_EQ(player.GetActiveEntities().size(), 1u);
    EXPECT_EQ(identity::SerialOf(player.GetActiveUnit(0)), identity::SerialOf(&unit));
    EXPECT_EQ(player.GetAssembly(1)->GetUpgradeFlags(), 0x100u) << "activation hands the side's flags on";
    player.SetUpgradeFlags(0x10000);
    EXPECT_EQ(player.GetAssembly(1)->GetUpgradeFlags(), 0x10100u);
    player.ClearUpgradeFlags(0x100);
    EXPECT_EQ(player.GetAssembly(1)->GetUpgradeFlags(), 0x10000u);
    EXPECT_EQ(player.GetUpgradeFlags(), 0x10000u);

    player.SetCurrentUnit(&unit);
    player.SetCurrentAssembly(player.GetAssembly(1));
    player.AddToGroup(&unit);
    player.AddToGroup(&wingman);
    player.SetLockedTarget(&unit);
    player.SetHoverTarget(&unit);

    // Deactivating keeps it current.
    player.OnEntityRemoved(&unit, false, false);
    EXPECT_EQ(identity::SerialOf(player.GetCurrentUnit()), identity::SerialOf(&unit));
    EXPECT_TRUE(player.GetActiveEntities().empty());
    EXPECT_EQ(player.GetGroupCount(), 2u);
    EXPECT_EQ(player.GetLockedTarget(), nullptr);
    EXPECT_EQ(player.GetHoverTarget(), nullptr);

    // Deleting forgets it everywhere.
    player.OnEntityActivated(&unit);
    player.OnEntityRemoved(&unit, true, false);
    EXPECT_EQ(player.GetCurrentUnit(), nullptr);
    EXPECT_EQ(player.GetCurrentAssembly(), nullptr);
    EXPECT_EQ(player.GetGroupCount(), 1u);
    EXPECT_TRUE(player.GetActiveUnits().empty());
    player.GetAssembly(1)->Adopt(nullptr);
}

TEST(StrategyPlayerTest, KillsAndLossesCountUnitsOnly)
{
    VHPlayer player(1, "Me");
    game::Unit unit(nullptr, nullptr);
    game::InteractiveEntity building(nullptr, nullptr);
    player.OnKill(&unit, false);
    player.OnKill(&building, false);
    player.OnKill(&unit, true);
    player.OnUnitLost(&unit, true);
    player.OnUnitLost(&unit, false);
    const PlayerScore& score = player.GetScore();
    EXPECT_EQ(score.GetLocalKills(), 1u);
    EXPECT_EQ(score.GetNetKills(), 1u);
    EXPECT_EQ(score.GetNetKillsCopy(), 1u);
    EXPECT_EQ(score.GetNetLosses(), 1u);
    EXPECT_EQ(score.GetLocalLosses(), 1u);
}

TEST(StrategyPlayerTest, WhatTheDamageAndTheWeaponsTellTheSideReachesItsScore)
{
    // Through the face the entities call: a kill credited, a loss of the
    // side's own unit and of its building, two shots.
    VHPlayer player(1, "Me");
    game::UnitOwner& side = player;
    game::Unit unit(nullptr, nullptr);
    game::InteractiveEntity building(nullptr, nullptr);
    side.CreditKill(nullptr, &unit);
    side.CreditKill(nullptr, &building);
    side.NoteEntityLost(&unit);
    side.NoteEntityLost(&building);
    side.NoteShot();
    side.NoteShot();
    const PlayerScore& score = player.GetScore();
    EXPECT_EQ(score.GetKills(), 1u);
    EXPECT_EQ(score.GetLocalKills(), 1u);
    EXPECT_EQ(score.GetLosses(), 1u);
    EXPECT_EQ(score.GetLocalLosses(), 1u);
    EXPECT_EQ(score.GetShots(), 2u);
}

TEST(StrategyPlayerTest, FrameStepsProductionAndRecordsButNotTheMirror)
{
    economy_test::EconomyStore economy;
    VHPlayer player(1, "Me");
    player.BuildAssemblies(ShippedCarrierRows());
    GameProduction& production = *player.GetProduction();
    production.EnableWork(true);
    production.Enable(economy_test::Supply);
    production.Start(economy_test::Supply, 2);
    player.AddMinedResources(25.0f);
    LogCapture log;
    player.Update(0.1f, 0.1f, false);
    player.Update(0.1f, 0.0f, false);
    EXPECT_EQ(player.GetStockpileStorage()->GetItemCount(economy_test::Supply), 2)
        << "the production delivers into the stockpile";
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "0 Production: Me produced row"), 2);
    EXPECT_EQ(player.GetAssembly(0)->GetUpdateCount(), 1u) << "no record step without world time";
    EXPECT_EQ(player.GetMirror()->GetUpdateCount(), 0u);
    EXPECT_FLOAT_EQ(production.GetMinedTotal(), 25.0f);
    EXPECT_FLOAT_EQ(production.GetResources(), 5.0f);
}

namespace {

// A side in the state a save of eleven records should keep.
void Fill(VHPlayer& player, IslandModel& stockpile)
{
    player.BuildAssemblies(ShippedCarrierRows());
    player.SetUpgradeFlags(0xF0F00);
    player.EnableCarrierManual(true);
    player.EnableRepairs(false);
    player.GetAssembly(3)->MarkDestroyed();
    player.GetAssembly(5)->AddUpgradeFlags(0x20);
    player.GetStockpileStorage()->AddItem(GameStorage::KindStockpile, economy_test::Body, 2);
    player.GetCarrierStorage()->AddItem(GameStorage::KindStockpile, economy_test::Supply, 40);
    player.GetCarrierStorage()->AddItem(GameStorage::KindStockpile, economy_test::Fuel, 3);
    player.GetProduction()->EnableAll(true);
    player.GetProduction()->Start(economy_test::Body, 2);
    player.AddMinedResources(12.5f);
    player.SetStockpile(&stockpile);
    player.SetCurrentAssembly(player.GetAssembly(2));
    player.CreateStrategicAIIn(false, nullptr);
    player.SetSkill(0.75f);
    player.SetBehavior(3);
    player.SetWaypoint("wp", "wp_entity");
}

} // namespace

TEST(StrategyPlayerTest, SaveLoadSaveKeepsEveryByte)
{
    economy_test::EconomyStore economy;
    IslandModel stockpile("Medusa", "Medusa", "");
    stockpile.RegisterIndex(3);
    std::vector<IslandModel*> islands{nullptr, nullptr, nullptr, &stockpile};
    VHPlayer player(1, "Me");
    Fill(player, stockpile);
    const std::vector<unsigned char> first = SaveOf(player);

    VHPlayer loaded(1, "Other");
    loaded.BuildAssemblies(ShippedCarrierRows());
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { player.Write(out); }));
    bool read = false;
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { read = loaded.Read(in, IslandOfTable, &islands); }));
    ASSERT_TRUE(read);
    EXPECT_EQ(loaded.GetName(), "Me");
    EXPECT_EQ(IslandNameOf(loaded.GetStockpile()), stockpile.GetName());
    EXPECT_EQ(identity::SerialOf(loaded.GetCurrentAssembly()), identity::SerialOf(loaded.GetAssembly(2)));
    EXPECT_TRUE(loaded.GetAssembly(3)->IsDestroyed());
    ASSERT_NE(loaded.GetStrategicAI(), nullptr);
    EXPECT_EQ(loaded.GetStrategicAI()->GetAdvisorCount(), 0u);
    EXPECT_EQ(loaded.GetCarrierStorage()->GetItemCount(economy_test::Supply), 40);
    EXPECT_FLOAT_EQ(loaded.GetCarrierStorage()->GetFuel(), 30.0f);
    EXPECT_EQ(loaded.GetProduction()->CurrentProductionCount(economy_test::Body), 2);
    EXPECT_EQ(SaveOf(loaded), first);

    const std::vector<unsigned char> golden = LoadHex("player11.save.hex");
    ASSERT_EQ(golden.size(), 882u);
    EXPECT_EQ(first, golden);
}

// The side's score (kills, losses, shots) and its production's delivered
// count are saved with it. A save written before they were loads as ever:
// the score stays the side's own, the count is none.
TEST(StrategyPlayerTest, TheScoreAndTheDeliveredCountComeBackFromTheSave)
{
    PlayerScore score;
    score.AddKill(true);
    score.AddKill(false);
    score.AddKill(false);
    score.AddLoss(true);
    score.AddShot();
    MemorySave scoreSave;
    ASSERT_TRUE(scoreSave.Save([&](qlr::SerializeOutputAdapter& out) { score.Write(out); }));
    PlayerScore read;
    bool readScore = false;
    ASSERT_TRUE(scoreSave.Load([&](qlr::SerializeInputAdapter& in) { readScore = read.Read(in); }));
    ASSERT_TRUE(readScore);
    EXPECT_EQ(std::vector<std::uint32_t>({read.GetNetKills(), read.GetNetLosses(), read.GetNetKillsCopy(),
                                          read.GetNetLossesCopy(), read.GetLocalKills(), read.GetLocalLosses(),
                                          read.GetShots()}),
              std::vector<std::uint32_t>({1, 1, 1, 1, 2, 0, 1}));
    EXPECT_TRUE(read.TakeChanged()) << "a loaded score is shown anew";

    economy_test::EconomyStore economy;
    IslandModel stockpile("Medusa", "Medusa", "");
    stockpile.RegisterIndex(3);
    std::vector<IslandModel*> islands{nullptr, nullptr, nullptr, &stockpile};
    VHPlayer player(1, "Me");
    Fill(player, stockpile);
    for (int i = 0; i < 3; ++i)
        player.NoteShot();
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { player.Write(out); }));
    VHPlayer loaded(1, "Me");
    loaded.BuildAssemblies(ShippedCarrierRows());
    bool ok = false;
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { ok = loaded.Read(in, IslandOfTable, &islands); }));
    ASSERT_TRUE(ok);
    EXPECT_EQ(loaded.GetScore().GetShots(), 3u);

    // The older layout: read whole, the rest of the side as in the newer.
    VHPlayer older(1, "Me");
    older.BuildAssemblies(ShippedCarrierRows());
    older.NoteShot();
    MemorySave unscored;
    unscored.SetBytes(LoadHex("player11_unscored.save.hex"));
    LogCapture log;
    ok = false;
    ASSERT_TRUE(unscored.Load([&](qlr::SerializeInputAdapter& in) { ok = older.Read(in, IslandOfTable, &islands); }));
    ASSERT_TRUE(ok);
    EXPECT_EQ(CountBang(log), 0u);
    EXPECT_EQ(older.GetScore().GetShots(), 1u);
    EXPECT_EQ(older.GetProduction()->GetDeliveredTotal(), 0u);
    EXPECT_EQ(older.GetProduction()->CurrentProductionCount(economy_test::Body), 2);
    EXPECT_EQ(IslandNameOf(older.GetStockpile()), stockpile.GetName());
    // Written again, it is the newer layout of the same side.
    VHPlayer fresh(1, "Me");
    Fill(fresh, stockpile);
    fresh.NoteShot();
    EXPECT_EQ(SaveOf(older), SaveOf(fresh));
}

TEST(StrategyPlayerTest, NoStockpileIsSavedAs255AndLoadsAsNone)
{
    IslandModel island("A", "A", "");
    island.RegisterIndex(3);
    std::vector<IslandModel*> islands{nullptr, nullptr, nullptr, &island};
    VHPlayer without(1, "Me"), with(1, "Me");
    without.BuildAssemblies(ShippedCarrierRows());
    with.BuildAssemblies(ShippedCarrierRows());
    with.SetStockpile(&island);
    // The two saves differ in the one area byte: 255 for none, 3 for the
    // island.
    const std::vector<unsigned char> a = SaveOf(without), b = SaveOf(with);
    ASSERT_EQ(a.size(), b.size());
    std::vector<size_t> differ;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            differ.push_back(i);
    ASSERT_EQ(differ.size(), 1u);
    EXPECT_EQ(a[differ[0]], 255);
    EXPECT_EQ(b[differ[0]], 3);

    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { without.Write(out); }));
    VHPlayer loaded(1, "Me");
    loaded.BuildAssemblies(ShippedCarrierRows());
    loaded.SetStockpile(&island);
    bool read = false;
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { read = loaded.Read(in, IslandOfTable, &islands); }));
    ASSERT_TRUE(read);
    EXPECT_EQ(loaded.GetStockpile(), nullptr);
}

// What a save check compares of a side's records: each record's slot,
// kind, state word, health and equipment (item and class by slot, a class
// kept after its item went); a change of any of them shows. What the side's
// save holds of them comes back the same.
TEST(StrategyPlayerTest, TheUnitListDescriptionHoldsEachRecordsSlotKindStateHealthAndEquipment)
{
    VHPlayer player(1, "Me");
    player.BuildAssemblies(ShippedCarrierRows());
    EntityBasic* rizir = player.GetAssembly(5);
    ASSERT_NE(rizir, nullptr);
    ASSERT_TRUE(rizir->IsRizir());
    rizir->SetHealth(0.5f);
    rizir->SetFlags(EntityBasic::Launched);
    const std::string plain = player.DescribeUnitList();
    EXPECT_NE(plain.find(" 5:3/"), std::string::npos) << plain;
    EXPECT_NE(plain.find("/0.500/slots=/items= 6:3/"), std::string::npos) << plain;
    EXPECT_NE(plain.find(" 9:mirror of "), std::string::npos) << plain;

    VHPlayer loaded(1, "Me");
    loaded.BuildAssemblies(ShippedCarrierRows());
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { player.Write(out); }));
    bool read = false;
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { read = loaded.Read(in); }));
    ASSERT_TRUE(read);
    EXPECT_EQ(loaded.DescribeUnitList(), plain);

    const auto equip = [](EntityBasic& r) {
        r.GetEquip().equipped[1] = 1011;
        r.GetEquip().itemClass[1] = 2;
        r.GetEquip().itemClass[3] = 1;
    };
    equip(*rizir);
    const std::string equipped = player.DescribeUnitList();
    EXPECT_NE(equipped.find("/0.500/slots=/items=1:1011:2,3:-1:1 6:3/"), std::string::npos) << equipped;

    const struct {
        const char* what;
        void (*change)(EntityBasic&);
    } changes[] = {
        {"health", [](EntityBasic& r) { r.SetHealth(0.25f); }},
        {"state word", [](EntityBasic& r) { r.SetFlags(EntityBasic::Listed); }},
        {"kind", [](EntityBasic& r) { r.SetKind(EntityBasic::KindRoridu); }},
        {"equipped item", [](EntityBasic& r) { r.GetEquip().equipped[1] = 1012; }},
        {"item class", [](EntityBasic& r) { r.GetEquip().itemClass[1] = 3; }},
        {"class of an empty slot", [](EntityBasic& r) { r.GetEquip().itemClass[3] = 0; }},
    };
    for (const auto& c : changes) {
        VHPlayer changed(1, "Me");
        changed.BuildAssemblies(ShippedCarrierRows());
        ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { read = changed.Read(in); }));
        ASSERT_TRUE(read);
        EntityBasic& record = *changed.GetAssembly(5);
        equip(record);
        ASSERT_EQ(changed.DescribeUnitList(), equipped) << c.what;
        c.change(record);
        EXPECT_NE(changed.DescribeUnitList(), equipped) << c.what;
    }
}

// The stockpile goes aboard from the game's deferred calls: what the
// carrier cannot hold stays, and a side that goes first takes its call
// with it.
TEST(StrategyPlayerTest, StockToCarrierMovesTheStockpileLaterInTheFrame)
{
    using namespace economy_test;
    EconomyStore economy;
    BenchGame game;
    {
        VHPlayer player(1, "Me");
        GameStorage& stockpile = *player.GetStockpileStorage();
        GameStorage& carrier = *player.GetCarrierStorage();
        stockpile.AddItem(GameStorage::KindStockpile, Body, 3);
        stockpile.AddItem(GameStorage::KindStockpile, Supply, 4);
        player.StockToCarrier();
        EXPECT_EQ(carrier.GetItemCount(Body), 0) << "not before the deferred calls run";
        game.deferred.Execute();
        EXPECT_EQ(carrier.GetItemCount(Body), 3);
        EXPECT_EQ(carrier.GetItemCount(Supply), 4);
        EXPECT_EQ(stockpile.GetItemCount(Supply), 0);
        stockpile.AddItem(GameStorage::KindStockpile, Body, 3);
        player.StockToCarrier();
        game.deferred.Execute();
        EXPECT_EQ(carrier.GetItemCount(Body), 5) << "the carrier's limit";
        EXPECT_EQ(stockpile.GetItemCount(Body), 1) << "the rest stays in the stockpile";
    }
    {
        VHPlayer gone(2, "Gone");
        gone.StockToCarrier();
    }
    EXPECT_EQ(game.deferred.GetCallCount(), 0u);
}

TEST(StrategyPlayerTest, ASaveOfAnOlderBuildIsRefusedByItsStorageRecord)
{
    economy_test::EconomyStore economy;
    VHPlayer target(1, "Target");
    target.BuildAssemblies(ShippedCarrierRows());
    target.GetStockpileStorage()->AddItem(1, economy_test::Body, 1);
    const std::vector<unsigned char> before = SaveOf(target);
    MemorySave save;
    save.SetBytes(LoadHex("player11_older.save.hex"));
    LogCapture log;
    bool read = true;
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { read = target.Read(in); }));
    EXPECT_FALSE(read);
    ASSERT_EQ(CountBang(log), 1u);
    EXPECT_NE(log.lines.back().find("not loaded: its stockpile storage record comes from an older build"),
              std::string::npos)
        << log.lines.back();
    EXPECT_EQ(SaveOf(target), before);
}

TEST(StrategyPlayerTest, RefusedLoadsLeaveTheSideAsItWas)
{
    economy_test::EconomyStore economy;
    IslandModel stockpile("Medusa", "Medusa", "");
    stockpile.RegisterIndex(3);
    VHPlayer saved(1, "Me");
    Fill(saved, stockpile);

    // A side with fewer records than the save: the count cannot be skipped.
    VHPlayer small(1, "Small");
    small.BuildAssemblies({{1, 3211}});
    const std::vector<unsigned char> before = SaveOf(small);
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { saved.Write(out); }));
    LogCapture log;
    bool read = true;
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { read = small.Read(in); }));
    EXPECT_FALSE(read);
    EXPECT_EQ(CountBang(log), 1u);
    EXPECT_EQ(SaveOf(small), before);

    // A save cut short: nothing taken either.
    VHPlayer target(1, "Target");
    target.BuildAssemblies(ShippedCarrierRows());
    const std::vector<unsigned char> untouched = SaveOf(target);
    MemorySave cut;
    ASSERT_TRUE(cut.Save([&](qlr::SerializeOutputAdapter& out) {
        out.WriteString(qlr::CStr("Me"));
        out.WriteInt32(1);
        out.WriteUInt32(5);
    }));
    log.lines.clear();
    read = true;
    ASSERT_TRUE(cut.Load([&](qlr::SerializeInputAdapter& in) { read = target.Read(in); }));
    EXPECT_FALSE(read);
    EXPECT_EQ(CountBang(log), 1u);
    EXPECT_EQ(SaveOf(target), untouched);
}

TEST(StrategyPlayerTest, GroupRefusesPastItsCapacityWithOneLine)
{
    VHPlayer player(1, "Me");
    std::deque<game::Unit> units;
    for (unsigned i = 0; i < VHPlayer::MaxGroup + 2; ++i)
        units.emplace_back(nullptr, nullptr);
    LogCapture log;
    unsigned added = 0;
    for (auto& unit : units)
        added += player.AddToGroup(&unit) ? 1 : 0;
    EXPECT_EQ(added, VHPlayer::MaxGroup);
    EXPECT_EQ(CountBang(log), 2u) << "one line per refused unit";
}

TEST(StrategyReadoutTest, AmmunitionPercentAndChanges)
{
    struct {
        float fill;
        int ammunition;
        int percent;
    } cases[] = {{1.0f, 30, 100}, {1.2f, 30, 100}, {0.004f, 1, 1}, {0.0f, 0, 0}, {0.004f, 0, 0}, {0.505f, 5, 51}};
    for (const auto& c : cases) {
        UnitReadout readout;
        UnitReadings readings;
        readings.fill = c.fill;
        readings.ammunition = c.ammunition;
        readout.Refresh(&readings);
        EXPECT_EQ(readout.GetAmmunitionPercent(), c.percent) << c.fill << " " << c.ammunition;
    }

    UnitReadout readout;
    UnitReadings readings;
    readings.health = 0.505f;
    readings.ammunition = 10;
    readings.fill = 0.5f;
    readout.Refresh(&readings);
    EXPECT_TRUE(readout.TakeChanged()) << "the first refresh reports";
    EXPECT_EQ(readout.GetHealthPercent(), 50);
    EXPECT_FALSE(readout.TakeChanged());
    readings.fill = 0.25f;
    readout.Refresh(&readings);
    EXPECT_FALSE(readout.TakeChanged()) << "the percentage alone changes nothing";
    EXPECT_EQ(readout.GetAmmunitionPercent(), 25);
    readings.ammunition = 9;
    readout.Refresh(&readings);
    EXPECT_TRUE(readout.TakeChanged());
    readout.RequestRefresh();
    readout.Refresh(&readings);
    EXPECT_TRUE(readout.TakeChanged()) << "forced";
    EXPECT_TRUE(readout.HasWeaponChanged());

    int weapon = 0;
    readings.weapon = &weapon;
    readings.weaponSlot = 2;
    readings.weaponName = "Cannon";
    EXPECT_TRUE(readout.Refresh(&readings));
    EXPECT_EQ(readout.GetWeaponSlot(), 2);
    EXPECT_STREQ(readout.GetWeaponName(), "Cannon");
    readout.Reset();
    EXPECT_EQ(readout.GetWeaponName(), nullptr);
    readout.Refresh(&readings);
    EXPECT_TRUE(readout.TakeChanged()) << "a reset readout reports again";
}

TEST(StrategyReadoutTest, NetworkFormRoundTripsAndRefusesOutOfRange)
{
    UnitReadout source;
    UnitReadings readings;
    readings.health = 0.42f;
    readings.energy = 1.0f;
    readings.ammunition = 70000;
    readings.weaponReady = false;
    source.Refresh(&readings);

    NetTestPacket packet(64);
    qlr::PacketSerializeOutputAdapter writer(packet.get(), nullptr);
    source.NetWrite(writer);
    ASSERT_FALSE(writer.HasError());
    NetTestPacket exact(packet.Bytes(writer.GetLength()));
    qlr::PacketSerializeInputAdapter reader(exact.get(), nullptr);
    UnitReadout copy;
    ASSERT_TRUE(copy.NetRead(reader));
    EXPECT_EQ(copy.GetHealthPercent(), 42);
    EXPECT_EQ(copy.GetEnergyPercent(), 100);
    EXPECT_EQ(copy.GetAmmunition(), 0xFFFF);
    EXPECT_FALSE(copy.IsWeaponReady());
    EXPECT_TRUE(copy.TakeChanged());

    // A health of 101 or a message cut short: refused, nothing taken.
    NetTestPacket bad(64);
    qlr::PacketSerializeOutputAdapter badWriter(bad.get(), nullptr);
    badWriter.WriteUByte(101);
    badWriter.WriteUByte(5);
    badWriter.WriteUInt16(3);
    badWriter.WriteBool(true);
    NetTestPacket badExact(bad.Bytes(badWriter.GetLength()));
    qlr::PacketSerializeInputAdapter badReader(badExact.get(), nullptr);
    EXPECT_FALSE(copy.NetRead(badReader));
    NetTestPacket shortExact(bad.Bytes(3));
    qlr::PacketSerializeInputAdapter shortReader(shortExact.get(), nullptr);
    EXPECT_FALSE(copy.NetRead(shortReader));
    EXPECT_EQ(copy.GetHealthPercent(), 42);
    EXPECT_FALSE(copy.TakeChanged());
}

// The scripts hold the player itself: its natives reach its own state.
class PlayerNativesTest : public bridge_test::BridgeTest {};

TEST_F(PlayerNativesTest, TheScriptsCallIntoThePlayerItself)
{
    ASSERT_TRUE(LoadAndBind("int id;\nstring name;\nint rizir;\nint ready;\nint added;\nint wingmen;\nfloat skill;\n"
                            "int flags;\nint repairs;\nint control;\nint behavior;\n"
                            "void Tune(VHPlayer p)\n{\n    id = p.GetID();\n    name = p.GetName();\n"
                            "    p.SetUnitSkillScale(3);\n    p.SetSkill(0.75);\n    skill = p.GetSkill();\n"
                            "    p.EnableCarrierManual(1);\n    p.EnableCarrierMaintenance(1);\n    p.EnableRepairs(1);\n"
                            "    repairs = p.IsRepairEnabled() + 2 * p.IsMaintenanceEnabled();\n"
                            "    p.EnableIslandUnitControl(1);\n    control = p.CanControlIslandUnits();\n"
                            "    p.SetUpgradeFlags(7);\n    p.ClearUpgradeFlags(2);\n    flags = p.GetUpgradeFlags();\n"
                            "    p.SetBehavior(9);\n    behavior = p.GetBehavior();\n"
                            "    p.SetColors(0x11223344, 0, -1);\n    p.SetStrategySpeedMultiplier(2);\n"
                            "    rizir = p.GetUnitCountMax(3);\n    ready = p.GetUnitCountCurrent(3);\n"
                            "    added = p.AddUnit(4);\n    wingmen = p.HasWingmans();\n}\n"))
        << LogText();
    const qlr::Class* cls = VHPlayerClass::Find(qlr::g_pScript);
    ASSERT_NE(cls, nullptr);
    VHPlayer player(4, "Me", cls);
    EXPECT_EQ(identity::SerialOf(dynamic_cast<const VHPlayer*>(player.GetScriptObject())),
              identity::SerialOf(&player))
        << "the player is its own script object";
    player.BuildAssemblies(ShippedCarrierRows());
    player.GetAssembly(6)->SetFlags(0x2000);

    ASSERT_NE(context->CallFunction("Tune", static_cast<qlr::Instance*>(&player)), nullptr) << LogText();
    EXPECT_EQ(IntOf("id"), 4);
    EXPECT_EQ(TextOf("name"), "Me");
    EXPECT_EQ(player.GetUnitSkillScale(), 1.0f) << "kept within 0..1";
    EXPECT_FLOAT_EQ(FloatOf("skill"), 0.75f);
    EXPECT_TRUE(player.IsCarrierManual());
    EXPECT_EQ(IntOf("repairs"), 3);
    EXPECT_EQ(IntOf("control"), 1);
    EXPECT_EQ(IntOf("flags"), 5);
    EXPECT_EQ(IntOf("behavior"), 9);
    EXPECT_EQ(player.GetColor(0), 0x11223344u);
    EXPECT_EQ(player.GetColor(2), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(player.GetStrategySpeedMultiplier(), 2.0f);
    EXPECT_EQ(IntOf("rizir"), 4);
    EXPECT_EQ(IntOf("ready"), 3);
    EXPECT_EQ(IntOf("added"), 0) << "no carrier, no revival";
    EXPECT_EQ(IntOf("wingmen"), 0);
}

// The carrier switches answer what they stored, on and off.
TEST_F(PlayerNativesTest, CarrierSwitchesAnswerTheStoredValue)
{
    ASSERT_TRUE(LoadAndBind("int on;\nint off;\n"
                            "void Flip(VHPlayer p)\n{\n"
                            "    on = p.EnableCarrierRoaming(1) + 2 * p.EnableCarrierMaintenance(1) + 4 * p.EnableCarrierUnits(1);\n"
                            "    off = p.EnableCarrierRoaming(0) + 2 * p.EnableCarrierMaintenance(0) + 4 * p.EnableCarrierUnits(0);\n}\n"))
        << LogText();
    const qlr::Class* cls = VHPlayerClass::Find(qlr::g_pScript);
    ASSERT_NE(cls, nullptr);
    VHPlayer player(1, "Me", cls);
    ASSERT_NE(context->CallFunction("Flip", static_cast<qlr::Instance*>(&player)), nullptr) << LogText();
    EXPECT_EQ(IntOf("on"), 7);
    EXPECT_EQ(IntOf("off"), 0);
    EXPECT_FALSE(player.IsCarrierRoamingEnabled());
    EXPECT_FALSE(player.IsMaintenanceEnabled());
}

// The assemblies as the scripts see them: the carrier record, a record by
// its position (none past the list), the position of a record (-1 for
// another side's), and the records of positions 1 to 8 as far as the
// script's array holds them; the neutral side has none.
TEST_F(PlayerNativesTest, AssembliesReachTheScriptsByPosition)
{
    ASSERT_TRUE(LoadAndBind("EntityBasic CarrierRecord;\nEntityBasic Past;\nEntityBasic Third;\nEntityBasic First;\n"
                            "EntityBasic Fourth;\nEntityBasic Eighth;\nint index;\nint foreign;\nint four;\nint twenty;\n"
                            "void Ask(VHPlayer p, EntityBasic other)\n{\n    CarrierRecord = p.GetCarrierBasic();\n"
                            "    Past = p.GetAssembly(11);\n    Third = p.GetAssembly(3);\n"
                            "    index = p.GetAssemblyIndex(Third);\n    foreign = p.GetAssemblyIndex(other);\n"
                            "    EntityBasic small[4];\n    four = p.GetAssemblies(small);\n    First = small[0];\n"
                            "    Fourth = small[3];\n    EntityBasic big[20];\n    twenty = p.GetAssemblies(big);\n"
                            "    Eighth = big[7];\n}\n"))
        << LogText();
    const qlr::Class* cls = VHPlayerClass::Find(qlr::g_pScript);
    ASSERT_NE(cls, nullptr);
    VHPlayer player(1, "Me", cls), other(2, "Enemy", cls), neutral(0, "Neutral", cls);
    player.BuildAssemblies(ShippedCarrierRows());
    other.BuildAssemblies(ShippedCarrierRows());
    neutral.BuildAssemblies(ShippedCarrierRows());
    auto object = [&](const char* name) { return static_cast<qlr::Instance*>(Global(name)->value.GetPtr()); };
    auto record = [](VHPlayer& side, unsigned slot) {
        return static_cast<qlr::Instance*>(game::EntityBasicClass::Hand(side.GetAssembly(slot)));
    };

    ASSERT_NE(context->CallFunction("Ask", static_cast<qlr::Instance*>(&player), record(other, 2)), nullptr)
        << LogText();
    EXPECT_EQ(player.GetAssemblyCount(), 11u);
    EXPECT_EQ(InstanceIdOf(object("CarrierRecord")), InstanceIdOf(record(player, 0)));
    EXPECT_EQ(object("Past"), nullptr) << "the list size names no record";
    EXPECT_EQ(InstanceIdOf(object("Third")), InstanceIdOf(record(player, 3)));
    EXPECT_EQ(IntOf("index"), 3);
    EXPECT_EQ(IntOf("foreign"), -1);
    EXPECT_EQ(IntOf("four"), 4);
    EXPECT_EQ(InstanceIdOf(object("First")), InstanceIdOf(record(player, 1)));
    EXPECT_EQ(InstanceIdOf(object("Fourth")), InstanceIdOf(record(player, 4)));
    EXPECT_EQ(IntOf("twenty"), 8) << "the mirror and the barque are not handed out";
    EXPECT_EQ(InstanceIdOf(object("Eighth")), InstanceIdOf(record(player, 8)));

    ASSERT_NE(context->CallFunction("Ask", static_cast<qlr::Instance*>(&neutral), record(other, 2)), nullptr);
    EXPECT_EQ(object("CarrierRecord"), nullptr);
    EXPECT_EQ(object("Third"), nullptr);
    EXPECT_EQ(IntOf("four"), 0);
    EXPECT_EQ(IntOf("twenty"), 0);
}

// A waypoint is kept by its entity's name: an entity without a name keeps
// an empty name, and no entity keeps nothing, each with one line.
TEST_F(PlayerNativesTest, WaypointsAreKeptByTheEntitysName)
{
    ASSERT_TRUE(LoadAndBind("void Mark(VHPlayer p, string name, GameEntity entity)\n{\n"
                            "    p.SetNextWaypoint(name, entity);\n}\n"))
        << LogText();
    const qlr::Class* cls = VHPlayerClass::Find(qlr::g_pScript);
    ASSERT_NE(cls, nullptr);
    VHPlayer player(1, "Me", cls);
    qlr::EntityData* data = manager->CreateEntityData(qlr::CStr("test"), qlr::EntityManager::MODE_RUNTIME);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->CreateEntity(manager->GetEntityDef(qlr::CStr("GameEntity")), qlr::CStr("Beacon"), 5, nullptr));
    qlr::Entity* named = manager->CreateEntity(nullptr, data->GetEntity(0), qlr::CStr());
    qlr::Entity* unnamed = manager->CreateEntity(nullptr, nullptr, qlr::CStr("GameEntity"));
    ASSERT_NE(named, nullptr);
    ASSERT_NE(unnamed, nullptr);
    const struct {
        const char* waypoint;
        qlr::Entity* entity;
        const char* name;
        const char* entityName;
        const char* line;
    } cases[] = {
        {"north", named, "north", "Beacon", nullptr},
        {"south", unnamed, "south", "", "!!! Trying to set waypoint \"south\" on unnnamed entity of type \"GameEntity\" !"},
        {"east", nullptr, "south", "", "!!! Trying to set waypoint \"east\" with entity == NULL !"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        ASSERT_NE(context->CallFunction("Mark", static_cast<qlr::Instance*>(&player), c.waypoint,
                                        static_cast<qlr::Instance*>(c.entity)),
                  nullptr)
            << LogText();
        EXPECT_EQ(player.GetWaypointName(), c.name) << c.waypoint;
        EXPECT_EQ(player.GetWaypointEntityName(), c.entityName) << c.waypoint;
        EXPECT_EQ(CountBang(log), c.line ? 1u : 0u) << c.waypoint;
        if (c.line) {
            EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(),
                                    [&](const std::string& line) { return line.find(c.line) != std::string::npos; }))
                << c.waypoint;
        }
    }
    named->Delete();
    unnamed->Delete();
    data->Release();
}

// A unit with a record of its own takes a slot: the slot's record takes
// its values (keeping its kind) and the unit; a missing unit and a carrier
// unit are refused with one line.
TEST_F(PlayerNativesTest, OverrideAssemblyPutsAUnitIntoASlot)
{
    ASSERT_TRUE(LoadAndBind("void Put(VHPlayer p, GameEntity unit, int slot)\n{\n    p.OverrideAssembly(unit, slot);\n}\n"))
        << LogText();
    const qlr::Class* cls = VHPlayerClass::Find(qlr::g_pScript);
    ASSERT_NE(cls, nullptr);
    VHPlayer player(1, "Me", cls);
    player.BuildAssemblies(ShippedCarrierRows());
    // The records outlive their units.
    game::EntityBasic own(0, -1), spareOwn(0, -1);
    game::Unit unit(nullptr, nullptr), spare(nullptr, nullptr);
    const RegisteredInstances registered{&unit, &spare};
    own.SetHealth(0.25f);
    own.SetFlags(EntityBasic::FlagActive);
    unit.SetOwner(&own);
    auto put = [&](qlr::Entity* entity, int slot) {
        LogCapture log;
        EXPECT_NE(context->CallFunction("Put", static_cast<qlr::Instance*>(&player),
                                        static_cast<qlr::Instance*>(entity), slot),
                  nullptr)
            << LogText();
        return CountBang(log);
    };

    EXPECT_EQ(put(nullptr, 2), 1u);
    EXPECT_EQ(player.GetAssembly(2)->GetEntity(), nullptr);
    // A carrier unit: its record is in a side's storage.
    game::Unit docked(nullptr, nullptr);
    player.GetAssembly(4)->Adopt(&docked);
    EXPECT_EQ(put(&docked, 2), 1u);
    EXPECT_EQ(player.GetAssembly(2)->GetEntity(), nullptr);
    EXPECT_EQ(identity::SerialOf(docked.GetOwner()), identity::SerialOf(player.GetAssembly(4)));

    player.SetCurrentObject(&unit, true, false, false);
    EXPECT_EQ(put(&unit, 2), 0u);
    EntityBasic* slot = player.GetAssembly(2);
    EXPECT_EQ(identity::SerialOf(slot->GetEntity()), identity::SerialOf(&unit));
    EXPECT_EQ(identity::SerialOf(unit.GetOwner()), identity::SerialOf(slot));
    EXPECT_EQ(slot->GetKind(), EntityBasic::KindRoridu);
    EXPECT_FLOAT_EQ(slot->GetHealth(), 0.25f);
    EXPECT_TRUE(slot->IsActive());
    EXPECT_EQ(identity::SerialOf(player.GetCurrentUnit()), identity::SerialOf(&unit)) << "selected again";
    EXPECT_EQ(identity::SerialOf(player.GetCurrentAssembly()), identity::SerialOf(slot));
    // Now in the side's storage, the unit is a carrier unit.
    EXPECT_EQ(put(&unit, 3), 1u);
    EXPECT_EQ(identity::SerialOf(unit.GetOwner()), identity::SerialOf(slot));
    // A slot past the list changes nothing.
    spare.SetOwner(&spareOwn);
    EXPECT_EQ(put(&spare, 40), 0u);
    EXPECT_EQ(identity::SerialOf(spare.GetOwner()), identity::SerialOf(&spareOwn));
}

// The carrier takes at most four bodies of each kind, counting those it
// holds; one holding more takes none.
TEST(StrategyPlayerTest, LoadAllCargoFillsTheCarrierToFourBodiesOfEachKind)
{
    economy_test::EconomyStore economy;
    constexpr int kRoridu = economy_test::Supply;
    constexpr int kRizir = economy_test::Gun;
    const struct {
        int held;
        int stocked;
        int after;
    } cases[] = {{3, 5, 4}, {0, 2, 2}, {0, 9, 4}, {4, 3, 4}, {6, 3, 6}};
    for (const auto& c : cases) {
        VHPlayer player(1, "Me");
        player.GetCarrierStorage()->AddItem(5, kRoridu, c.held);
        player.GetStockpileStorage()->AddItem(3, kRoridu, c.stocked);
        player.GetStockpileStorage()->AddItem(3, kRizir, 1);
        player.LoadAllCargo(kRoridu, kRizir);
        EXPECT_EQ(player.GetCarrierStorage()->GetItemCount(kRoridu), c.after) << c.held << " " << c.stocked;
        EXPECT_EQ(player.GetStockpileStorage()->GetItemCount(kRoridu), c.stocked - (c.after - c.held))
            << c.held << " " << c.stocked;
        EXPECT_EQ(player.GetCarrierStorage()->GetItemCount(kRizir), 1);
        EXPECT_EQ(player.GetStockpileStorage()->GetItemCount(kRizir), 0);
    }
}

// The sides' enemy test answers through their AI sides: sides of one name
// are one side, names that only hash alike are not, and a side without an
// AI side is everyone's enemy but its own.
TEST(PlayerSides, EnemiesAreToldByTheAISides)
{
    VHPlayer me(1, "Me"), enemy(2, "Enemy"), twin(3, "Me"), aa(4, "aa"), bl(5, "b<");
    class NoAISide : public game::UnitOwner {
    public:
        game::EntityBasic* GetCarrierBasic() override { return nullptr; }
    } plain;
    struct Case {
        const char* what;
        const game::UnitOwner* side;
        const game::UnitOwner* other;
        bool enemy;
    };
    const Case cases[] = {
        {"no other side", &me, nullptr, false},
        {"itself", &me, &me, false},
        {"another name", &me, &enemy, true},
        {"the same name", &me, &twin, false},
        {"names that hash alike", &aa, &bl, true},
        {"a side without an AI side", &me, &plain, true},
        {"and back", &plain, &me, true},
        {"that side itself", &plain, &plain, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.side->IsEnemyOf(c.other), c.enemy);
    }
    // A new name makes a new AI side.
    twin.SetName("Enemy");
    ASSERT_NE(twin.GetAIPlayer(), nullptr);
    EXPECT_STREQ(twin.GetAIPlayer()->GetName(), "Enemy");
    EXPECT_FALSE(twin.IsEnemyOf(&enemy));
    EXPECT_TRUE(twin.IsEnemyOf(&me));
}
