// The mission's objectives as the scripts make and drive them through the
// game object: their tree, texts and flags, the campaign's events and the
// statistics screen on a status change, the game's list; and the tree's own
// rules: it never loops, and an objective going away leaves no list holding
// it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Strategy/Objective.h"
#include "ZeveDed/Strategy/ObjectiveList.h"
#include "bridge_fixture.h"
#include "support/log_capture.h"
#include "support/recording_ui.h"

using namespace bridge_test;

namespace {

// Which objective it is, told by its title and number (each test gives its
// objectives titles of their own); "none" for null.
std::string ObjectiveKey(const Objective* objective)
{
    return objective ? std::string(objective->GetTitle()) + " " + std::to_string(objective->GetNumber()) : "none";
}

const char* const kObjectiveScript = R"(
string heard;
Objective current;
Objective root;
Objective north;
Objective west;
Objective loose;
class Campaign
{
    void OnObjectiveAdded(Objective o) { heard = heard + "added:" + o.GetTitle() + ";"; }
    void OnObjectiveCompleted(Objective o) { heard = heard + "completed:" + o.GetTitle() + ";"; }
    void OnObjectiveFailed(Objective o) { heard = heard + "failed:" + o.GetTitle() + ";"; }
    Objective GetCurrentObjectiveShiplog()
    {
        return current;
    }
}
Campaign campaign;
Campaign InitCampaign(int first)
{
    campaign = new Campaign;
    return campaign;
}
void Forget()
{
    heard = "";
}
void Build(CGame g)
{
    root = g.CreateObjective(NULL, "Archipelago", "#obj_root", 1, false, 10);
    north = g.CreateObjective(root, "North", "#obj_north", 0, false, 11);
    west = g.CreateObjective(root, "West", "#obj_west", 0, true, 12);
    west.SetDescription("#obj_west_n", "3", "", "ignored", "");
    north.SetTitle("North " + root.GetTitle());
    loose = new Objective;
    loose.SetTitle("Loose");
    north.AddSubObjective(loose);
}
int Status(Objective o, int status)
{
    o.SetStatus(status);
    return o.GetStatus();
}
void Cascade(Objective o, int status)
{
    o.SetStatusRecursive(status);
}
int Completed(Objective o, int countOptional)
{
    return o.SubObjectivesCompleted(countOptional);
}
)";

// The interface with a menu shown as the test sets it; it records what the
// objectives ask of the statistics screen.
class ObjectiveStatisticsUI : public RecordingUIManager {
public:
    int GetCurrentMenuId() const override { return menu; }
    void AddStatisticsObjective(qlr::Instance* objective) override
    {
        asked.push_back("add " + std::string(static_cast<Objective*>(objective)->GetTitle()));
    }
    void RefreshStatisticsObjectives() override { asked.push_back("refresh"); }
    int menu = -1;
    std::vector<std::string> asked;
};

class Objectives : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        ASSERT_TRUE(LoadAndBind(kObjectiveScript)) << LogText();
        framework.m_gameModule = context;
        SetUIManager(&ui);
        instance = context->New("CGame", true, nullptr);
        game = dynamic_cast<CGame*>(instance);
        ASSERT_NE(game, nullptr);
        SetGame(game);
    }
    void TearDown() override
    {
        SetGame(nullptr);
        if (instance)
            instance->Delete();
        SetUIManager(nullptr);
        BridgeTest::TearDown();
    }
    Objective* ObjectiveOf(const char* global)
    {
        return static_cast<Objective*>(static_cast<qlr::Instance*>(Global(global)->value.p));
    }

    Framework framework{nullptr};
    ObjectiveStatisticsUI ui;
    qlr::Instance* instance = nullptr;
    CGame* game = nullptr;
};

