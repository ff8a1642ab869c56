// The save manager over a real save folder: the container's bytes, the
// folder scan, numbered names, rotation, the latest save, replacing and
// main saves, date texts and the picture cache with its worker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ZeveDed/FrontEnd/SaveManagerImpl.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/SaveFileReader.h"
#include "common/qlr_memorybuffer.h"
#include "core/qlr_timer.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "support/bench_game.h"
#include "support/fs_fixture.h"
#include "support/log_capture.h"
#include "support/save_writer.h"
#include "support/temp_folder.h"

namespace {

using savefix::Bytes;
using savefix::Date;

// The session's save as the save manager sees it: the record written with a
// small picture and content into the save folder, or a failed write.
class SavingGame : public IdleGame {
public:
    bool Save(SaveInfo& record) override
    {
        if (fail)
            return false;
        const Bytes bytes = savefix::WriteSave(record, picture, [](qlr::SerializeOutputAdapter& out) {
            out.WriteUInt32(0xC0FFEE);
        });
        const std::string path = frontend::SaveManagerImpl::GetSavePath(record.fileName);
        written.push_back(record.fileName);
        return qlr::GetFileSystem()->SaveContent(qlr::ContentType(1), path.c_str(), nullptr, nullptr,
                                                 bytes.data(), static_cast<int>(bytes.size()));
    }
    const char* GetSaveIslandName() const override { return island.c_str(); }
    bool IsCharacterControl() const override { return character; }
    bool CanSaveMain() const override { return canMain; }

    bool fail = false, character = false, canMain = true;
    std::string island = "Aurora";
    Bytes picture = {'D', 'D', 'S', ' ', 1, 2, 3};
    std::vector<std::string> written;
};

struct SaveFolder : ::testing::Test {
    TempFolder root;
    qlr::FileSystem* fs = nullptr;
    SavingGame game;
    CGameManager* manager = nullptr;
    frontend::SaveManagerImpl* saves = nullptr;
    GameSession* previousGame = nullptr;

