// The last steps of a saved game's load: a carrier's units go back into
// their bay slots without the carrier-unit event of a new unit, the objects
// given a post-load step run it once in order, the strategy is marked for
// its recount, the game over is cleared and the AI finishes its restore
// after the interface is set up again. And the carrier's bay slots as they
// take a unit outside a load.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/StandIns/StandInEntities.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/PostLoadFixup.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/SaveInfo.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "bridge_fixture.h"
#include "island_save_session.h"
#include "script/qlr_scriptmodule.h"
#include "script/qlr_scriptvariable.h"
#include "standins/GameStandIns.h"
#include "ZeveDed/AI/GameAIManager.h"
#include "ai_step_mirror.h"
#include "support/identity.h"
#include "support/recording_ui.h"
#include "support/save_writer.h"
#include "world/qlr_baseworld.h"

using namespace bridge_test;

namespace {

const char* const kLoadStepsScript = R"(
class MyGame extends CGame
{
}
class Scout extends InteractiveEntity
{
}
class Campaign
{
    string heard;
    void OnCarrierUnitEvent(InteractiveEntity unit, string name) { heard = heard + name + ";"; }
    void Forget() { heard = ""; }
}
Campaign campaign;
Campaign InitCampaign(int first)
{
    campaign = new Campaign;
    return campaign;
}
)";

std::string HeardByCampaign()
{
    qlr::IVariable* heard = GetCampaign() ? GetCampaign()->GetIVariable("heard") : nullptr;
    return heard && heard->GetString() ? heard->GetString() : "";
}

void ForgetHeard()
{
    if (qlr::Instance* campaign = GetCampaign())
        campaign->CallMethod("Forget");
}

// Notes its number when its step runs and when it goes.
class NumberedFixup : public PostLoadFixup {
public:
    NumberedFixup(int number, std::vector<int>& ran, std::vector<int>& gone) : m_number(number), m_ran(ran), m_gone(gone)
    {
    }
    ~NumberedFixup() override { m_gone.push_back(m_number); }
    void PostLoad() override { m_ran.push_back(m_number); }

private:
    int m_number;
    std::vector<int>& m_ran;
    std::vector<int>& m_gone;
};

// A running island with a campaign that hears the carrier-unit events and
// the AI stand-in; the side "Me" holds a carrier, two Roridu slots, the
// mirror and the barque.
class LoadSteps : public IslandSaveSession {
protected:
    void SetUp() override
    {
        IslandSaveSession::SetUp();
        SetAIManager(&ai);
        Definitions("<entdef class=\"World\"/>\n<entdef class=\"Scout\"/>\n<entdef class=\"IslandModel\"/>\n");
        ASSERT_TRUE(LoadAndBind(kLoadStepsScript)) << LogText();
        StartIsland("$ent World Mission {\n}\n$ent Scout Scout1 {\n}\n$ent Scout Scout2 {\n}\n", &ui, true);
        me = game->GetPlayer(1);
        ASSERT_NE(me, nullptr);
        me->BuildAssemblies({{1, 3211}, {1, 3213}, {1, 3213}});
        ASSERT_NE(me->GetAssembly(2), nullptr);
        gamestandins::StepLog().clear();
    }
    void TearDown() override
    {
        SetAIManager(nullptr);
        IslandSaveSession::TearDown();
    }
    game::InteractiveEntity* Named(const char* name) const
    {
        qlr::BaseWorld* world = game->GetActionWorld();
        for (qlr::Entity* e = world ? world->GetNextEntity(nullptr, nullptr) : nullptr; e;
             e = world->GetNextEntity(e, nullptr))
            if (!e->IsDeleted() && e->GetName() && std::string(e->GetName()) == name)
                return dynamic_cast<game::InteractiveEntity*>(e);
        return nullptr;
    }
    bool SaveAs(const char* name)
    {
        SaveInfo record("Medusa", savefix::Date(2026, 1, 1), SAVE_USER, SAVE_RECORD_VERSION, name, false);
        return game->Save(record);
    }

    AIStepMirror aiSteps;
    game::GameAIManager ai;
    RecordingUIManager ui;
    VHPlayer* me = nullptr;
};

