// Fight groups, combat solvers and combat sequences over an AI script
// module of their own: groups the AI manager's pass forms through the
// script's classes and how members leave them, the solver's target switch
// with the attack-started notice, and the sequence's natives.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "AILib/AIEventSink.h"
#include "AILib/AIManager.h"
#include "AILib/AIScriptModuleFunctions.h"
#include "AILib/AIScriptSetUp.h"
#include "AILib/CombatSequence.h"
#include "AILib/CombatSolver.h"
#include "AILib/FightGroup.h"
#include "AILib/Object.h"
#include "ai_script_fixture.h"
#include "support/ai_layers.h"
#include "support/identity.h"
#include "support/log_capture.h"

namespace {

// Which unit a test sees, by its serial (0 for none).
unsigned UnitSerialOf(const qlr::Instance* instance)
{
    return identity::SerialOf(dynamic_cast<const Object*>(instance));
}

std::vector<unsigned> UnitSerialsOf(const std::vector<Object*>& objects)
{
    std::vector<unsigned> serials;
    for (const Object* object : objects)
        serials.push_back(identity::SerialOf(object));
    return serials;
}

std::vector<std::pair<unsigned, unsigned>> UnitSerialsOf(const std::vector<std::pair<Object*, Object*>>& pairs)
{
    std::vector<std::pair<unsigned, unsigned>> serials;
    for (const auto& [attacker, target] : pairs)
        serials.emplace_back(identity::SerialOf(attacker), identity::SerialOf(target));
    return serials;
}

// The event sink that hears who engages whom.
struct EngageSink : tideai::AIEventSink {
    explicit EngageSink(std::vector<std::pair<Object*, Object*>>& heard) : heard(heard) {}
    void OnAttackStarted(Object* attacker, Object* target) override { heard.emplace_back(attacker, target); }
    std::vector<std::pair<Object*, Object*>>& heard;
};

class FightTest : public ai_script_test::AIScriptFixture {
protected:
    static constexpr const char* kScript =
        "class Object\n{\n}\n"
        "class CombatSolverBase\n{\n}\n"
        "class CombatSolver\n{\n proto native Object GetParent();\n}\n"
        "class CombatSequence\n{\n"
        " proto native Object GetParent();\n"
        " proto native void SetParent(Object parent);\n"
        " proto native Object GetTarget();\n"
        " proto native void SetTarget(Object target);\n"
        " proto native void SetMovementTarget(vector point);\n"
        "}\n"
        "class FightGroupBase\n{\n}\n"
        "class FightGroup\n{\n proto native Object GetAttackTarget();\n}\n"
        // The hooks' calls: +n for a member added, -n for one removed (n
        // its slot in `units`), 100 for a process.
        "Object units[6];\n"
        "int heard[16];\n"
        "int heardCount;\n"
        "int Slot(Object o)\n{\n int i;\n for (i = 0; i < 6; i++)\n  if (units[i] == o)\n   return i + 1;\n return 0;\n}\n"
        "void Hear(int what)\n{\n if (heardCount < 16)\n  heard[heardCount] = what;\n"
        " heardCount = heardCount + 1;\n}\n"
        "class TestGroup extends FightGroup\n{\n"
        " void OnMemberAdded(Object o)\n {\n  Hear(Slot(o));\n }\n"
        " void OnMemberRemoved(Object o)\n {\n  Hear(-Slot(o));\n }\n"
        " void Process()\n {\n  Hear(100);\n }\n"
        "}\n"
        // Changes: 10 * old slot + new slot; resets: -10 * old slot.
        "class TestSolver extends CombatSolver\n{\n"
        " int keep;\n"
        " void OnTargetChanged(Object old, Object target)\n {\n  Hear(10 * Slot(old) + Slot(target));\n }\n"
        " void OnTargetReset(Object old)\n {\n  Hear(-10 * Slot(old));\n }\n"
        " vector Process(Object target, int zone)\n {\n  vector p;\n  p[0] = zone;\n  p[1] = Slot(target);\n"
        "  return p;\n }\n"
        " int CanDropTarget(class reason)\n {\n  if (keep)\n   return 0;\n  return 1;\n }\n"
        "}\n"
        "FightGroup NewFightGroup(Object target)\n{\n return new TestGroup;\n}\n"
        "void Drop(FightGroup g)\n{\n delete g;\n}\n"
        "class PlainSolver extends CombatSolver\n{\n}\n"
        "class TestSequence extends CombatSequence\n{\n}\n"
        "Object parentSeen;\n"
        "Object targetSeen;\n"
        "void Parent(CombatSolver s)\n{\n parentSeen = s.GetParent();\n}\n"
        "void Attacked(FightGroup g)\n{\n targetSeen = g.GetAttackTarget();\n}\n"
        "void Sequence(CombatSequence s, Object parent, Object target, vector point)\n{\n"
        " s.SetParent(parent);\n s.SetTarget(target);\n s.SetMovementTarget(point);\n"
        " parentSeen = s.GetParent();\n targetSeen = s.GetTarget();\n}\n";