    void SetUp() override
    {
        qlr::Timer::Init();
        fs = qlr::CreateFileSystem((root / "profile").c_str(), false);
        ASSERT_TRUE(fs);
        std::filesystem::create_directories(root / "saves");
        ASSERT_TRUE(static_cast<qlr::IFileSystem*>(fs)->Add((root / "saves").c_str(), 0, "saves", 1001));
        previousGame = GetGame();
        SetGame(&game);
        manager = new CGameManager();
        SetGameManager(manager);
        saves = new frontend::SaveManagerImpl();
        SetSaveManager(saves);
    }
    void TearDown() override
    {
        SetSaveManager(nullptr);
        delete saves;
        SetGameManager(nullptr);
        delete manager;
        SetGame(previousGame);
        delete fs;
    }
    void Put(const std::string& name, const SaveInfo& info, const Bytes& picture = {})
    {
        fsfix::WriteBytes(root / ("saves/" + name), savefix::WriteSave(info, picture));
    }
    static SaveInfo Record(int type, const qlr::SDateTime& time, const std::string& fileName)
    {
        return SaveInfo("Island", time, type, SAVE_RECORD_VERSION, fileName, false);
    }
    // A readable save of the type named as the game names it.
    void PutNumbered(int type, int number, const qlr::SDateTime& time)
    {
        const std::string name = std::string("strategy_save_") + GetSlotName(type) + "_" + std::to_string(number);
        Put(name + ".save", Record(type, time, name));
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(root / ("saves/" + name)); }
    void UseProfile(const char* name)
    {
        manager->RequestProfile(name);
        manager->ApplyProfileChange(false);
    }
};

TEST(SaveContainer, TheWrittenBytesFollowTheContainerAndReadBack)
{
    const SaveInfo info("Aurora - dawn", Date(2026, 3, 4, 3, 10, 20, 30), SAVE_USER, 666, "strategy_save_user_1",
                        true);
    const Bytes picture = {'D', 'D', 'S', ' ', 7};
    const Bytes bytes = savefix::WriteSave(info, picture, [](qlr::SerializeOutputAdapter& out) {
        out.WriteUInt32(0xABCD);
    });
    ASSERT_GT(bytes.size(), 152u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "SCVH");
    EXPECT_EQ(qlr::LoadLE32(&bytes[4]), 0x00030001u);
    EXPECT_NE(qlr::LoadLE32(&bytes[16]), 0u); // the table of contents' offset

    // A string is its tag, its length as a tagged unsigned 32-bit value and
    // its characters.
    Bytes expected = {4, 2, 0, 9, 13, 0, 0, 0};
    for (char c : std::string("Aurora - dawn"))
        expected.push_back(static_cast<unsigned char>(c));
    expected.insert(expected.end(), {0, 9, 20, 0, 0, 0});
    for (char c : std::string("strategy_save_user_1"))
        expected.push_back(static_cast<unsigned char>(c));
    expected.insert(expected.end(), {9, 0x9A, 0x02, 0, 0, 3, 1});
    for (int value : {2026, 3, 3, 4, 10, 20, 30, 0})
        expected.insert(expected.end(), {7, static_cast<unsigned char>(value & 0xFF),
                                         static_cast<unsigned char>(value >> 8)});
    expected.insert(expected.end(), {9, 5, 0, 0, 0, 'D', 'D', 'S', ' ', 7, 9, 0xCD, 0xAB, 0, 0});
    ASSERT_GE(bytes.size(), 152 + expected.size());
    EXPECT_EQ(Bytes(bytes.begin() + 152, bytes.begin() + 152 + static_cast<long>(expected.size())), expected);

    qlr::MemoryBuffer file;
    file.Write(bytes.data(), static_cast<qlr::uint>(bytes.size()));
    SaveFileReader reader(file);
    ASSERT_TRUE(reader.IsValid());
    SaveInfo read;
    ASSERT_TRUE(reader.ReadHeader(read));
    EXPECT_EQ(read.title, info.title);
    EXPECT_EQ(read.fileName, info.fileName);
    EXPECT_EQ(read.type, SAVE_USER);
    EXPECT_EQ(read.version, 666u);
    EXPECT_TRUE(read.characterMode);
    EXPECT_EQ(read.time, info.time);
    std::unique_ptr<qlr::MemoryBuffer> got = reader.ReadScreenshot(1 << 20);
    ASSERT_TRUE(got);
    EXPECT_EQ(Bytes(got->GetData(), got->GetData() + got->GetSize()), picture);
    EXPECT_EQ(reader.GetAdapter().ReadUInt32(), 0xABCDu);
}

TEST(SaveContainer, APictureLongerThanItsFileOrTheLimitIsRefused)
{
    const SaveInfo info("Aurora", Date(2026, 3, 4), SAVE_USER, 666, "strategy_save_user_1", false);
    const Bytes bytes = savefix::WriteSave(info, Bytes(64, 0x55));
    struct Case {
        qlr::uint length, limit;
        bool read;
    } cases[] = {{64, 1 << 20, true}, {64, 63, false}, {0x7FFFFFF0u, 0xFFFFFFFFu, false}, {100000, 1 << 20, false}};
    for (const Case& c : cases) {
        Bytes patched = bytes;
        // The length stands right before the picture's 64 bytes.
        size_t lengthAt = 0;
        for (size_t i = 152; i + 5 + 64 <= patched.size(); ++i)
            if (patched[i] == 9 && qlr::LoadLE32(&patched[i + 1]) == 64 && patched[i + 5] == 0x55) {
                lengthAt = i + 1;
                break;
            }
        ASSERT_NE(lengthAt, 0u);
        qlr::StoreLE32(&patched[lengthAt], c.length);
        qlr::MemoryBuffer file;
        file.Write(patched.data(), static_cast<qlr::uint>(patched.size()));
        SaveFileReader reader(file);
        SaveInfo header;
        ASSERT_TRUE(reader.ReadHeader(header));
        EXPECT_EQ(reader.ReadScreenshot(c.limit) != nullptr, c.read) << c.length << " " << c.limit;
    }
}

TEST_F(SaveFolder, TheScanListsMatchingNamesAndNumbersTheNextSave)
{
    PutNumbered(SAVE_USER, 3, Date(2026, 5, 1));
    PutNumbered(SAVE_AUTO_START, 7, Date(2026, 5, 2));
    Put("strategy_save_main.save", Record(SAVE_MAIN, Date(2026, 5, 3), "strategy_save_main"));
    Put("strategy_save_quick.save", Record(SAVE_QUICK, Date(2026, 5, 3), "strategy_save_quick"));
    Put("campaign_save_user_9.save", Record(SAVE_USER, Date(2026, 5, 3), "campaign_save_user_9"));
    fsfix::Write(root / "saves/Strategy_Save_User_3.SAVE", "not a save");
    fsfix::Write(root / "saves/notes.save", "ignored");

    LogCapture log;
    ASSERT_TRUE(saves->UpdateSaveList());
    ASSERT_EQ(saves->GetSaveCount(), 3);
    EXPECT_EQ(saves->GetSave(0)->fileName, "strategy_save_auto1_7"); // newest first
    EXPECT_EQ(saves->GetSave(1)->fileName, "strategy_save_user_3");
    const SaveInfo* broken = saves->GetSave(2); // unreadable ones last
    EXPECT_TRUE(broken->invalid);
    EXPECT_EQ(broken->fileName, "Strategy_Save_User_3");
    EXPECT_EQ(broken->title, "Strategy Save User 3");
    EXPECT_EQ(broken->type, SAVE_USER);
    ASSERT_TRUE(saves->GetMainSave());
    EXPECT_FALSE(saves->GetMainSave()->invalid);
    EXPECT_FALSE(saves->GetQuickSave());
    EXPECT_EQ(saves->GetHighestNumber(), 7);
    EXPECT_EQ(saves->NextFileName(SAVE_USER), "strategy_save_user_8");
    EXPECT_EQ(saves->NextFileName(SAVE_MAIN), "strategy_save_main");
    EXPECT_EQ(log.lines, std::vector<std::string>{"3 Cannot read file structure of save file $saves:Strategy_Save_User_3.SAVE"});
    EXPECT_TRUE(saves->HasSaves());

    // The second campaign sees only its own saves.
    manager->Request(CGameManager::FLAG_SECOND);
    manager->ApplyFlagChanges();
    saves->MarkListDirty();
    ASSERT_TRUE(saves->UpdateSaveList());
    ASSERT_EQ(saves->GetSaveCount(), 1);
    EXPECT_EQ(saves->GetSave(0)->fileName, "campaign_save_user_9");
    EXPECT_FALSE(saves->GetMainSave());
    EXPECT_EQ(saves->NextFileName(SAVE_AUTO), "campaign_save_auto2_10");
}

TEST_F(SaveFolder, TheHeadersTypeSortsAReadableFile)
{
    // Listed names whose headers say main or quick: the last one found of
    // each kind stays, the others are let go.
    Put("strategy_save_user_1.save", Record(SAVE_MAIN, Date(2026, 1, 1), "a"));
    Put("strategy_save_user_2.save", Record(SAVE_MAIN, Date(2026, 1, 2), "b"));
    Put("strategy_save_auto2_4.save", Record(SAVE_QUICK, Date(2026, 1, 2), "c"));
    Put("strategy_save_auto1_5.save", Record(SAVE_DEBUG, Date(2026, 1, 2), "d"));
    ASSERT_TRUE(saves->UpdateSaveList());
    EXPECT_EQ(saves->GetSaveCount(), 0);
    ASSERT_TRUE(saves->GetMainSave());
    EXPECT_TRUE(saves->GetMainSave()->fileName == "a" || saves->GetMainSave()->fileName == "b");
    ASSERT_TRUE(saves->GetQuickSave());
    EXPECT_EQ(saves->GetQuickSave()->fileName, "c");
    EXPECT_FALSE(saves->HasSaves());
    EXPECT_FALSE(saves->GetLatestSave() == nullptr);
}

TEST_F(SaveFolder, TheScanReadsTheRecordWhateverLiesAroundIt)
{
    // The list reads a file's first bytes and its tables: a record longer
    // than those first bytes, a large picture and a damaged table after
    // them must all come out as a read of the whole file would give them.
    const std::string longTitle(5000, 't');
    const Bytes bigPicture(300000, 0x5A);
    SaveInfo longRecord(longTitle, Date(2026, 3, 1), SAVE_USER, SAVE_RECORD_VERSION, "strategy_save_user_1", false);
    Put("strategy_save_user_1.save", longRecord, bigPicture);
    Put("strategy_save_user_2.save", Record(SAVE_USER, Date(2026, 3, 2), "strategy_save_user_2"), bigPicture);
    Bytes damaged = savefix::WriteSave(Record(SAVE_USER, Date(2026, 3, 3), "strategy_save_user_3"), bigPicture);
    damaged.resize(damaged.size() - 3); // the tables at the end cut short
    fsfix::WriteBytes(root / "saves/strategy_save_user_3.save", damaged);
    Bytes tiny = savefix::WriteSave(Record(SAVE_USER, Date(2026, 3, 4), "strategy_save_user_4"), {});
    fsfix::WriteBytes(root / "saves/strategy_save_user_4.save", tiny);
    // A small file with a record past the first bytes.
    SaveInfo longSmall(longTitle, Date(2026, 3, 5), SAVE_USER, SAVE_RECORD_VERSION, "strategy_save_user_5", false);
    Put("strategy_save_user_5.save", longSmall, Bytes(100, 0x11));

    LogCapture log;
    ASSERT_TRUE(saves->UpdateSaveList());
    ASSERT_EQ(saves->GetSaveCount(), 5);
    EXPECT_EQ(saves->GetSave(0)->fileName, "strategy_save_user_5");
    EXPECT_EQ(saves->GetSave(0)->title, longTitle);
    EXPECT_FALSE(saves->GetSave(0)->invalid);
    EXPECT_EQ(saves->GetSave(1)->fileName, "strategy_save_user_4");
    EXPECT_FALSE(saves->GetSave(1)->invalid);
    EXPECT_EQ(saves->GetSave(2)->fileName, "strategy_save_user_2");
    EXPECT_EQ(saves->GetSave(2)->title, "Island");
    EXPECT_EQ(saves->GetSave(3)->fileName, "strategy_save_user_1");
    EXPECT_EQ(saves->GetSave(3)->title, longTitle);
    EXPECT_FALSE(saves->GetSave(3)->invalid);
    EXPECT_TRUE(saves->GetSave(4)->invalid);
    EXPECT_EQ(saves->GetSave(4)->fileName, "strategy_save_user_3");
    EXPECT_EQ(log.lines,
              std::vector<std::string>{"3 Cannot read file structure of save file $saves:strategy_save_user_3.save"});
}

TEST_F(SaveFolder, TheScanFindsTheEndOfFilesTheirHeadersDoNotDescribe)
{
    // The list reads a file's tables by the sizes its header gives them and
    // takes the file's end from that read: bytes after the tables, a table
    // of contents past the end, table sizes past the end and a folder named
    // like a save must all come out as a read of the whole file gives them.
    const Bytes picture(4000, 0x3C);
    Bytes trailing = savefix::WriteSave(Record(SAVE_USER, Date(2026, 4, 1), "strategy_save_user_1"), picture);
    trailing.insert(trailing.end(), 700, 0x55);
    fsfix::WriteBytes(root / "saves/strategy_save_user_1.save", trailing);
    Bytes tocPast = savefix::WriteSave(Record(SAVE_USER, Date(2026, 4, 2), "strategy_save_user_2"), picture);
    const qlr::uint beyond = static_cast<qlr::uint>(tocPast.size() + 1000);
    std::memcpy(tocPast.data() + 16, &beyond, 4);
    fsfix::WriteBytes(root / "saves/strategy_save_user_2.save", tocPast);
    Bytes tablesPast = savefix::WriteSave(Record(SAVE_USER, Date(2026, 4, 3), "strategy_save_user_3"), picture);
    const qlr::uint huge = 0x7FFFFFF0u;
    std::memcpy(tablesPast.data() + 12, &huge, 4);
    fsfix::WriteBytes(root / "saves/strategy_save_user_3.save", tablesPast);
    std::filesystem::create_directories(root / "saves/strategy_save_user_4.save");

    LogCapture log;
    ASSERT_TRUE(saves->UpdateSaveList());
    ASSERT_EQ(saves->GetSaveCount(), 4);
    EXPECT_EQ(saves->GetSave(0)->fileName, "strategy_save_user_1");
    EXPECT_FALSE(saves->GetSave(0)->invalid);
    EXPECT_EQ(saves->GetSave(0)->time, Date(2026, 4, 1));
    std::vector<std::string> invalid;
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(saves->GetSave(i)->invalid);
        invalid.push_back(saves->GetSave(i)->fileName);
    }
    std::sort(invalid.begin(), invalid.end());
    EXPECT_EQ(invalid, (std::vector<std::string>{"strategy_save_user_2", "strategy_save_user_3",
                                                 "strategy_save_user_4"}));
    std::sort(log.lines.begin(), log.lines.end());
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "3 Cannot open save file $saves:strategy_save_user_4.save",
                             "3 Cannot read file structure of save file $saves:strategy_save_user_2.save",
                             "3 Cannot read file structure of save file $saves:strategy_save_user_3.save"}));
}