// Scout1 is the unit of bay slot 2 of the side's carrier; Scout2 keeps a
// record of its own (no slot). After the load the restored carrier holds
// the restored Scout1 in slot 2 and nothing else, and the campaign heard
// no "created".
TEST_F(LoadSteps, ACarriersUnitComesBackIntoItsBaySlotWithoutACreatedEvent)
{
    game->MakeActionWorldCurrent();
    auto* carrier = dynamic_cast<game::Carrier*>(game->GetActionWorld()->GetScriptModule()->New("Carrier", true, nullptr));
    ASSERT_NE(carrier, nullptr);
    game::InteractiveEntity* unit = Named("Scout1");
    ASSERT_NE(unit, nullptr);
    me->GetAssembly(0)->Adopt(carrier);
    me->GetAssembly(2)->Adopt(unit);
    ASSERT_TRUE(unit->IsCarrierUnit());
    ASSERT_FALSE(Named("Scout2")->IsCarrierUnit());
    carrier->TakeUnitIntoBay(unit->GetCarrierIndex(), unit);
    ASSERT_EQ(HeardByCampaign(), "created;");
    ForgetHeard();
    ASSERT_TRUE(SaveAs("bay_check")) << LogText();

    ASSERT_TRUE(game->LoadGame("bay_check")) << game->GetMessageText() << LogText();
    auto* back = dynamic_cast<game::Carrier*>(me->GetCarrier());
    ASSERT_NE(back, nullptr);
    game::InteractiveEntity* unitBack = Named("Scout1");
    ASSERT_NE(unitBack, nullptr);
    EXPECT_EQ(identity::SerialOf(me->GetAssembly(2)->GetEntity()), unitBack->GetSerial());
    EXPECT_EQ(identity::SerialOf(back->GetBayUnit(2)), unitBack->GetSerial());
    for (int slot : {-1, 0, 1, 3, 4})
        EXPECT_EQ(back->GetBayUnit(slot), nullptr) << slot;
    EXPECT_EQ(HeardByCampaign(), "") << "a unit put back by a load is no new unit";
}

// The steps given before a load run once each, in order, after the
// entities are back, and go with the list; the next load runs none.
TEST_F(LoadSteps, PostLoadStepsRunOnceInOrderAndTheListEmpties)
{
    std::vector<int> ran;
    std::vector<int> gone;
    ASSERT_TRUE(SaveAs("fixup_check")) << LogText();
    for (int number : {1, 2, 3})
        game->AddPostLoadFixup(std::make_unique<NumberedFixup>(number, ran, gone));
    game->AddPostLoadFixup(nullptr);
    EXPECT_EQ(game->GetPostLoadFixupCount(), 3u);

    ASSERT_TRUE(game->LoadGame("fixup_check")) << game->GetMessageText() << LogText();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(gone, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(game->GetPostLoadFixupCount(), 0u);
    ASSERT_TRUE(game->LoadGame("fixup_check")) << game->GetMessageText();
    EXPECT_EQ(ran.size(), 3u);
}

// A load ends with the game over cleared, the strategy marked for its
// recount and the AI's after-restore, once, after the players' start units
// of the interface's restore.
TEST_F(LoadSteps, ALoadClearsTheGameOverMarksTheStrategyAndLetsTheAIFinishAfterTheInterface)
{
    ASSERT_TRUE(SaveAs("end_check")) << LogText();
    ASSERT_FALSE(game->IsStrategyDirty());
    game->SetGameOverState(3);
    gamestandins::StepLog().clear();

    ASSERT_TRUE(game->LoadGame("end_check")) << game->GetMessageText() << LogText();
    EXPECT_FALSE(game->IsGameOver());
    EXPECT_TRUE(game->IsStrategyDirty());
    const std::vector<std::string>& steps = gamestandins::StepLog();
    const auto restore = std::find(steps.begin(), steps.end(), "AI AfterRestore agents 0");
    ASSERT_NE(restore, steps.end()) << ::testing::PrintToString(steps);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), *restore), 1);
    const auto startUnits = std::find(steps.begin(), steps.end(), "Player 2 SpawnStartUnits");
    ASSERT_NE(startUnits, steps.end()) << ::testing::PrintToString(steps);
    EXPECT_LT(startUnits - steps.begin(), restore - steps.begin());
}

