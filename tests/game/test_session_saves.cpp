// The game object's part of a save: its own content read back into another
// session, the load's refusals of unsuitable saves (the session left as it
// was), the storage's answers to a save, and the display names of saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/IslandMemory.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/IslandImportanceTable.h"
#include "ZeveDed/Session/SaveGameBlocks.h"
#include "ZeveDed/Session/SaveGameReader.h"
#include "ZeveDed/Session/SessionSaves.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/SaveInfo.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "common/qlr_memorybuffer.h"
#include "island_identity.h"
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
#include "standins/GameStandIns.h"
#include "standins/StandInEnvironmentManager.h"
#include "standins/StandInMusicPlayer.h"
#include "ZeveDed/FrontEnd/GameTimeWarpHost.h"
#include "ZeveDed/HUD/TimeWarp.h"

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

// Values written as one object of a save of their own.
std::vector<unsigned char> Written(const std::function<void(qlr::SerializeOutputAdapter&)>& write)
{
    qlr::MemoryBuffer buffer;
    qlr::CMemoryOutputStream stream(&buffer);
    qlr::SerializeOutputAdapter out(SAVE_FILE_CODE, SAVE_FILE_VERSION, SAVE_FILE_FLAGS, &stream);
    out.BeginObject(SaveGameReader::TAG_GAME, nullptr, &buffer);
    write(out);
    out.EndObject();
    EXPECT_TRUE(out.Close());
    return std::vector<unsigned char>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// Reads the one object of such a save; what the function answers.
bool ReadWritten(const std::vector<unsigned char>& bytes, const std::function<bool(qlr::SerializeInputAdapter&)>& read)
{
    struct Reader : qlr::SerializeInputAdapter {
        Reader(qlr::CInputStream* stream, qlr::StaticBuffer* pool)
            : qlr::SerializeInputAdapter(SAVE_FILE_CODE, SAVE_FILE_VERSION, SAVE_FILE_FLAGS, stream, pool)
        {
        }
        void* CreateObject(qlr::uint, qlr::uint, const char*) override { return this; }
        void RestoreObject(void*, qlr::uint, const char*) override { answer = read && read(*this); }
        std::function<bool(qlr::SerializeInputAdapter&)> read;
        bool answer = false;
    };
    qlr::MemoryBuffer buffer;
    buffer.Write(bytes.data(), static_cast<qlr::uint>(bytes.size()));
    buffer.Seek(0);
    qlr::CMemoryInputStream stream(&buffer);
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    Reader reader(&stream, pool.get());
    reader.read = read;
    return reader.IsValid() && reader.CreateAllObjects() && reader.RestoreAllObjects() && reader.answer;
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
    EXPECT_EQ(identity::SerialOf(loaded.game.GetControlledPlayer()), identity::SerialOf(loaded.game.GetPlayer(2)));
    EXPECT_EQ(IslandNameOf(loaded.game.GetSelectedIsland()), loaded.west.GetName());
    EXPECT_FLOAT_EQ(loaded.game.GetDayTime(), game.GetDayTime());
    EXPECT_FALSE(loaded.game.m_savesEnabled);
    EXPECT_EQ(loaded.game.NextUniqueId(), game.NextUniqueId());
    const auto neighbours = loaded.south.GetNeighbors(false);
    EXPECT_EQ(neighbours.size(), 2u);
    const auto northNeighbours = loaded.north.GetNeighbors(false);
    ASSERT_EQ(northNeighbours.size(), 1u);
    EXPECT_EQ(IslandNameOf(northNeighbours[0]), loaded.south.GetName());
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
    EXPECT_EQ(IslandNameOf(again.game.GetSelectedIsland()), again.north.GetName());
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
    EXPECT_EQ(IslandNameOf(back->GetStockpile()), loaded.south.GetName());
    ASSERT_EQ(back->GetAssemblyCount(), me->GetAssemblyCount());
    EXPECT_TRUE(back->GetAssembly(2)->IsDestroyed());
    EXPECT_TRUE(loaded.game.GetPlayer(2)->GetSwitch(VHPlayer::SwitchCarrierRoaming));
}

// A side that refuses its record (here one holding more assemblies than
// the loading side has) fails the whole load, with the side's one line;
// the same body loads into a session whose side has them.
TEST(SessionSaves, ASideThatRefusesItsRecordFailsTheWholeLoad)
{
    const std::vector<VHPlayer::ContentRow> carrierContent{{1, 3211}, {1, 3213}, {1, 3212}};
    Session saved;
    saved.game.GetPlayer(1)->BuildAssemblies(carrierContent);
    const std::vector<unsigned char> bytes = WriteGameBlock(saved.game);
    Session loaded;
    LogCapture log;
    EXPECT_FALSE(ReadGameBlock(loaded.game, bytes));
    bool told = false;
    for (const std::string& line : log.lines)
        told = told || line.find("not loaded: it holds more assemblies than the side has") != std::string::npos;
    EXPECT_TRUE(told);
    Session ready;
    ready.game.GetPlayer(1)->BuildAssemblies(carrierContent);
    EXPECT_TRUE(ReadGameBlock(ready.game, bytes));
}

// A reference of a side's record names an entity of the save or nothing:
// one whose key names the block of another kind of object (here a
// player's and an island's) loads as none, not as that object taken for
// an entity; the rest of the record loads.
TEST(SessionSaves, ASidesReferenceThatNamesNoEntityLoadsAsNone)
{
    Session saved;
    game::Unit unit(nullptr, nullptr), wingman(nullptr, nullptr);
    VHPlayer* me = saved.game.GetPlayer(1);
    me->SetSkill(0.75f);
    me->SetCurrentUnit(&unit);
    me->SetActor(&unit);
    ASSERT_TRUE(me->AddToGroup(&wingman));
    qlr::MemoryBuffer buffer;
    {
        qlr::CMemoryOutputStream stream(&buffer);
        qlr::SerializeOutputAdapter out(SAVE_FILE_CODE, SAVE_FILE_VERSION, SAVE_FILE_FLAGS, &stream);
        out.BeginObject(SaveGameReader::TAG_GAME, nullptr, &saved.game);
        saved.game.Serialize(out);
        out.EndObject();
        // The unit's key names the enemy's record, the wingman's an island's.
        out.BeginObject(SaveGameReader::TAG_PLAYER, "Enemy", static_cast<qlr::Instance*>(&unit));
        saved.game.GetPlayer(2)->Write(out);
        out.EndObject();
        out.BeginObject(SaveGameReader::TAG_ISLAND, "ISLAND_NORTH", static_cast<qlr::Instance*>(&wingman));
        saved.north.Write(out, 255);
        out.EndObject();
        ASSERT_TRUE(out.Close());
    }
    me->SetCurrentUnit(nullptr);
    me->SetActor(nullptr);
    me->RemoveFromGroup(&wingman);

    const std::vector<unsigned char> bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    Session loaded;
    ASSERT_TRUE(ReadGameBlock(loaded.game, bytes));
    const VHPlayer* back = loaded.game.GetPlayer(1);
    EXPECT_FLOAT_EQ(back->GetSkill(), 0.75f);
    EXPECT_EQ(back->GetCurrentUnit(), nullptr);
    EXPECT_EQ(back->GetActor(), nullptr);
    EXPECT_EQ(back->GetGroupCount(), 0u);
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
    EXPECT_EQ(IslandOwnerSerialOf(loaded.north.GetOwner()), identity::SerialOf(loaded.game.GetPlayer(2)));
    EXPECT_EQ(IslandOwnerSerialOf(loaded.south.GetOwner()), identity::SerialOf(loaded.game.GetPlayer(1)));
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

// The blocks of the music player, the environment manager and the
// time-warp controller hold their values in the order and types of their
// layouts; a block that holds a value of another type where its text is
// due is refused whole. (A block cut short reads what follows it as its
// rest; the stream's own end is what refuses it.)
TEST(SessionSaves, TheOwnersBlocksKeepTheirLayoutAndABrokenBlockIsRefusedWhole)
{
    using Value = std::function<void(qlr::SerializeOutputAdapter&)>;
    MusicPlayer::SavedState music;
    music.track = "music/battle";
    music.nextTrack = "music/calm";
    music.playing = true;
    music.fade = 150.0f;
    music.time = 300.0f;
    music.position = 12.5f;
    music.mode = 4;
    music.loop = 1;
    const EnvironmentManager::SavedState environment{true, 2, 9, "storm"};
    const TimeWarpController::SavedState warp{6.0f, 1, 1.0f, 0.25f, 3, true, 4, -1};

    struct Block {
        const char* name;
        Value write;
        // The layout, one value at a time.
        std::vector<Value> values;
        // The place of its text in the layout (-1 for none).
        int text;
        // Reads into a state of its own; whether the read answered true, and
        // whether the state is the one written (or untouched when refused).
        std::function<bool(qlr::SerializeInputAdapter&, bool&)> read;
    };
    const std::vector<Block> blocks = {
        {"music",
         [&](auto& out) { SaveGameBlocks::WriteMusic(out, music); },
         {[](auto& out) { out.WriteString("music/battle"); }, [](auto& out) { out.WriteString("music/calm"); },
          [](auto& out) { out.WriteBool(true); }, [](auto& out) { out.WriteBool(false); },
          [](auto& out) { out.WriteFloat(150.0f); }, [](auto& out) { out.WriteFloat(300.0f); },
          [](auto& out) { out.WriteFloat(12.5f); }, [](auto& out) { out.WriteUInt8(4); },
          [](auto& out) { out.WriteUInt8(1); }},
         1,
         [&](auto& in, bool& same) {
             MusicPlayer::SavedState back;
             back.track = "untouched";
             const bool read = SaveGameBlocks::ReadMusic(in, back);
             same = read ? back.track == music.track && back.nextTrack == music.nextTrack && back.playing &&
                               !back.paused && back.fade == music.fade && back.time == music.time &&
                               back.position == music.position && back.mode == 4 && back.loop == 1
                         : back.track == "untouched" && !back.playing;
             return read;
         }},
        {"environment",
         [&](auto& out) { SaveGameBlocks::WriteEnvironment(out, environment); },
         {[](auto& out) { out.WriteBool(true); }, [](auto& out) { out.WriteUInt32(2); },
          [](auto& out) { out.WriteUInt32(9); }, [](auto& out) { out.WriteString("storm"); }},
         3,
         [&](auto& in, bool& same) {
             EnvironmentManager::SavedState back{false, 77, 0, "untouched"};
             const bool read = SaveGameBlocks::ReadEnvironment(in, back);
             same = read ? back.indoor && back.mode == 2 && back.value == 9 && back.name == "storm"
                         : !back.indoor && back.mode == 77 && back.name == "untouched";
             return read;
         }},
        {"time warp",
         [&](auto& out) { SaveGameBlocks::WriteTimeWarp(out, warp); },
         {[](auto& out) { out.WriteFloat(6.0f); }, [](auto& out) { out.WriteInt32(1); },
          [](auto& out) { out.WriteFloat(1.0f); }, [](auto& out) { out.WriteFloat(0.25f); },
          [](auto& out) { out.WriteUInt32(3); }, [](auto& out) { out.WriteBool(true); },
          [](auto& out) { out.WriteUInt8(4); }, [](auto& out) { out.WriteUInt8(255); }},
         -1,
         [&](auto& in, bool& same) {
             TimeWarpController::SavedState back;
             back.state = 77;
             const bool read = SaveGameBlocks::ReadTimeWarp(in, back);
             same = read ? back.factor == 6.0f && back.state == 1 && back.from == 1.0f && back.progress == 0.25f &&
                               back.pending == 3 && back.timed && back.island == 4 && back.otherIsland == -1
                         : back.state == 77 && back.factor == 1.0f;
             return read;
         }},
    };
    const auto layout = [](const std::vector<Value>& values) {
        return Written([&](qlr::SerializeOutputAdapter& out) {
            for (const Value& value : values)
                value(out);
        });
    };
    for (const Block& block : blocks) {
        const std::vector<unsigned char> bytes = Written(block.write);
        EXPECT_EQ(bytes, layout(block.values)) << block.name;
        bool same = false;
        EXPECT_TRUE(ReadWritten(bytes, [&](auto& in) { return block.read(in, same); })) << block.name;
        EXPECT_TRUE(same) << block.name;
        if (block.text < 0)
            continue;
        std::vector<Value> retyped = block.values;
        retyped[static_cast<size_t>(block.text)] = [](auto& out) { out.WriteVector3(qlr::Vector3(1.0f, 2.0f, 3.0f)); };
        same = false;
        EXPECT_FALSE(ReadWritten(layout(retyped), [&](auto& in) { return block.read(in, same); })) << block.name;
        EXPECT_TRUE(same) << block.name;
    }
}

// The environment manager and the time-warp controller write their state
// into the game object's content and take it back from a loaded one; a
// timed change of the time warp runs on from where it was.
TEST(SessionSaves, TheEnvironmentAndTheTimeWarpReadBackWithTheGame)
{
    gamestandins::StandInEnvironmentManager savedEnvironment;
    TimeWarp savedWarp(std::make_unique<frontend::GameTimeWarpHost>());
    Session saved;
    saved.game.SetTimeWarpController(&savedWarp);
    savedEnvironment.RestoreSavedState({true, 0, 9, "storm"});
    savedEnvironment.SetMode(2);
    savedWarp.StartOrStop(true, true);
    savedWarp.Advance(0.25f);
    saved.game.SetSelectedIsland(&saved.west);
    SetEnvironmentManager(&savedEnvironment);
    const std::vector<unsigned char> bytes = WriteGameBlock(saved.game);

    gamestandins::StandInEnvironmentManager loadedEnvironment;
    TimeWarp loadedWarp(std::make_unique<frontend::GameTimeWarpHost>());
    Session loaded;
    loaded.game.SetTimeWarpController(&loadedWarp);
    SetEnvironmentManager(&loadedEnvironment);
    const bool read = ReadGameBlock(loaded.game, bytes);
    SetEnvironmentManager(nullptr);
    ASSERT_TRUE(read);
    const EnvironmentManager::SavedState environment = loadedEnvironment.GetSavedState();
    EXPECT_TRUE(environment.indoor);
    EXPECT_EQ(environment.mode, 2u);
    EXPECT_EQ(environment.value, 9u);
    EXPECT_EQ(environment.name, "storm");
    EXPECT_EQ(loadedWarp.GetSavedState().state, 1) << "counting down";
    EXPECT_FLOAT_EQ(loadedWarp.GetElapsed(), 0.25f);
    EXPECT_FLOAT_EQ(loadedWarp.GetFactor(), savedWarp.GetFactor());
    // Both count down and speed up alike from there.
    for (float step : {2.75f, 0.075f}) {
        savedWarp.Advance(step);
        loadedWarp.Advance(step);
        EXPECT_EQ(loadedWarp.GetState(), savedWarp.GetState());
        EXPECT_FLOAT_EQ(loadedWarp.GetFactor(), savedWarp.GetFactor());
    }
    EXPECT_TRUE(loaded.game.IsTimeWarp() == saved.game.IsTimeWarp());
    savedWarp.Advance(0.075f);
    loadedWarp.Advance(0.075f);
    EXPECT_FLOAT_EQ(loadedWarp.GetFactor(), savedWarp.GetFactor());
    EXPECT_EQ(loadedWarp.GetSavedState().state, 5) << "warping";

    // A game without the owners passes their blocks over and reads on.
    Session bare;
    ASSERT_TRUE(ReadGameBlock(bare.game, bytes));
    EXPECT_EQ(IslandNameOf(bare.game.GetSelectedIsland()), bare.west.GetName());
}

TEST(SessionSaves, DisplayNamesOfSaves)
{
    EXPECT_EQ(SessionSaves::GetSaveDisplayName("my_first_save"), "My first save");
    EXPECT_EQ(SessionSaves::GetSaveDisplayName("Strategy_save_main"), "Strategy save main");
    EXPECT_EQ(SessionSaves::GetSaveDisplayName("_x"), " x");
    EXPECT_EQ(SessionSaves::GetSaveDisplayName(nullptr), "");
    EXPECT_EQ(SessionSaves::GetSaveDisplayName(std::string(300, 'a').c_str()).size(), 256u);
}

// The leading values a save's body starts with.
struct Leading {
    const char* version = "1.5.0026";
    const char* mod = "full";
    qlr::uint kind = 0;
    // With a music track, every leading value is written.
    const char* music = nullptr;
    // When not 0: the version and the mod are written as pooled strings,
    // with this many short strings more in the string table.
    int pooled = 0;
};

struct SaveLoads : ::testing::Test, SavesFolder {
    Session session;

    void SetUp() override { Open(); }
    void TearDown() override { Close(); }
    void Put(const std::string& name, const Leading& leading, const char* island = "ISLAND_NORTH")
    {
        const SaveInfo info("North", savefix::Date(2026, 1, 1), SAVE_USER, 666, name, false);
        // The pool and the texts stay until the writer's tables are written.
        std::unique_ptr<qlr::StaticBuffer> pool;
        std::vector<std::string> texts;
        if (leading.pooled) {
            pool.reset(qlr::CreateStaticBuffer(1 << 16, 0));
            for (int i = 0; i < leading.pooled; ++i)
                texts.push_back(std::to_string(i));
        }
        fsfix::WriteBytes(root / ("saves/" + name + ".save"),
                          savefix::WriteSave(info, {'D', 'D', 'S', ' '}, [&](qlr::SerializeOutputAdapter& out) {
                              if (pool)
                                  out.SetStaticBuffer(pool.get());
                              out.WriteString(pool ? pool->AddString(leading.version) : leading.version);
                              out.WriteString(pool ? pool->AddString(leading.mod) : leading.mod);
                              for (const std::string& text : texts)
                                  out.AddString(text.c_str());
                              out.WriteUInt32(leading.kind);
                              out.WriteUInt8(1);
                              out.WriteString("worlds/North.ent");
                              if (leading.music) {
                                  out.WriteUInt32(2);   // control mode
                                  out.WriteBool(true);  // action view
                                  out.WriteUInt32(0);   // resources
                                  out.WriteUInt32(0);   // cutscenes
                                  out.WriteBool(false); // command bar
                                  out.WriteUInt32(0);
                                  out.WriteInt32(-1);
                                  MusicPlayer::SavedState music;
                                  music.track = leading.music;
                                  music.playing = true;
                                  SaveGameBlocks::WriteMusic(out, music);
                                  out.WriteBool(true); // the world
                                  out.WriteUInt32(0);  // entity IDs
                                  out.WriteUInt32(0);  // pending unit records
                              }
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
    Put("atlantis", {"1.5.0026", "full", 0, "music/battle"}, "ISLAND_ATLANTIS");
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
        // Whole, but its island is not the session's.
        {"atlantis", 0, "#system_load_invalidisland"},
    };
    CGame& game = session.game;
    game.SetControlModeCharacter();
    gamestandins::StandInMusicPlayer music;
    SetMusicPlayer(&music);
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
        EXPECT_FALSE(music.IsPlaying()) << c.name;
    }
    SetMusicPlayer(nullptr);
}

TEST_F(SaveLoads, ASaveWithManyShortPooledStringsOpens)
{
    // The load makes its own pool when the engine's is absent; each string
    // of the table costs it a head besides its characters.
    qlr::StaticBuffer* engines = qlr::g_pStatic;
    qlr::g_pStatic = nullptr;
    Put("pooled", {"1.5.0026", "full", 0, "music/battle", 60000}, "ISLAND_ATLANTIS");
    CGame& game = session.game;
    gamestandins::StandInMusicPlayer music;
    SetMusicPlayer(&music);
    // Opened and read through its leading values: only its island, which
    // is not the session's, stops it.
    EXPECT_FALSE(game.LoadGame("pooled"));
    EXPECT_STREQ(game.GetMessageText(), "#system_load_invalidisland");
    SetMusicPlayer(nullptr);
    qlr::g_pStatic = engines;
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