TEST_F(SaveFolder, TheScanReadsASaveWhoseStringTableIsLarge)
{
    // Each pooled string costs the reader's pool a head besides its
    // characters: a table of many short strings needs a pool many times
    // the file's size. A table over the reader's limit is refused whole.
    struct Case {
        int number;
        int strings;
        const char* prefix;
        bool read;
    };
    const Case cases[] = {
        {1, 60000, "", true},
        {2, 90000, "unit_", true},
        {3, 200000, "unit_", false},
    };
    for (const Case& c : cases) {
        const std::string name = "strategy_save_user_" + std::to_string(c.number);
        std::vector<std::string> texts;
        for (int i = 0; i < c.strings; ++i)
            texts.push_back(c.prefix + std::to_string(i));
        const Bytes bytes = savefix::WriteSave(Record(SAVE_USER, Date(2026, 3, c.number), name), {'D', 'D', 'S', ' '},
                                               [&](qlr::SerializeOutputAdapter& out) {
                                                   for (const std::string& text : texts)
                                                       out.AddString(text.c_str());
                                               });
        fsfix::WriteBytes(root / ("saves/" + name + ".save"), bytes);
    }

    LogCapture log;
    ASSERT_TRUE(saves->UpdateSaveList());
    ASSERT_EQ(saves->GetSaveCount(), 3);
    for (const Case& c : cases) {
        const std::string name = "strategy_save_user_" + std::to_string(c.number);
        const SaveInfo* found = nullptr;
        for (int i = 0; i < saves->GetSaveCount(); ++i)
            if (saves->GetSave(i)->fileName == name)
                found = saves->GetSave(i);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(found->invalid, !c.read) << name;
        if (c.read) {
            EXPECT_EQ(found->time, Date(2026, 3, c.number)) << name;
        }
    }
    EXPECT_EQ(log.lines,
              std::vector<std::string>{"3 Cannot read file structure of save file $saves:strategy_save_user_3.save"});
}