// A session's reset lets the post-load steps it finds go without running
// them.
class SessionReset : public BridgeTest {
protected:
    CGame game;
};

TEST_F(SessionReset, TheResetDropsThePostLoadStepsUnrun)
{
    std::vector<int> ran;
    std::vector<int> gone;
    game.AddPostLoadFixup(std::make_unique<NumberedFixup>(4, ran, gone));
    ASSERT_TRUE(game.ResetSession());
    EXPECT_EQ(game.GetPostLoadFixupCount(), 0u);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(gone, std::vector<int>{4});
}

// ---------------------------------------------------------------------------
// The carrier's bay slots outside a load.

// The session as a carrier asks it: whether a save loads or a world
// activates.
class BayGame : public CGame {
public:
    bool IsLoadingGame() const override { return loading; }
    bool IsActivating() const override { return activating; }
    bool loading = false;
    bool activating = false;
};

class CarrierBaySlots : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        ASSERT_TRUE(LoadAndBind(kLoadStepsScript)) << LogText();
        framework.m_gameModule = context;
        ASSERT_TRUE(framework.InitCampaign());
        SetGame(&game);
    }
    void TearDown() override
    {
        SetGame(nullptr);
        BridgeTest::TearDown();
    }

    Framework framework{nullptr};
    BayGame game;
};

TEST_F(CarrierBaySlots, AUnitTakenIntoASlotIsAnnouncedOnlyOutsideALoadAndAnActivation)
{
    struct Case {
        const char* what;
        int slot;
        int kind;
        bool loading;
        bool activating;
        bool held;
        const char* heard;
    } const cases[] = {
        {"a Roridu into slot 2", 2, game::EntityBasic::KindRoridu, false, false, true, "created;"},
        {"slot -1", -1, game::EntityBasic::KindRoridu, false, false, false, ""},
        {"while a save loads", 2, game::EntityBasic::KindRoridu, true, false, true, ""},
        {"while a world activates", 2, game::EntityBasic::KindRizir, false, true, true, ""},
        {"a barque, which no bay holds", 2, game::EntityBasic::KindBarque, false, false, false, ""},
    };
    for (const Case& c : cases) {
        auto* carrier = New<game::Carrier>("Carrier");
        auto* unit = New<game::InteractiveEntity>("Scout");
        ASSERT_TRUE(carrier && unit) << c.what;
        game::EntityBasic record(c.kind, -1);
        record.SetSlot(2);
        record.Adopt(unit);
        game.loading = c.loading;
        game.activating = c.activating;
        ForgetHeard();
        carrier->TakeUnitIntoBay(c.slot, unit);
        EXPECT_EQ(identity::SerialOf(carrier->GetBayUnit(c.slot)), c.held ? unit->GetSerial() : 0u) << c.what;
        EXPECT_EQ(HeardByCampaign(), c.heard) << c.what;
        unit->Delete();
        carrier->Delete();
    }
}

// A unit is in one slot at most; the carrier never holds itself; a slot
// whose unit went holds nothing.
TEST_F(CarrierBaySlots, AUnitMovesBetweenSlotsAndASlotForgetsAUnitThatWent)
{
    auto* carrier = New<game::Carrier>("Carrier");
    auto* unit = New<game::InteractiveEntity>("Scout");
    ASSERT_TRUE(carrier && unit);
    carrier->TakeUnitIntoBay(2, unit);
    carrier->TakeUnitIntoBay(3, unit);
    EXPECT_EQ(carrier->GetBayUnit(2), nullptr);
    EXPECT_EQ(identity::SerialOf(carrier->GetBayUnit(3)), unit->GetSerial());
    carrier->TakeUnitIntoBay(0, carrier);
    EXPECT_EQ(carrier->GetBayUnit(0), nullptr);
    EXPECT_EQ(HeardByCampaign(), "created;created;");
    unit->Delete();
    EXPECT_EQ(carrier->GetBayUnit(3), nullptr);
    carrier->Delete();
}

} // namespace
