// The game's unit actions in the AI library's plan: every class saved in a
// plan and read back through the game's maker with its kind, its bits and
// its place; a type name no maker knows fails the load with a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AILib/AIManager.h"
#include "AILib/AIPlan.h"
#include "AILib/Object.h"
#include "ZeveDed/Entities/Actions/AgentAction.h"
#include "ZeveDed/Entities/Actions/AgentActionMaker.h"
#include "support/log_capture.h"
#include "support/plan_save.h"

namespace {

const std::vector<std::string> kGameActions = {"AttackAction",    "CarrierLandAction", "FollowTask",
                                               "HelpAction",      "TurnAction",        "UndockAction",
                                               "ReplenishAction", "HackBuildAction",   "RizirGrabAction"};

struct AgentPlanWorld {
    AgentPlanWorld() : manager(nullptr)
    {
        plansave::RegisterNames(kGameActions);
        object = new Object(1, nullptr);
        restored = new Object(1, nullptr);
    }
    ~AgentPlanWorld()
    {
        object->ReleaseReference();
        restored->ReleaseReference();
    }
    AgentPlanWorld(const AgentPlanWorld&) = delete;
    AgentPlanWorld& operator=(const AgentPlanWorld&) = delete;

    tideai::AIManager manager;
    Object* object;
    Object* restored;
    game::AgentActionMaker maker;
};

} // namespace

TEST(AgentPlans, EveryGameActionComesBackFromAPlanWithItsKindBitsAndPlace)
{
    AgentPlanWorld world;
    std::vector<int> kinds;
    {
        AIPlan plan(world.object);
        plan.SetDefaultAction(game::AgentAction::Create("TurnAction"));
        for (const std::string& name : kGameActions) {
            std::unique_ptr<game::AgentAction> action = game::AgentAction::Create(name.c_str());
            ASSERT_NE(action, nullptr) << name;
            kinds.push_back(action->GetKind());
            plan.Append(std::move(action));
        }
        // The front runs (a target-less attack is done at once and goes).
        plan.GetAction(0)->Start();
        const std::vector<unsigned char> bytes = plansave::Save({&plan}, {world.object});

        plansave::SaveBytes save(bytes);
        plansave::PlanSaveReader reader(save.stream.get(), save.pool.get(), world.maker, {world.restored});
        ASSERT_TRUE(reader.Load());
        std::unique_ptr<AIPlan> read = reader.blocks.TakePlan(reader.blocks.GetPlans().at(0));
        ASSERT_NE(read, nullptr);
        read->PostLoad();
        ASSERT_EQ(read->GetActionCount(), kGameActions.size());
        ASSERT_NE(read->GetDefaultAction(), nullptr);
        EXPECT_STREQ(read->GetDefaultAction()->GetTypeName(), "TurnAction");
        EXPECT_EQ(read->GetDefaultAction()->GetKind(), UnitAction::KIND_SUPPORT)
            << "a restored turn is a supporting action as the one made in play";
        EXPECT_FALSE(read->GetDefaultAction()->IsRunning());
        for (size_t i = 0; i < kGameActions.size(); ++i) {
            UnitAction* action = read->GetAction(static_cast<int>(i));
            SCOPED_TRACE(kGameActions[i]);
            EXPECT_STREQ(action->GetTypeName(), kGameActions[i].c_str());
            EXPECT_EQ(action->GetKind(), kinds[i]);
            EXPECT_TRUE(action->IsQueued());
            EXPECT_EQ(action->IsRunning(), i == 0);
            const auto* owner = dynamic_cast<const AIPlan*>(action->GetPlan());
            ASSERT_NE(owner, nullptr);
            EXPECT_EQ(owner->GetObject()->GetSerial(), world.restored->GetSerial());
            EXPECT_EQ(owner->GetActionCount(), kGameActions.size());
            EXPECT_NE(game::AgentAction::Of(action), nullptr);
        }
        EXPECT_EQ(plansave::Save({read.get()}, {world.restored}), plansave::Save({&plan}, {world.object}));
    }
}

TEST(AgentPlans, TheKindsOfTheGameActionsAreTheirCategories)
{
    struct Row {
        const char* name;
        int kind;
    };
    for (const Row& row : {Row{"RizirGrabAction", 1}, Row{"AttackAction", 2}, Row{"CarrierLandAction", 3}, Row{"UndockAction", 4},
                           Row{"FollowTask", 5}, Row{"HelpAction", 5}, Row{"TurnAction", 5},
                           Row{"HackBuildAction", 6}, Row{"ReplenishAction", 7}})
        EXPECT_EQ(game::AgentAction::Create(row.name)->GetKind(), row.kind) << row.name;
}

TEST(AgentPlans, APlanNamingAnActionTypeNoMakerKnowsFailsToLoadWithAMessage)
{
    AgentPlanWorld world;
    plansave::RegisterNames({"LostAction"});
    // A plan written with a game action whose name no maker knows.
    class LostAction : public game::AgentAction {
    public:
        LostAction() : AgentAction(0) {}
        bool IsDone() override { return false; }
        void Update(float) override {}
        std::unique_ptr<UnitAction> Clone() const override { return std::make_unique<LostAction>(); }
        const char* GetTypeName() const override { return "LostAction"; }
    };
    AIPlan plan(world.object);
    plan.Append(std::make_unique<LostAction>());
    plan.Append(game::AgentAction::Create("TurnAction"));
    plansave::SaveBytes save(plansave::Save({&plan}, {world.object}));
    LogCapture capture;
    plansave::PlanSaveReader reader(save.stream.get(), save.pool.get(), world.maker, {world.restored});
    EXPECT_FALSE(reader.Load());
    EXPECT_TRUE(std::any_of(capture.lines.begin(), capture.lines.end(), [](const std::string& line) {
        return line.find("\"LostAction\" is no unit action") != std::string::npos;
    }));
    for (AIPlan* read : reader.blocks.GetPlans())
        EXPECT_FALSE(read->HasActions());
}