    void SetUp() override
    {
        ScriptAPITest::SetUp();
        ASSERT_TRUE(LoadScripts(kScript)) << LogText();
        ai = std::make_unique<ailayers::AIWorld>();
        ai->manager->SetEventSink(std::make_unique<EngageSink>(engaged));
        for (int i = 0; i < 6; ++i) {
            Object* unit = ai->AddUnit(qlr::Vector3(100.0f + 50.0f * float(i), 100.0f, 0.0f));
            unit->AddChannel(ailayers::MakeAimChannel(ai->log, "aim"));
            units.push_back(unit);
            Elements("units")[i].SetPtr(static_cast<qlr::Instance*>(unit));
        }
        // The script's fight group, made with its target.
        ai->script.make = [](Object* target) {
            return Module()->New("TestGroup", true, static_cast<const void*>(target));
        };
    }
    static std::vector<int> Heard()
    {
        std::vector<int> out;
        const int count = Global("heardCount")->value.i;
        for (int i = 0; i < count && i < 16; ++i)
            out.push_back(static_cast<const int*>(Global("heard")->value.p)[i]); // ints are packed
        Global("heardCount")->value.i = 0;
        return out;
    }
    // The attacker aims at the target in every update from now on (each
    // update resets the aim request).
    void Attack(int attacker, int target)
    {
        units[std::size_t(attacker)]->GetTargeting().SetAttacking(true);
        aims[std::size_t(attacker)] = target;
    }
    void Frame()
    {
        for (std::size_t i = 0; i < aims.size(); ++i)
            if (aims[i] >= 0)
                ailayers::AimOf(*units[i])->SetObject(units[std::size_t(aims[i])]);
        ai->Frame(10.0f * float(++frames));
    }
    FightGroupBase* OnlyGroup() const
    {
        const auto& groups = ai->manager->GetFightGroups();
        return groups.size() == 1 ? dynamic_cast<FightGroupBase*>(groups.front()) : nullptr;
    }
    template <class T> T* New(const char* cls, Object* arg)
    {
        return dynamic_cast<T*>(Module()->New(cls, true, static_cast<const void*>(arg)));
    }