TEST_F(Objectives, TheScriptsMakeTheGamesObjectivesAndReadTheirTree)
{
    ASSERT_NE(context->CallFunction("Build", instance), nullptr) << LogText();
    Objective* root = ObjectiveOf("root");
    Objective* north = ObjectiveOf("north");
    Objective* west = ObjectiveOf("west");
    Objective* loose = ObjectiveOf("loose");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(loose, nullptr);
    // The game keeps the three it made, in order; the script's own is not
    // the game's.
    ASSERT_EQ(game->GetObjectiveCount(), 3u);
    EXPECT_EQ(ObjectiveKey(game->GetObjective(0)), ObjectiveKey(root));
    EXPECT_EQ(ObjectiveKey(game->GetObjective(1)), ObjectiveKey(north));
    EXPECT_EQ(ObjectiveKey(game->GetObjective(2)), ObjectiveKey(west));
    EXPECT_EQ(game->GetObjective(3), nullptr);
    EXPECT_FALSE(game->GetObjectives().Contains(loose));

    EXPECT_STREQ(root->GetTitle(), "Archipelago");
    EXPECT_STREQ(north->GetTitle(), "North Archipelago");
    EXPECT_EQ(root->GetStatus(), 1);
    EXPECT_EQ(root->GetNumber(), 10);
    EXPECT_EQ(west->GetNumber(), 12);
    EXPECT_TRUE(west->IsOptional());
    EXPECT_FALSE(north->IsOptional());
    // Made with a parent: its sub-objective. Added: listed, its parent kept.
    EXPECT_EQ(ObjectiveKey(north->GetParent()), ObjectiveKey(root));
    EXPECT_EQ(root->GetParent(), nullptr);
    ASSERT_EQ(root->GetSubObjectiveCount(), 2u);
    EXPECT_EQ(ObjectiveKey(root->GetSubObjective(0)), ObjectiveKey(north));
    EXPECT_EQ(ObjectiveKey(root->GetSubObjective(1)), ObjectiveKey(west));
    EXPECT_EQ(root->GetSubObjective(2), nullptr);
    EXPECT_EQ(ObjectiveKey(north->GetSubObjective(0)), ObjectiveKey(loose));
    EXPECT_EQ(loose->GetParent(), nullptr);
    EXPECT_TRUE(north->HasAncestor(root));
    // The description: made without arguments; set with those before the
    // first empty one.
    EXPECT_STREQ(root->GetDescription().GetText(), "#obj_root");
    EXPECT_EQ(root->GetDescription().GetNumArgs(), 0u);
    EXPECT_STREQ(west->GetDescription().GetText(), "#obj_west_n");
    ASSERT_EQ(west->GetDescription().GetNumArgs(), 1u);
    EXPECT_STREQ(west->GetDescription().GetArgs()[0], "3");

    // Completed: every sub-objective at 2, or optional when counted so.
    const struct {
        int north, west;
        bool countOptional;
        int completed;
    } cases[] = {{2, 2, false, 1}, {2, 1, false, 0}, {2, 1, true, 1}, {1, 2, true, 0}, {3, 3, true, 0}};
    for (const auto& c : cases) {
        north->SetStatus(c.north);
        west->SetStatus(c.west);
        const qlr::Variable* completed = context->CallFunction("Completed", root, c.countOptional);
        ASSERT_NE(completed, nullptr);
        EXPECT_EQ(completed->value.i, c.completed) << c.north << " " << c.west << " " << c.countOptional;
    }
    const qlr::Variable* none = context->CallFunction("Completed", loose, false);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->value.i, 1) << "no sub-objectives: completed";

    // The strategic layer's teardown deletes them; the script's own lives on
    // without its holder.
    game->ResetSession();
    EXPECT_EQ(game->GetObjectiveCount(), 0u);
    EXPECT_STREQ(loose->GetTitle(), "Loose");
    loose->Delete();
}

TEST_F(Objectives, StatusChangesRaiseTheCampaignsEventsAndRefreshTheShownStatistics)
{
    ASSERT_TRUE(framework.InitCampaign());
    ASSERT_NE(context->CallFunction("Build", instance), nullptr) << LogText();
    Objective* north = ObjectiveOf("north");
    const struct {
        int from, to, menu;
        const char* heard;
        const char* asked;
    } cases[] = {
        {0, 1, 4, "added:North Archipelago;", "add North Archipelago;"},
        {0, 1, 5, "added:North Archipelago;", ""},
        {1, 2, 4, "completed:North Archipelago;", "refresh;"},
        {1, 3, 4, "failed:North Archipelago;", "refresh;"},
        {1, 3, -1, "failed:North Archipelago;", ""},
        // Any other change only sets the status.
        {0, 2, 4, "", ""},
        {0, 3, 4, "", ""},
        {2, 1, 4, "", ""},
        {3, 2, 4, "", ""},
        {1, 1, 4, "", ""},
        {1, 0, 4, "", ""},
    };
    for (const auto& c : cases) {
        north->SetStatus(c.from);
        ASSERT_TRUE(Run("Forget"));
        ui.asked.clear();
        ui.menu = c.menu;
        const qlr::Variable* status = context->CallFunction("Status", north, c.to);
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->value.i, c.to);
        std::string asked;
        for (const std::string& a : ui.asked)
            asked += a + ";";
        EXPECT_EQ(TextOf("heard"), c.heard) << c.from << " to " << c.to;
        EXPECT_EQ(asked, c.asked) << c.from << " to " << c.to << " in menu " << c.menu;
    }

    // Recursively: the objective first, then its sub-objectives in order,
    // each deciding by its own old status.
    Objective* root = ObjectiveOf("root");
    north->SetStatus(1);
    ObjectiveOf("west")->SetStatus(0);
    ASSERT_TRUE(Run("Forget"));
    ui.menu = -1;
    ASSERT_NE(context->CallFunction("Cascade", root, 2), nullptr);
    EXPECT_EQ(TextOf("heard"), "completed:Archipelago;completed:North Archipelago;");
    EXPECT_EQ(ObjectiveOf("west")->GetStatus(), 2);
    EXPECT_EQ(ObjectiveOf("loose")->GetStatus(), 2);

    // The current one is the one the campaign's ship log names.
    EXPECT_FALSE(north->IsCurrent());
    Global("current")->value.p = static_cast<qlr::Instance*>(north);
    EXPECT_TRUE(north->IsCurrent());
    EXPECT_FALSE(root->IsCurrent());
    ObjectiveOf("loose")->Delete();
}

