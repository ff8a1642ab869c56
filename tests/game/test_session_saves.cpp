// The game object's part of a save: its own content read back into another
// session, the load's refusals of unsuitable saves (the session left as it
// was), the storage's answers to a save, and the display names of saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/StandIns/EntityBasic.h"
#include "ZeveDed/Entities/IslandMemory.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/IslandImportanceTable.h"
#include "ZeveDed/Session/SaveGameReader.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/SaveInfo.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "support/saves_folder.h"
#include "support/engine_fixture.h"
#include "support/fs_fixture.h"
#include "support/log_capture.h"
#include "support/save_session.h"
#include "support/save_writer.h"
#include "support/temp_folder.h"

namespace {

using Session = SaveSession;

// The game object's block alone, written and read as the save's body holds it.
std::vector<unsigned char> WriteGameBlock(CGame& game)
{
    qlr::MemoryBuffer buffer;
    qlr::CMemoryOutputStream stream(&buffer);
    qlr::SerializeOutputAdapter out(SAVE_FILE_CODE, SAVE_FILE_VERSION, SAVE_FILE_FLAGS, &stream);
    out.BeginObject(SaveGameReader::TAG_GAME, nullptr, &game);
    game.Serialize(out);
    out.EndObject();
    EXPECT_TRUE(out.Close());
    return std::vector<unsigned char>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

bool ReadGameBlock(CGame& game, const std::vector<unsigned char>& bytes)
{
    qlr::MemoryBuffer buffer;
    buffer.Write(bytes.data(), static_cast<qlr::uint>(bytes.size()));
    buffer.Seek(0);
    qlr::CMemoryInputStream stream(&buffer);
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    SaveGameReader reader(game, &stream, pool.get());
    return reader.IsValid() && reader.CreateAllObjects() && reader.RestoreAllObjects() && !reader.HasReadError();
}

TEST(SessionSaves, TheGameObjectsContentReadsBackIntoAnotherSession)
{
    Session saved;
    CGame& game = saved.game;
    game.SetControlledPlayer(2);
    game.SetSelectedIsland(&saved.west);
    saved.north.LinkTo(&saved.south);
    saved.south.LinkTo(&saved.west);
    game.SetDayTime(0.25f);
    game.GetIslandMemory().SaveInt(1, 42);
    game.GetIslandMemory().SaveFloat(1, 2.5f);
    game.GetIslandMemory().SaveInt(2, -7);
    game.EnableSaves(false);
    game.NextUniqueId();
    game.NextUniqueId();
    const std::vector<unsigned char> bytes = WriteGameBlock(game);

    Session loaded;
    ASSERT_TRUE(ReadGameBlock(loaded.game, bytes));
    EXPECT_EQ(loaded.game.GetControlledPlayer(), loaded.game.GetPlayer(2));
    EXPECT_EQ(loaded.game.GetSelectedIsland(), &loaded.west);
    EXPECT_FLOAT_EQ(loaded.game.GetDayTime(), game.GetDayTime());
    EXPECT_FALSE(loaded.game.m_savesEnabled);
    EXPECT_EQ(loaded.game.NextUniqueId(), game.NextUniqueId());
    const auto neighbours = loaded.south.GetNeighbors(false);
    EXPECT_EQ(neighbours.size(), 2u);
    EXPECT_EQ(loaded.north.GetNeighbors(false), std::vector<IslandModel*>{&loaded.south});
    game::IslandMemory& memory = loaded.game.GetIslandMemory();
    EXPECT_EQ(memory.GetRecordCount(), 2u);
    EXPECT_EQ(memory.LoadInt(1), 42);
    EXPECT_FLOAT_EQ(memory.LoadFloat(1), 2.5f);

    // No island selected: the number is 0xFFFFFFFF and the reader selects
    // none.
    Session plain;
    const std::vector<unsigned char> none = WriteGameBlock(plain.game);
    Session again;
    again.game.SetSelectedIsland(&again.north);
    ASSERT_TRUE(ReadGameBlock(again.game, none));
    EXPECT_EQ(again.game.GetSelectedIsland(), &again.north);
}

// The island importance table goes with the game object's content; a
// table of more islands than the loading game has is refused.
TEST(SessionSaves, TheIslandImportanceTableReadsBackWithTheGame)
{
    Session saved;
    const std::vector<VHPlayer*> players = {saved.game.GetPlayer(0), saved.game.GetPlayer(1), saved.game.GetPlayer(2)};
    IslandImportanceTable& table = saved.game.GetIslandImportanceTable();
    table.Build(3, players);
    table.GetRecord(1)->importance = 7;
    table.GetRecord(2)->changePriority = 2.5f;
    const std::vector<unsigned char> bytes = WriteGameBlock(saved.game);

    Session loaded;
    ASSERT_TRUE(ReadGameBlock(loaded.game, bytes));
    EXPECT_EQ(loaded.game.GetIslandImportance(1), 7);
    ASSERT_NE(loaded.game.GetIslandImportanceTable().GetRecord(2), nullptr);
    EXPECT_FLOAT_EQ(loaded.game.GetIslandImportanceTable().GetRecord(2)->changePriority, 2.5f);

    // Two islands cannot hold three islands' records.
    CGame small;
    IslandModel a{"A", "ISLAND_A", ""}, b{"B", "ISLAND_B", ""};
    small.AddIsland(&a);
    small.AddIsland(&b);
    small.AddPlayer("Neutral", 0u, 0u, 0u);
    small.CreatePlayers();
    EXPECT_FALSE(ReadGameBlock(small, bytes));
    EXPECT_EQ(small.GetIslandImportance(1), 0);
    small.ClearIslands();
}

// Each player's record lies in its own block of the body and comes back
// whole into the same player of another session.
TEST(SessionSaves, EachPlayersRecordReadsBackIntoTheSamePlayer)
{
    const std::vector<VHPlayer::ContentRow> carrierContent{{1, 3211}, {1, 3213}, {1, 3212}};
    const auto recordOf = [](const VHPlayer& player) {
        qlr::MemoryBuffer buffer;
        qlr::CMemoryOutputStream stream(&buffer);
        qlr::SerializeOutputAdapter out(SAVE_FILE_CODE, SAVE_FILE_VERSION, SAVE_FILE_FLAGS, &stream);
        out.BeginObject(SaveGameReader::TAG_PLAYER, nullptr, &player);
        player.Write(out);
        out.EndObject();
        EXPECT_TRUE(out.Close());
        return std::vector<unsigned char>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    };
    // Islands are numbered by their place in the session, as the strategic
    // world's activation numbers them.
    const auto number = [](Session& session) {
        for (int i = 0; i < session.game.GetNumIslands(); ++i)
            session.game.GetIsland(i)->RegisterIndex(i);
    };
    Session saved;
    number(saved);
    ASSERT_EQ(saved.game.GetPlayerCount(), 3u);
    VHPlayer* me = saved.game.GetPlayer(1);
    me->SetSkill(0.75f);
    me->SetBehavior(3);
    me->EnableRepairs(true);
    me->SetUpgradeFlags(0x21);
    me->SetStockpile(&saved.south);
    me->BuildAssemblies(carrierContent);
    me->GetAssembly(2)->MarkDestroyed();
    VHPlayer* enemy = saved.game.GetPlayer(2);
    enemy->EnableCarrierRoaming(true);

    // The loading session's world activation has built the side's
    // assemblies before the body is read.
    Session loaded;
    number(loaded);
    loaded.game.GetPlayer(1)->BuildAssemblies(carrierContent);
    ASSERT_TRUE(ReadGameBlock(loaded.game, WriteGameBlock(saved.game)));
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_EQ(recordOf(*loaded.game.GetPlayer(i)), recordOf(*saved.game.GetPlayer(i))) << i;
    const VHPlayer* back = loaded.game.GetPlayer(1);
    EXPECT_FLOAT_EQ(back->GetSkill(), 0.75f);
    EXPECT_EQ(back->GetStockpile(), &loaded.south);
    ASSERT_EQ(back->GetAssemblyCount(), me->GetAssemblyCount());
    EXPECT_TRUE(back->GetAssembly(2)->IsDestroyed());
    EXPECT_TRUE(loaded.game.GetPlayer(2)->GetSwitch(VHPlayer::SwitchCarrierRoaming));
}

// Each island's state comes back into the island of the same template,
// its owner as the player of the same number; an island without an owner
// keeps none.
TEST(SessionSaves, EachIslandsStateAndOwnerReadBack)
{
    Session saved;
    saved.north.SetOwner(saved.game.GetPlayer(2));
    saved.north.SetType(IslandModel::TypeMine);
    saved.north.StartTypeChange(IslandModel::TypeFactory, 30.0f);
    saved.north.AdvanceTypeChange(12.0f);
    saved.north.Discover(1);
    saved.north.Discover(2);
    saved.south.SetOwner(saved.game.GetPlayer(1));
    saved.south.SetClass(IslandModel::ClassVolcanic);
    saved.south.SetEnabledOnMap(false);
    saved.south.SetProducing(true);
    saved.west.SetEnabledInGame(false);

    Session loaded;
    loaded.west.SetOwner(loaded.game.GetPlayer(1));
    ASSERT_TRUE(ReadGameBlock(loaded.game, WriteGameBlock(saved.game)));
    EXPECT_EQ(loaded.north.GetOwner(), loaded.game.GetPlayer(2));
    EXPECT_EQ(loaded.south.GetOwner(), loaded.game.GetPlayer(1));
    EXPECT_EQ(loaded.west.GetOwner(), nullptr);
    EXPECT_EQ(loaded.north.GetType(), saved.north.GetType());
    EXPECT_TRUE(loaded.north.IsChangingType());
    loaded.north.AdvanceTypeChange(17.0f);
    EXPECT_TRUE(loaded.north.IsChangingType()) << "the change's time runs on from where it was";
    loaded.north.AdvanceTypeChange(1.0f);
    EXPECT_FALSE(loaded.north.IsChangingType());
    EXPECT_EQ(loaded.north.GetDiscoveryCount(), 2u);
    EXPECT_EQ(loaded.south.GetClass(), IslandModel::ClassVolcanic);
    EXPECT_FALSE(loaded.south.IsEnabledOnMap());
    EXPECT_TRUE(loaded.south.IsProducing());
    EXPECT_FALSE(loaded.west.IsEnabledInGame());
    EXPECT_TRUE(loaded.north.IsEnabledInGame());
}

TEST(SessionSaves, DisplayNamesOfSaves)
{
    EXPECT_EQ(CGame::GetSaveDisplayName("my_first_save"), "My first save");
    EXPECT_EQ(CGame::GetSaveDisplayName("Strategy_save_main"), "Strategy save main");
    EXPECT_EQ(CGame::GetSaveDisplayName("_x"), " x");
    EXPECT_EQ(CGame::GetSaveDisplayName(nullptr), "");
    EXPECT_EQ(CGame::GetSaveDisplayName(std::string(300, 'a').c_str()).size(), 256u);
}

// The leading values a save's body starts with.
struct Leading {
    const char* version = "1.5.0026";
    const char* mod = "full";
    qlr::uint kind = 0;
};

struct SaveLoads : ::testing::Test, SavesFolder {
    Session session;

    void SetUp() override { Open(); }
    void TearDown() override { Close(); }
    void Put(const std::string& name, const Leading& leading, const char* island = "ISLAND_NORTH")
    {
        const SaveInfo info("North", savefix::Date(2026, 1, 1), SAVE_USER, 666, name, false);
        fsfix::WriteBytes(root / ("saves/" + name + ".save"),
                          savefix::WriteSave(info, {'D', 'D', 'S', ' '}, [&](qlr::SerializeOutputAdapter& out) {
                              out.WriteString(leading.version);
                              out.WriteString(leading.mod);
                              out.WriteUInt32(leading.kind);
                              out.WriteUInt8(1);
                              out.WriteString("worlds/North.ent");
                              out.SetDescription(island);
                          }));
    }
};

TEST_F(SaveLoads, UnsuitableSavesAreRefusedBeforeTheSessionChanges)
{
    fsfix::Write(root / "saves/garbage.save", "not a save at all");
    Put("old", {"1.0.0001", "full", 0});
    Put("words", {"one.two", "full", 0});
    Put("beta", {"1.5.0026", "beta", 0});
    Put("classic", {"1.5.0026", "full", CGameManager::FLAG_CLASSIC});
    Put("nerith", {"1.5.0026", "FULL", CGameManager::FLAG_SECOND});
    Put("plain", {"1.5.0026", "full", 0});
    Put("nowhere", {"1.5.0026", "full", 0}, "ISLAND_ATLANTIS");
    struct Case {
        const char* name;
        unsigned campaign;
        const char* key;
    } cases[] = {
        {"missing", 0, "#system_load_cannotopen"},
        {"garbage", 0, "#system_load_cannotload"},
        {"old", 0, "#system_load_versioninvalid"},
        {"words", 0, "#system_load_versioninvalid"},
        {"beta", 0, "#system_load_mod"},
        {"classic", 0, "#system_load_campaign_classic"},
        {"classic", CGameManager::FLAG_SECOND, "#system_load_campaign_classic"},
        {"nerith", CGameManager::FLAG_CLASSIC, "#system_load_campaign_nerith"},
        {"plain", CGameManager::FLAG_CLASSIC, "#system_load_campaign_none"},
        // Read whole, but its leading values end early.
        {"nowhere", 0, "#system_load_cannotload"},
    };
    CGame& game = session.game;
    game.SetControlModeCharacter();
    for (const Case& c : cases) {
        manager->Request(c.campaign);
        manager->Cancel(~c.campaign & CGameManager::FLAG_CAMPAIGNS);
        manager->ApplyFlagChanges();
        EXPECT_FALSE(game.LoadGame(c.name)) << c.name;
        EXPECT_STREQ(game.GetMessageCaption(), "#system_load") << c.name;
        EXPECT_STREQ(game.GetMessageText(), c.key) << c.name;
        EXPECT_FALSE(game.IsLoadingGame());
        EXPECT_FALSE(game.HasActionWorld());
        EXPECT_EQ(game.GetControlMode(), 257);
        EXPECT_EQ(game.GetCurrentIsland(), nullptr);
    }
}

TEST(SessionSaveStorage, ABusyStorageWritesNothing)
{
    std::unique_ptr<TestEngine, EngineDeleter> engine(new TestEngine());
    struct BusyEngine : TestEngine {
        qlr::StorageStatus GetStorageStatus() override { return qlr::StorageStatus(2); }
    };
    std::unique_ptr<TestEngine, EngineDeleter> busy(new BusyEngine());
    busy->SetCurrent();
    Session session;
    SaveInfo record("North", savefix::Date(2026, 1, 1), SAVE_USER, 666, "busy", false);
    LogCapture log;
    EXPECT_FALSE(session.game.Save(record));
    EXPECT_TRUE(log.lines.empty());
    // A ready storage gets as far as the missing island.
    engine->SetCurrent();
    EXPECT_FALSE(session.game.Save(record));
    EXPECT_FALSE(log.lines.empty());
}

} // namespace