TEST_F(SaveFolder, AutomaticSavesRotatePerType)
{
    struct Case {
        bool atStart;
        int type, existing, after;
        bool oldestDeleted;
    } cases[] = {{true, SAVE_AUTO_START, 7, 8, false}, {true, SAVE_AUTO_START, 8, 8, true},
                 {false, SAVE_AUTO, 15, 16, false}, {false, SAVE_AUTO, 16, 16, true}};
    UseProfile("Alice");
    for (const Case& c : cases) {
        for (const auto& entry : std::filesystem::directory_iterator(root / "saves"))
            std::filesystem::remove(entry.path());
        for (int i = 1; i <= c.existing; ++i)
            PutNumbered(c.type, i, Date(2026, 1, i, 0, 12));
        PutNumbered(SAVE_USER, 40, Date(2025, 1, 1)); // another type is never rotated
        saves->MarkListDirty();
        const int index = saves->SaveAuto(c.atStart, "dawn");
        ASSERT_EQ(index, 0) << c.existing; // the newest comes first
        EXPECT_EQ(saves->GetSave(0)->title, "Aurora - dawn");
        EXPECT_EQ(saves->CountSaves(c.type), c.after);
        EXPECT_EQ(saves->CountSaves(SAVE_USER), 1);
        const std::string slot = GetSlotName(c.type);
        EXPECT_EQ(Exists("strategy_save_" + slot + "_1.save"), !c.oldestDeleted);
        EXPECT_TRUE(Exists("strategy_save_" + slot + "_41.save"));
    }

    // Without a profile there are no automatic saves.
    UseProfile("");
    const size_t writes = game.written.size();
    EXPECT_EQ(saves->SaveAuto(true, ""), -1);
    EXPECT_EQ(game.written.size(), writes);
}