    std::vector<Object*> units;
    std::vector<std::pair<Object*, Object*>> engaged;
    std::vector<int> aims = std::vector<int>(6, -1);
    int frames = 0;
};

TEST_F(FightTest, MembersThatSwitchTargetLeaveWithAHookAndDeadOnesSilently)
{
    ai->manager->Start();
    // Units 2, 3 and 4 (slots) attack unit 1.
    Attack(1, 0);
    Attack(2, 0);
    Attack(3, 0);
    Frame();
    FightGroupBase* group = OnlyGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(UnitSerialOf(group->GetAttackTarget()), UnitSerialOf(units[0]));
    EXPECT_EQ(Heard(), (std::vector<int>{2, 3, 4, 100}));
    for (int i = 1; i <= 3; ++i) {
        // The group each member names is the one that holds them all.
        const auto* named = dynamic_cast<const FightGroupBase*>(units[std::size_t(i)]->GetFightGroup());
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(UnitSerialsOf(named->GetMembers()), UnitSerialsOf(group->GetMembers()));
    }
    Global("targetSeen")->value.SetPtr(nullptr);
    Module()->CallFunction("Attacked", static_cast<qlr::Instance*>(group));
    EXPECT_EQ(UnitSerialOf(static_cast<qlr::Instance*>(Global("targetSeen")->value.p)), UnitSerialOf(units[0]));

    // Unit 2 turns on unit 6, unit 3 dies: in the next update 2 leaves
    // with OnMemberRemoved, 3 without a word (and keeps its group).
    Attack(1, 5);
    units[2]->SetHealth(0.0f);
    Frame();
    group = OnlyGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(UnitSerialOf(group->GetAttackTarget()), UnitSerialOf(units[0]));
    EXPECT_EQ(Heard(), (std::vector<int>{-2, 100}));
    EXPECT_EQ(UnitSerialsOf(group->GetMembers()), UnitSerialsOf(std::vector<Object*>{units[3]}));
    EXPECT_EQ(units[1]->GetFightGroup(), nullptr);
}

TEST_F(FightTest, AGroupWhoseTargetDiesIsEmptiedWithoutHooksAndGoes)
{
    ai->manager->Start();
    Attack(1, 0);
    Attack(2, 0);
    Frame();
    ASSERT_NE(OnlyGroup(), nullptr);
    Heard();
    units[0]->SetHealth(0.0f);
    Frame();
    EXPECT_TRUE(ai->manager->GetFightGroups().empty());
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(units[1]->GetFightGroup(), nullptr);
    EXPECT_EQ(units[2]->GetFightGroup(), nullptr);
}

// The module's own "NewFightGroup" makes its group with a bare "new": the
// group still attacks the target the pass asked for, and holds both
// attackers.
TEST_F(FightTest, TheScriptsNewFightGroupAttacksTheTargetItWasAskedFor)
{
    tideai::AIScriptModuleFunctions functions;
    ai->manager->SetScriptFunctions(&functions);
    ai->manager->Start();
    Attack(1, 0);
    Attack(2, 0);
    Frame();
    FightGroupBase* group = OnlyGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(UnitSerialOf(group->GetAttackTarget()), UnitSerialOf(units[0]));
    EXPECT_EQ(Heard(), (std::vector<int>{2, 3, 100}));
    EXPECT_NE(LogText().find("fight group TestGroup formed against object"), std::string::npos) << LogText();
    // The group lives on: the next pass makes no other and adds no member.
    Frame();
    EXPECT_EQ(ai->manager->GetFightGroups().size(), 1u);
    EXPECT_EQ(Heard(), (std::vector<int>{100}));
}

// A group the script deletes while the manager lists it leaves the list
// at once; its members are free for the next pass, which forms a new one.
TEST_F(FightTest, AGroupTheScriptDeletesLeavesTheManagersList)
{
    ai->manager->Start();
    Attack(1, 0);
    Attack(2, 0);
    Frame();
    FightGroupBase* group = OnlyGroup();
    ASSERT_NE(group, nullptr);
    Heard();
    Module()->CallFunction("Drop", static_cast<qlr::Instance*>(group));
    EXPECT_TRUE(ai->manager->GetFightGroups().empty());
    EXPECT_EQ(units[1]->GetFightGroup(), nullptr);
    EXPECT_EQ(units[2]->GetFightGroup(), nullptr);
    Frame();
    group = OnlyGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(UnitSerialsOf(group->GetMembers()), UnitSerialsOf(std::vector<Object*>{units[1], units[2]}));
    EXPECT_EQ(Heard(), (std::vector<int>{2, 3, 100}));
}

TEST_F(FightTest, TheFirstSolveAfterNoTargetChangesFromNullAndTellsOfTheAttack)
{
    CombatSolverBase* solver = New<CombatSolverBase>("TestSolver", units[0]);
    ASSERT_NE(solver, nullptr);
    EXPECT_EQ(UnitSerialOf(solver->GetParent()), UnitSerialOf(units[0]));
    Module()->CallFunction("Parent", static_cast<qlr::Instance*>(solver));
    EXPECT_EQ(UnitSerialOf(static_cast<qlr::Instance*>(Global("parentSeen")->value.p)), UnitSerialOf(units[0]));

    using Engaged = std::vector<std::pair<Object*, Object*>>;
    const struct {
        const char* what;
        int target; // slot index into units, -1 for a reset
        std::vector<int> heard;
        Engaged engaged;
    } steps[] = {
        {"first target", 1, {2}, {{units[0], units[1]}}},
        {"the same again", 1, {}, {}},
        {"a switch", 2, {23}, {}},
        {"no target", -1, {-30}, {}},
        {"no target again", -1, {}, {}},
        {"a target after none", 1, {2}, {{units[0], units[1]}}},
    };
    for (const auto& step : steps) {
        engaged.clear();
        if (step.target < 0) {
            solver->ResetTarget();
            EXPECT_EQ(solver->GetCurrentTarget(), nullptr) << step.what;
        } else {
            const qlr::Vector3 point = solver->Solve(units[std::size_t(step.target)], 7);
            // The script's point: the hit zone and the target's slot.
            EXPECT_EQ(point.x, 7.0f) << step.what;
            EXPECT_EQ(point.y, float(step.target + 1)) << step.what;
            EXPECT_EQ(UnitSerialOf(solver->GetCurrentTarget()), UnitSerialOf(units[std::size_t(step.target)]))
                << step.what;
        }
        EXPECT_EQ(Heard(), step.heard) << step.what;
        EXPECT_EQ(UnitSerialsOf(engaged), UnitSerialsOf(step.engaged)) << step.what;
    }
    solver->Delete();
}

TEST_F(FightTest, CanDropTargetAnswersTrueWithoutAScriptOverride)
{
    CombatSolverBase* plain = New<CombatSolverBase>("PlainSolver", units[0]);
    CombatSolverBase* script = New<CombatSolverBase>("TestSolver", units[0]);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(script, nullptr);
    CombatSolverBase base(nullptr);
    EXPECT_TRUE(base.CanDropTarget(nullptr));
    EXPECT_TRUE(plain->CanDropTarget(nullptr));
    EXPECT_TRUE(script->CanDropTarget(nullptr));
    script->GetIVariable("keep")->SetInt(1);
    EXPECT_FALSE(script->CanDropTarget(nullptr));
    // Without a script "Process" the point is the zero vector.
    const qlr::Vector3 point = plain->Solve(units[1], 0);
    EXPECT_EQ(point.x, 0.0f);
    EXPECT_EQ(point.y, 0.0f);
    EXPECT_EQ(point.z, 0.0f);
    plain->Delete();
    script->Delete();
}

TEST_F(FightTest, ASequenceKeepsItsParentTargetAndPointThroughItsNatives)
{
    auto* sequence = New<CombatSequence>("TestSequence", units[0]);
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(UnitSerialOf(sequence->GetParent()), UnitSerialOf(units[0]));
    EXPECT_EQ(sequence->GetTarget(), nullptr);
    // The target the sequence holds counts one on the count the scripts'
    // AddRef and Release see, until the sequence lets it go.
    const unsigned before = units[2]->GetReferences();
    const float point[3] = {1.0f, 2.0f, 3.0f};
    Module()->CallFunction("Sequence", static_cast<qlr::Instance*>(sequence), static_cast<qlr::Instance*>(units[1]),
                           static_cast<qlr::Instance*>(units[2]), point);
    EXPECT_EQ(UnitSerialOf(sequence->GetParent()), UnitSerialOf(units[1]));
    EXPECT_EQ(UnitSerialOf(sequence->GetTarget()), UnitSerialOf(units[2]));
    EXPECT_EQ(UnitSerialOf(static_cast<qlr::Instance*>(Global("targetSeen")->value.p)), UnitSerialOf(units[2]));
    qlr::Vector3 moveTo(0.0f, 0.0f, 0.0f);
    sequence->GetMovementTarget(moveTo);
    EXPECT_EQ(moveTo.x, 1.0f);
    EXPECT_EQ(moveTo.y, 2.0f);
    EXPECT_EQ(moveTo.z, 3.0f);
    EXPECT_EQ(units[2]->GetReferences(), before + 1);
    sequence->SetTarget(nullptr);
    EXPECT_EQ(sequence->GetTarget(), nullptr);
    EXPECT_EQ(units[2]->GetReferences(), before);
    sequence->Delete();
}

} // namespace