// Objectives outside the scripts: the tree's walks, its refusals and its
// links when objectives go.
TEST(ObjectiveTree, TheTreeNeverLoopsAndAnObjectiveGoingAwayLeavesNoListHoldingIt)
{
    LogCapture log;
    auto* root = new Objective(nullptr, "Root", "#root", 1, false, 1, nullptr);
    auto* a = new Objective(root, "A", "#a", 0, false, 2, nullptr);
    auto* b = new Objective(a, "B", "#b", 1, false, 3, nullptr);
    auto* c = new Objective(nullptr, "C", "#c", 1, true, 4, nullptr);
    // Depth counts parents upwards while they are shown.
    EXPECT_EQ(root->GetDepth(), 0);
    EXPECT_EQ(a->GetDepth(), 1);
    EXPECT_EQ(b->GetDepth(), 0) << "its parent is not shown";
    a->SetStatus(1);
    EXPECT_EQ(b->GetDepth(), 2);
    EXPECT_TRUE(b->HasAncestor(root));
    EXPECT_FALSE(root->HasAncestor(b));
    EXPECT_TRUE(root->HasShownSubObjectives());
    EXPECT_FALSE(b->HasShownSubObjectives());
    EXPECT_TRUE(root->Lists(b));

    // Itself, or one that lists it below, would loop: refused. Another
    // branch may list it too.
    const size_t before = log.lines.size();
    b->AddSubObjective(root);
    b->AddSubObjective(b);
    b->AddSubObjective(nullptr);
    EXPECT_EQ(b->GetSubObjectiveCount(), 0u);
    EXPECT_EQ(log.lines.size(), before + 2);
    c->AddSubObjective(b);
    ASSERT_EQ(c->GetSubObjectiveCount(), 1u);
    EXPECT_EQ(ObjectiveKey(b->GetParent()), ObjectiveKey(a)) << "adding keeps the parent";

    // b goes: no list holds it any more. a goes: its sub-objectives have no
    // parent.
    auto* d = new Objective(a, "D", "#d", 1, false, 5, nullptr);
    auto* lone = new Objective(b, "Lone", "#lone", 1, false, 6, nullptr);
    delete b;
    EXPECT_EQ(c->GetSubObjectiveCount(), 0u);
    ASSERT_EQ(a->GetSubObjectiveCount(), 1u);
    EXPECT_EQ(ObjectiveKey(a->GetSubObjective(0)), ObjectiveKey(d));
    EXPECT_EQ(lone->GetParent(), nullptr);
    delete a;
    EXPECT_EQ(d->GetParent(), nullptr);
    EXPECT_EQ(root->GetSubObjectiveCount(), 0u);
    for (Objective* rest : {lone, d, c, root})
        delete rest;

    // The game's list deletes its objectives in any order of the tree.
    ObjectiveList list;
    Objective* top = list.Create(nullptr, "Top", "#top", 1, false, 7, nullptr);
    list.Create(top, "Under", "#under", 1, false, 8, nullptr);
    ObjectiveList other;
    Objective* more = other.Create(top, "More", "#more", 0, false, 9, nullptr);
    list.TakeAll(other);
    EXPECT_EQ(other.Count(), 0u);
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(ObjectiveKey(list.Get(2)), ObjectiveKey(more));
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
}

} // namespace
