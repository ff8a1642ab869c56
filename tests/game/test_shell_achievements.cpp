// The achievements: earning, the queue and its notification panel, the
// trial editions, and the profile's files with their version.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/VHAchievements.h"
#include "common/qlr_endian.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "support/saves_folder.h"
#include "support/bench_game.h"
#include "support/fs_fixture.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

// Records what the panel was asked: "show <title>", "at <t>", "hide".
class RecordingPanel : public AchievementPanel {
public:
    explicit RecordingPanel(std::vector<std::string>& log) : m_log(log) {}
    bool Show(const AchievementDefinition& definition) override
    {
        m_log.push_back("show " + definition.title);
        return true;
    }
    void SetProgress(float t) override { m_log.push_back("at " + std::to_string(t).substr(0, 4)); }
    void Hide() override { m_log.push_back("hide"); }

private:
    std::vector<std::string>& m_log;
};

const std::vector<AchievementDefinition> kDefinitions = {
    {10, "ACH_FIRST", "#first", "#first_desc", "icons/first", 1, false, 2},
    {11, "ACH_SECRET", "#secret", "#secret_desc", "icons/secret", 2, true, 1},
    {12, "ACH_GONE", "#gone", "", "", 3, false, 3},
    {13, "ACH_THIRD", "#third", "", "", 3, false, 4},
};

struct AchievementsTest : ::testing::Test, SavesFolder {
    BenchGame game;
    std::vector<std::string> panel;
    int version = 7;

    void SetUp() override { Open(); }
    void TearDown() override { Close(); }
    // Achievements whose scripts know every name but "ACH_GONE".
    std::unique_ptr<VHAchievements> Make(const std::vector<AchievementDefinition>& definitions = kDefinitions)
    {
        auto achievements = std::make_unique<VHAchievements>();
        achievements->LoadDefinitions(definitions,
                                      [](const AchievementDefinition& d) { return d.name != "ACH_GONE"; });
        achievements->SetPanel(std::make_unique<RecordingPanel>(panel));
        achievements->SetVersionSource([this] { return version; });
        return achievements;
    }
    void Trial(unsigned flag)
    {
        manager->Request(flag);
        manager->ApplyFlagChanges();
    }
    bool Exists(const char* name) const { return std::filesystem::exists(root / (std::string("saves/") + name)); }
};

TEST_F(AchievementsTest, EarningOnceQueuesOnceAndUnknownIdsAreSkipped)
{
    LogCapture log;
    auto achievements = Make();
    EXPECT_EQ(log.lines, std::vector<std::string>{"4 Cannot find achievement definition variable ACH_GONE. Achievement ignored."});
    EXPECT_EQ(achievements->GetStates().size(), 3u);

    EXPECT_TRUE(achievements->IsHidden(11));
    EXPECT_TRUE(achievements->Achieve(11));
    EXPECT_FALSE(achievements->Achieve(11));
    EXPECT_FALSE(achievements->IsHidden(11)) << "an achieved one is never hidden";
    EXPECT_TRUE(achievements->IsAchieved(11));
    EXPECT_TRUE(achievements->IsDirty());
    EXPECT_EQ(achievements->GetPending(), std::vector<int32_t>{11});

    EXPECT_FALSE(achievements->Achieve(12));
    EXPECT_FALSE(achievements->IsAchieved(12));
    EXPECT_EQ(achievements->GetAchievementTitle(12), nullptr);
    EXPECT_STREQ(achievements->GetAchievementTitle(10), "#first");
    EXPECT_STREQ(achievements->GetAchievementDesc(10), "#first_desc");
    const int categories[] = {0, 3, 1, 2, 0};
    for (int type = 0; type < 5; ++type)
        EXPECT_EQ(VHAchievements::GetCategory(type), categories[type]);
}

TEST_F(AchievementsTest, TwoEarnedInOneFrameShowOneAfterTheOther)
{
    auto achievements = Make();
    ASSERT_TRUE(achievements->Achieve(10));
    ASSERT_TRUE(achievements->Achieve(13));
    // Frames of an eighth of a second: two to slide in, 64 shown, two out.
    achievements->Update(0.125f);
    EXPECT_EQ(panel, (std::vector<std::string>{"show #first", "at 0.00"}));
    int frames = 0;
    while (achievements->GetPanelState() != VHAchievements::PANEL_IDLE && frames < 1000) {
        achievements->Update(0.125f);
        ++frames;
    }
    EXPECT_EQ(frames, 2 + 64 + 2);
    EXPECT_EQ(panel.back(), "hide");
    EXPECT_EQ(std::count(panel.begin(), panel.end(), "at 1.00"), 1);
    // The second shows in the next frame.
    panel.clear();
    achievements->Update(0.125f);
    EXPECT_EQ(panel, (std::vector<std::string>{"show #third", "at 0.00"}));
    EXPECT_TRUE(achievements->GetPending().empty());
}