TEST_F(SaveFolder, TheLatestSaveIsTheMainOnlyWhenStrictlyNewer)
{
    struct Case {
        bool main, listed, mainBroken;
        int mainDay;
        const char* expected;
    } cases[] = {
        {false, false, false, 0, nullptr},
        {true, false, false, 5, "strategy_save_main"},
        {false, true, false, 0, "strategy_save_user_1"},
        {true, true, false, 6, "strategy_save_main"},
        {true, true, false, 5, "strategy_save_user_1"}, // equal times
        {true, true, false, 4, "strategy_save_user_1"},
        {true, true, true, 9, "strategy_save_user_1"},
    };
    for (const Case& c : cases) {
        for (const auto& entry : std::filesystem::directory_iterator(root / "saves"))
            std::filesystem::remove(entry.path());
        if (c.listed)
            PutNumbered(SAVE_USER, 1, Date(2026, 1, 5));
        fsfix::Write(root / "saves/strategy_save_user_9.save", "broken"); // sorted last, never latest
        if (c.main && c.mainBroken)
            fsfix::Write(root / "saves/strategy_save_main.save", "broken");
        else if (c.main)
            Put("strategy_save_main.save", Record(SAVE_MAIN, Date(2026, 1, c.mainDay), "strategy_save_main"));
        saves->MarkListDirty();
        const SaveInfo* latest = saves->GetLatestSave();
        if (!c.expected) {
            EXPECT_FALSE(latest);
            EXPECT_EQ(saves->GetLatestSaveId(), -1);
            continue;
        }
        ASSERT_TRUE(latest) << c.expected;
        EXPECT_EQ(latest->fileName, c.expected) << c.mainDay;
        EXPECT_EQ(saves->GetLatestSaveId(), latest->id);
    }
}

