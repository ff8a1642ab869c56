// The AI scripts' groups ("MultiObjectHandler"): the handler's natives over
// the group's members, called from a compiled script, and the members that
// went meanwhile.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <vector>

#include "ZeveDed/Bridge/AINatives.h"
#include "ZeveDed/Bridge/AIObjectGroup.h"
#include "ZeveDed/Bridge/AIScriptAction.h"
#include "ZeveDed/Bridge/PlainObjectClass.h"
#include "ZeveDed/Entities/Actions/TurnAction.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "bridge_fixture.h"

using namespace bridge_test;

namespace {

const char* const kGroupScript = R"(
#include "scripts/ainatives.h"
MultiObjectHandler group;
UnitAction planned;
int type;
int busy;
vector position;
float coherency;
void MakeGroup()
{
    group = CreateEmptyGroup();
}
void ReadGroup()
{
    type = group.GetType();
    busy = group.HasActions();
    position = group.GetPosition();
    coherency = group.GetCoherency();
}
void PlanForGroup()
{
    group.PlanAction(planned, 1, 0);
}
void DriveGroup()
{
    group.SetStance(3);
    group.SetCombatBehavior(5);
}
void ClearGroup()
{
    group.ClearAllActions();
}
void DropGroup()
{
    delete group;
}
)";

class AIGroupTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        fsfix::Write(folder.File("data/scripts/ainatives.h"), ReadDataRoot("scripts/ainatives.h"));
        ASSERT_TRUE(LoadAndBind(kGroupScript)) << LogText();
        ainatives::Link(context);
        qlr::ScriptContext::m_pCurrent = context;
        ASSERT_TRUE(Run("MakeGroup")) << LogText();
        group = static_cast<AIObjectGroup*>(Global("group")->value.p);
        ASSERT_NE(group, nullptr);
    }
    void TearDown() override
    {
        Global("planned")->value.p = nullptr;
        EXPECT_TRUE(Run("DropGroup")) << LogText();
        units.clear();
        BridgeTest::TearDown();
    }
    game::EntityAI& Member(float x, int type)
    {
        units.push_back(std::make_unique<game::Unit>(nullptr, nullptr));
        units.back()->ISetOrigin(qlr::Vector3(x, 0.0f, 0.0f));
        game::EntityAI* ai = units.back()->CreateAI(static_cast<game::GameEntity*>(nullptr));
        EXPECT_NE(ai, nullptr);
        ai->m_typeCode = type;
        group->Add(ai);
        return *ai;
    }
    void Read() { ASSERT_TRUE(Run("ReadGroup")) << LogText(); }
    qlr::Vector3 Position() { return *static_cast<const qlr::Vector3*>(Global("position")->value.p); }

    AIObjectGroup* group = nullptr;
    std::vector<std::unique_ptr<game::Unit>> units;
};

} // namespace

TEST_F(AIGroupTest, TheGroupsCentreCoherencyAndTypeComeFromItsLivingMembers)
{
    Read();
    EXPECT_EQ(IntOf("type"), 0);
    EXPECT_FLOAT_EQ(FloatOf("coherency"), FLT_MAX) << "no objects";
    EXPECT_EQ(Position(), qlr::Vector3(0.0f, 0.0f, 0.0f));

    game::EntityAI& first = Member(100.0f, 3);
    group->Add(&first);
    Read();
    EXPECT_EQ(group->BuildObjectList().size(), 1u) << "an object joins once";
    EXPECT_EQ(IntOf("type"), 3);
    EXPECT_FLOAT_EQ(FloatOf("coherency"), 0.0f);
    EXPECT_EQ(Position(), qlr::Vector3(100.0f, 0.0f, 0.0f));

    Member(200.0f, 3);
    Member(600.0f, 3);
    Read();
    EXPECT_EQ(IntOf("type"), 3);
    EXPECT_EQ(Position(), qlr::Vector3(300.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(FloatOf("coherency"), 300.0f) << "the member at 600 is furthest from the centre";

    Member(300.0f, 2);
    Read();
    EXPECT_EQ(IntOf("type"), 0) << "the types differ";

    // Members that went leave the list.
    units.erase(units.begin() + 2, units.end());
    Read();
    EXPECT_EQ(group->BuildObjectList().size(), 2u);
    EXPECT_EQ(IntOf("type"), 3);
    EXPECT_EQ(Position(), qlr::Vector3(150.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(FloatOf("coherency"), 50.0f);
}

TEST_F(AIGroupTest, AnActionPlannedForTheGroupReachesEveryMemberAsItsOwn)
{
    game::EntityAI& first = Member(0.0f, 3);
    game::EntityAI& second = Member(50.0f, 3);
    AIScriptAction* made = PlainObjectClass<AIScriptAction>::Make();
    ASSERT_NE(made, nullptr);
    made->m_action = std::make_shared<game::TurnAction>(qlr::Vector3(5.0f, 0.0f, 0.0f));
    Global("planned")->value.p = made;
    Read();
    EXPECT_EQ(IntOf("busy"), 0);
    ASSERT_TRUE(Run("PlanForGroup")) << LogText();
    ASSERT_EQ(first.m_plan.size(), 1u);
    ASSERT_EQ(second.m_plan.size(), 1u);
    EXPECT_EQ(first.m_plan[0].action, made->m_action);
    ASSERT_NE(second.m_plan[0].action, nullptr);
    EXPECT_NE(second.m_plan[0].action.get(), made->m_action.get()) << "a copy of its own";
    auto* copy = dynamic_cast<game::TurnAction*>(second.m_plan[0].action.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetDirection(), qlr::Vector3(5.0f, 0.0f, 0.0f));
    Read();
    EXPECT_EQ(IntOf("busy"), 1);

    ASSERT_TRUE(Run("DriveGroup")) << LogText();
    for (const game::EntityAI* member : {&first, &second}) {
        EXPECT_EQ(member->m_stance, 3);
        EXPECT_EQ(member->m_combatBehaviour, 5u);
    }
    first.ClearAllActions();
    Read();
    EXPECT_EQ(IntOf("busy"), 1) << "while any member has actions";
    ASSERT_TRUE(Run("ClearGroup")) << LogText();
    EXPECT_FALSE(second.HasActions());
    Read();
    EXPECT_EQ(IntOf("busy"), 0);
    Global("planned")->value.p = nullptr;
    made->Delete();
}