TEST_F(AchievementsTest, ACutsceneOrTheMainMenuHoldsTheQueue)
{
    auto achievements = Make();
    game.cutscene = true;
    ASSERT_TRUE(achievements->Achieve(10));
    for (int i = 0; i < 10; ++i)
        achievements->Update(0.5f);
    EXPECT_TRUE(panel.empty());
    EXPECT_EQ(achievements->GetPending(), std::vector<int32_t>{10});
    game.cutscene = false;
    achievements->Update(0.5f);
    EXPECT_EQ(panel.front(), "show #first");

    // Hiding drops the panel at once.
    achievements->HideInfo();
    EXPECT_EQ(panel.back(), "hide");
    EXPECT_EQ(achievements->GetPanelState(), VHAchievements::PANEL_IDLE);
}

TEST_F(AchievementsTest, TrialEditionsEarnNothingAndSaveNothing)
{
    for (unsigned flag : {CGameManager::FLAG_PREVIEW, CGameManager::FLAG_BETA}) {
        Trial(flag);
        auto achievements = Make();
        achievements->SelectProfile("Alice");
        EXPECT_FALSE(achievements->Achieve(10));
        EXPECT_TRUE(achievements->GetPending().empty());
        EXPECT_TRUE(achievements->Save(false));
        EXPECT_FALSE(Exists("achievements.achv"));
        manager->Cancel(flag);
        manager->ApplyFlagChanges();
    }
}

TEST_F(AchievementsTest, TheProfilesFileKeepsTheStatesOfItsVersion)
{
    auto first = Make();
    EXPECT_FALSE(first->Save(false)) << "no profile yet";
    EXPECT_FALSE(Exists("achievements.achv"));
    first->SelectProfile("Alice");
    EXPECT_TRUE(first->IsProfile("ALICE"));
    EXPECT_FALSE(first->IsProfile(""));
    ASSERT_TRUE(first->Achieve(11));
    ASSERT_TRUE(first->Save(false));
    ASSERT_TRUE(Exists("achievements.achv"));
    EXPECT_EQ(fsfix::ReadFileText(root / "saves/achievements.achv").substr(0, 4), "VHAC");
    EXPECT_TRUE(first->GetStates().at(11).stored);

    auto second = Make();
    second->SelectProfile("Alice");
    EXPECT_TRUE(second->IsLoaded());
    EXPECT_TRUE(second->IsAchieved(11));
    EXPECT_FALSE(second->IsAchieved(10));

    // A file of another version is refused and changes nothing.
    version = 8;
    auto third = Make();
    third->SelectProfile("Alice");
    EXPECT_TRUE(third->IsLoaded()) << "the next save writes a fresh file";
    EXPECT_FALSE(third->IsAchieved(11));
    EXPECT_FALSE(third->ReadFile("achievements.achv", true));
    version = 7;

    // An ID the table no longer has is skipped, the others load.
    const std::vector<AchievementDefinition> fewer(kDefinitions.begin() + 1, kDefinitions.end());
    auto fourth = Make(fewer);
    fourth->SelectProfile("Alice");
    EXPECT_TRUE(fourth->IsAchieved(11));
    EXPECT_EQ(fourth->GetStates().count(10), 0u);

    // Damaged files leave the states as they were.
    auto fifth = Make();
    ASSERT_TRUE(fifth->Achieve(10));
    std::string bytes = fsfix::ReadFileText(root / "saves/achievements.achv");
    for (size_t cut : {bytes.size() - 1, size_t(160), size_t(4)}) {
        fsfix::Write(root / "saves/achievements.achv", bytes.substr(0, cut));
        EXPECT_FALSE(fifth->ReadFile("achievements.achv", true)) << cut;
        EXPECT_TRUE(fifth->IsAchieved(10));
        EXPECT_FALSE(fifth->IsAchieved(11));
    }
    // Statistics alone: the states' part is absent.
    EXPECT_FALSE(fifth->ReadFile("achievements.stats", false));

    // Reset forgets the profile and the states, not the stored marks.
    second->Reset();
    EXPECT_FALSE(second->IsAchieved(11));
    EXPECT_TRUE(second->GetStates().at(11).stored);
    EXPECT_FALSE(second->IsLoaded());
    EXPECT_FALSE(second->IsProfile("Alice"));
}

TEST_F(AchievementsTest, AFileWhoseStringTableHoldsManyShortStringsIsRead)
{
    auto first = Make();
    first->SelectProfile("Alice");
    ASSERT_TRUE(first->Achieve(11));
    ASSERT_TRUE(first->Save(false));

    // The string table ends the file: many short strings appended to it,
    // with its size in the header, cost the reader's pool far more than
    // their bytes.
    std::string bytes = fsfix::ReadFileText(root / "saves/achievements.achv");
    ASSERT_GT(bytes.size(), 16u);
    std::string table;
    for (int i = 0; i < 60000; ++i)
        table += std::to_string(i) + '\0';
    const qlr::uint tableSize = qlr::LoadLE32(reinterpret_cast<const qlr::uchar*>(&bytes[12])) +
                                static_cast<qlr::uint>(table.size());
    qlr::StoreLE32(reinterpret_cast<qlr::uchar*>(&bytes[12]), tableSize);
    fsfix::Write(root / "saves/achievements.achv", bytes + table);

    auto second = Make();
    second->SelectProfile("Alice");
    EXPECT_TRUE(second->IsLoaded());
    EXPECT_TRUE(second->IsAchieved(11));
    EXPECT_FALSE(second->IsAchieved(10));
}

} // namespace