TEST_F(SaveFolder, AReplacedSaveGoesOnlyOnceTheNewOneIsWritten)
{
    PutNumbered(SAVE_USER, 1, Date(2026, 1, 1));
    PutNumbered(SAVE_USER, 2, Date(2026, 1, 2));
    ASSERT_TRUE(saves->UpdateSaveList());
    ASSERT_EQ(saves->GetSave(1)->fileName, "strategy_save_user_1");

    game.fail = true;
    EXPECT_EQ(saves->SaveUser(1), -1);
    EXPECT_TRUE(Exists("strategy_save_user_1.save"));
    EXPECT_EQ(saves->GetSaveCount(), 2);

    game.fail = false;
    game.character = true;
    EXPECT_EQ(saves->SaveUser(1), 0);
    EXPECT_FALSE(Exists("strategy_save_user_1.save"));
    ASSERT_EQ(saves->GetSaveCount(), 2);
    const SaveInfo* made = saves->GetSave(0);
    EXPECT_FALSE(made->invalid);
    EXPECT_EQ(made->title, "Aurora");
    EXPECT_TRUE(made->characterMode);
    EXPECT_TRUE(Exists(made->fileName + ".save"));

    // A new slot adds a save; the island's name falls back when empty.
    game.island.clear();
    const int added = saves->SaveUser(saves->GetSaveCount());
    ASSERT_EQ(added, 0);
    EXPECT_EQ(saves->GetSaveCount(), 3);
    EXPECT_EQ(saves->GetSave(added)->title, "unnamed island");

    // The list read again agrees with what was kept in memory.
    std::vector<std::string> kept;
    for (int i = 0; i < saves->GetSaveCount(); ++i)
        kept.push_back(saves->GetSave(i)->fileName);
    saves->MarkListDirty();
    ASSERT_TRUE(saves->UpdateSaveList());
    ASSERT_EQ(saves->GetSaveCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(std::find(kept.begin(), kept.end(), saves->GetSave(i)->fileName), kept.end());
}

TEST_F(SaveFolder, TheMainSaveIsReplacedOnlyByAWrittenOne)
{
    game.canMain = false;
    EXPECT_FALSE(saves->SaveMain());
    EXPECT_TRUE(game.written.empty());

    game.canMain = true;
    ASSERT_TRUE(saves->SaveMain());
    ASSERT_TRUE(saves->GetMainSave());
    const int first = saves->GetMainSave()->id;
    EXPECT_TRUE(Exists("strategy_save_main.save"));

    game.fail = true;
    EXPECT_FALSE(saves->SaveMain());
    ASSERT_TRUE(saves->GetMainSave());
    EXPECT_EQ(saves->GetMainSave()->id, first);
    EXPECT_TRUE(Exists("strategy_save_main.save"));

    // A debug save is written under its name and not kept.
    game.fail = false;
    EXPECT_TRUE(saves->SaveDebug("run_check"));
    EXPECT_TRUE(Exists("run_check.save"));
    EXPECT_EQ(saves->GetSaveCount(), 0);

    saves->DeleteAllSaves();
    EXPECT_FALSE(Exists("strategy_save_main.save"));
    EXPECT_FALSE(saves->GetMainSave());
}

TEST(SaveDates, TheDateTextCountsCalendarDays)
{
    struct Case {
        qlr::SDateTime save, now;
        const char* date;
    } cases[] = {
        {Date(2026, 3, 1, 0, 9), Date(2026, 3, 1, 0, 18), "#save_date_today"},
        {Date(2026, 2, 28, 6), Date(2026, 3, 1, 0), "#save_date_yesterday"},
        {Date(2025, 12, 31, 3), Date(2026, 1, 2, 5), "#save_date_wednesday"},
        {Date(2026, 3, 2, 1), Date(2026, 3, 9, 1), "#save_date_moday"},
        {Date(2026, 3, 1, 0), Date(2026, 3, 9, 1), "01/03/2026"},
        {Date(2026, 1, 5, 1), Date(2026, 3, 6, 5), "05/01/2026"},
        {Date(2026, 3, 10, 2), Date(2026, 3, 9, 1), "10/03/2026"},
        {Date(2026, 3, 9, 1, 13), Date(2026, 3, 9, 1, 12), "09/03/2026"},
        {Date(2024, 3, 9, 6), Date(2026, 3, 9, 1), "09/03/2024"},
        {Date(2026, 3, 5, 9), Date(2026, 3, 9, 1), "05/03/2026"}, // no such weekday
    };
    for (const Case& c : cases) {
        SaveInfo info("", c.save, SAVE_USER, 666, "x", false);
        std::string date, time;
        info.FormatDate(c.now, date, time);
        EXPECT_EQ(date, c.date) << c.save.day << "/" << c.save.month << "/" << c.save.year;
    }
    SaveInfo info("", Date(2026, 3, 1, 0, 7, 5, 9), SAVE_USER, 666, "x", false);
    std::string date, time;
    info.FormatDate(Date(2026, 3, 1, 0, 8), date, time);
    EXPECT_EQ(time, "07:05:09");
}

TEST(SaveTypes, SlotWordsAndTextsFollowTheTable)
{
    const char* words[] = {"auto1", "auto2", "user", "main", "quick", "debug"};
    for (int type = 0; type <= 5; ++type) {
        EXPECT_STREQ(GetSlotName(type), words[type]);
        EXPECT_EQ(GetSaveTypeFromSlot(words[type]), type);
        EXPECT_EQ(IsListedType(type), type <= 3);
    }
    EXPECT_STREQ(GetSlotName(9), "quick");
    EXPECT_STREQ(GetSaveTypeText(-1), "#save_type_quick");
    EXPECT_STREQ(GetSaveTypeText(0), "#save_type_auto_start");
    EXPECT_EQ(GetSaveTypeFromSlot("USER"), SAVE_QUICK);
    EXPECT_EQ(GetSaveTypeFromSlot(nullptr), SAVE_QUICK);
}

// Asks for a save's picture until the worker has read it.
qlr::MemoryBuffer* AwaitPicture(frontend::SaveManagerImpl& saves, const SaveInfo* save)
{
    for (int i = 0; i < 4000; ++i) {
        if (qlr::MemoryBuffer* picture = saves.GetScreenshot(save))
            return picture;
        qlr::CThread::Sleep(2);
    }
    return nullptr;
}

TEST_F(SaveFolder, TheEighthPictureEvictsTheFirst)
{
    for (int i = 1; i <= 8; ++i) {
        const std::string name = "strategy_save_user_" + std::to_string(i);
        Put(name + ".save", Record(SAVE_USER, Date(2026, 1, i), name), Bytes(16, static_cast<unsigned char>(i)));
    }
    ASSERT_TRUE(saves->UpdateSaveList());
    ASSERT_EQ(saves->GetSaveCount(), 8);
    // Newest first in the list: index 7 is the first save.
    for (int i = 7; i >= 0; --i) {
        const SaveInfo* save = saves->GetSave(i);
        qlr::MemoryBuffer* picture = AwaitPicture(*saves, save);
        ASSERT_TRUE(picture) << save->fileName;
        EXPECT_EQ(Bytes(picture->GetData(), picture->GetData() + picture->GetSize()),
                  Bytes(16, static_cast<unsigned char>(8 - i)));
    }
    std::vector<std::string> cached = saves->GetCachedPaths();
    ASSERT_EQ(cached.size(), 7u);
    EXPECT_EQ(cached.front(), "$saves:strategy_save_user_2.save");
    EXPECT_EQ(cached.back(), "$saves:strategy_save_user_8.save");

    // Asked again, the first is read again and the least recent goes.
    EXPECT_FALSE(saves->GetScreenshot(saves->GetSave(7)));
    EXPECT_TRUE(AwaitPicture(*saves, saves->GetSave(7)));
    cached = saves->GetCachedPaths();
    EXPECT_EQ(cached.front(), "$saves:strategy_save_user_3.save");
    EXPECT_EQ(cached.back(), "$saves:strategy_save_user_1.save");

    // Stopping empties the cache; the next request starts the worker again.
    saves->StopScreenshotWorker();
    EXPECT_TRUE(saves->GetCachedPaths().empty());
    EXPECT_TRUE(AwaitPicture(*saves, saves->GetSave(0)));
}

} // namespace
