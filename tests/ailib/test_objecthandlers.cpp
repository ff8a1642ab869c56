// The object handlers: a single-object handler over a unit's AI object, a
// multi-object handler over child handlers, their queries (position,
// coherency, type), the parent links with the rings they refuse, the
// destroy callbacks the scripts register, the array natives called from a
// compiled AI script, and the "AIHN" records written and read back.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AILib/AICombatSolverFace.h"
#include "AILib/AIEventListener.h"
#include "AILib/AIManager.h"
#include "AILib/AIPlan.h"
#include "AILib/AIScriptSetUp.h"
#include "AILib/AIStateReader.h"
#include "AILib/HandlerLoadResolver.h"
#include "AILib/MultiObjectHandler.h"
#include "AILib/Object.h"
#include "AILib/SingleObjectHandler.h"
#include "AILib/UnitAI/MoveTarget.h"
#include "AILib/UnitAI/UnitAction.h"
#include "AILib/UnitAI/UnitActionMaker.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "ai_script_fixture.h"
#include "support/ai_layers.h"
#include "support/log_capture.h"

namespace {

// A handler as a test tells it apart: a unit by its object's serial, a
// group by its children in order.
std::string HandlerTree(const tideai::AIHandlerFace* face)
{
    const auto* handler = dynamic_cast<const ObjectHandlerBase*>(face);
    if (!handler)
        return "(none)";
    if (handler->IsSingle()) {
        const Object* object = static_cast<const SingleObjectHandler*>(handler)->GetObject();
        return "S" + (object ? std::to_string(object->GetSerial()) : std::string("?"));
    }
    std::string text = "M[";
    if (const auto* children = static_cast<const MultiObjectHandler*>(handler)->GetChildren())
        for (const ObjectHandlerBase* child : *children)
            text += HandlerTree(child) + " ";
    return text + "]";
}

// An action that logs its starts, stops and updates under its name and is
// done after its number of updates (never for a negative number). Its
// record adds the name's letter and the steps left.
class StepAction : public UnitAction {
public:
    static constexpr const char* kTypeName = "StepAction";
    StepAction() : UnitAction(KIND_GENERAL) {}
    StepAction(ailayers::Log* log, char name, int steps) : UnitAction(KIND_GENERAL), log(log), name(name), steps(steps)
    {
    }
    ~StepAction() override { Note("gone"); }
    bool IsDone() override { return steps == 0; }
    bool IsActive() override { return steps != 0; }
    void Update(float) override
    {
        Note("update");
        if (steps > 0)
            --steps;
    }
    void Start() override
    {
        UnitAction::Start();
        Note("start");
    }
    void Stop() override
    {
        UnitAction::Stop();
        Note("stop");
    }
    std::unique_ptr<UnitAction> Clone() const override { return std::make_unique<StepAction>(log, name, steps); }
    const char* GetTypeName() const override { return kTypeName; }
    void Write(qlr::SerializeOutputAdapter& out) const override
    {
        UnitAction::Write(out);
        out.WriteUInt8(static_cast<unsigned char>(name));
        out.WriteInt32(steps);
    }
    void Read(qlr::SerializeInputAdapter& in) override
    {
        UnitAction::Read(in);
        name = static_cast<char>(in.ReadUInt8());
        steps = in.ReadInt32();
    }
    void Note(const char* what) const
    {
        if (log)
            log->push_back(std::string(what) + " " + name);
    }

    ailayers::Log* log = nullptr;
    char name = '?';
    int steps = -1;
};

struct StepMaker : UnitActionMaker {
    std::unique_ptr<UnitAction> Create(const char* typeName) const override
    {
        return std::string(typeName) == StepAction::kTypeName ? std::make_unique<StepAction>() : nullptr;
    }
};

// A manager over a plain world; handlers made here are the manager's
// (top-level) or their parent's.
class HandlerTest : public ::testing::Test {
protected:
    Object* AddUnit(const qlr::Vector3& at) { return ai.AddUnit(at); }
    SingleObjectHandler* Single(const qlr::Vector3& at) { return new SingleObjectHandler(AddUnit(at)); }
    // A multi-object handler with the handlers as children.
    MultiObjectHandler* Group(const std::vector<ObjectHandlerBase*>& children)
    {
        auto* group = new MultiObjectHandler();
        for (ObjectHandlerBase* child : children)
            EXPECT_TRUE(child->SetParent(group));
        return group;
    }
    bool IsTopLevel(const ObjectHandlerBase* handler) const
    {
        for (const tideai::AIHandlerFace* listed : ai.manager->GetHandlers())
            if (listed == handler)
                return true;
        return false;
    }

    ailayers::AIWorld ai;
};

TEST_F(HandlerTest, PositionCoherencyAndTypeOverTheObjects)
{
    auto* empty = new MultiObjectHandler();
    EXPECT_EQ(empty->GetCoherency(), 3.4028235e38f);
    EXPECT_EQ(empty->GetType(), 0);
    qlr::Vector3 at(1.0f, 2.0f, 3.0f);
    empty->GetPosition(at);
    EXPECT_EQ(at, qlr::Vector3(0.0f, 0.0f, 0.0f));

    SingleObjectHandler* lone = Single(qlr::Vector3(100.0f, 200.0f, 0.0f));
    EXPECT_EQ(lone->GetCoherency(), 0.0f);
    EXPECT_EQ(lone->GetType(), lone->GetObject()->GetType());
    lone->GetPosition(at);
    EXPECT_EQ(at, qlr::Vector3(100.0f, 200.0f, 0.0f));

    // Three objects: the centre of (0,0,0), (300,0,0), (0,0,600) is
    // (100,0,200); the farthest, (0,0,600), lies sqrt(100² + 400²) from it.
    SingleObjectHandler* a = Single(qlr::Vector3(0.0f, 0.0f, 0.0f));
    SingleObjectHandler* b = Single(qlr::Vector3(300.0f, 0.0f, 0.0f));
    SingleObjectHandler* c = Single(qlr::Vector3(0.0f, 0.0f, 600.0f));
    MultiObjectHandler* group = Group({a, b, c});
    group->GetPosition(at);
    EXPECT_NEAR(at.x, 100.0f, 1e-3f);
    EXPECT_NEAR(at.z, 200.0f, 1e-3f);
    EXPECT_NEAR(group->GetCoherency(), std::sqrt(100.0f * 100.0f + 400.0f * 400.0f), 1e-2f);
    EXPECT_EQ(group->CountObjects(), 3);
    // Each unit of the fixture has a type of its own: mixed types answer 0.
    EXPECT_EQ(group->GetType(), 0);

    // The same type throughout answers it.
    auto* same = new MultiObjectHandler();
    auto* twin = new SingleObjectHandler(a->GetObject());
    EXPECT_TRUE(twin->SetParent(same));
    EXPECT_EQ(same->GetType(), a->GetObject()->GetType());
}

TEST_F(HandlerTest, ParentLinksMoveHandlersAndRefuseRings)
{
    SingleObjectHandler* unit = Single(qlr::Vector3(10.0f, 10.0f, 0.0f));
    SingleObjectHandler* other = Single(qlr::Vector3(20.0f, 10.0f, 0.0f));
    auto* outer = new MultiObjectHandler();
    auto* inner = new MultiObjectHandler();
    EXPECT_TRUE(IsTopLevel(unit));

    // A single-object handler takes no children; null for a top-level
    // handler changes nothing.
    EXPECT_FALSE(unit->SetParent(other));
    EXPECT_FALSE(unit->SetParent(nullptr));
    EXPECT_TRUE(IsTopLevel(unit));
    EXPECT_EQ(unit->GetParent(), nullptr);

    EXPECT_TRUE(inner->SetParent(outer));
    EXPECT_TRUE(unit->SetParent(inner));
    EXPECT_FALSE(IsTopLevel(unit));
    EXPECT_FALSE(IsTopLevel(inner));
    EXPECT_TRUE(IsTopLevel(outer));
    ASSERT_NE(HandlerTree(outer), HandlerTree(inner));
    EXPECT_EQ(HandlerTree(unit->GetTopParent()), HandlerTree(outer));
    EXPECT_TRUE(outer->Contains(unit));

    // Rings: a handler under itself or under one below it.
    EXPECT_FALSE(outer->SetParent(outer));
    EXPECT_FALSE(outer->SetParent(inner));
    EXPECT_EQ(outer->GetParent(), nullptr);
    EXPECT_EQ(HandlerTree(inner->GetParent()), HandlerTree(outer));
    EXPECT_EQ(HandlerTree(outer->GetTopParent()), HandlerTree(outer));
    // A child added directly that holds the group is refused as well.
    outer->AddChild(outer);
    inner->AddChild(outer);
    ASSERT_NE(inner->GetChildren(), nullptr);
    EXPECT_EQ(inner->GetChildren()->size(), 1u);

    // Moving between parents leaves the old one, and back to top-level.
    EXPECT_TRUE(unit->SetParent(outer));
    EXPECT_FALSE(inner->Contains(unit));
    EXPECT_EQ(outer->GetChildren()->size(), 2u);
    EXPECT_TRUE(unit->SetParent(nullptr));
    EXPECT_TRUE(IsTopLevel(unit));
    EXPECT_EQ(outer->GetChildren()->size(), 1u);
    // The manager refuses a handler that has a parent.
    EXPECT_FALSE(ai.manager->AddHandler(inner));

    // The updates run the top-level handlers only: the group and the
    // units outside it, each once.
    ai.Frame(100.0f);
}

TEST_F(HandlerTest, AGroupAnswersOverItsChildrenAndDeletesThem)
{
    SingleObjectHandler* a = Single(qlr::Vector3(0.0f, 0.0f, 0.0f));
    SingleObjectHandler* b = Single(qlr::Vector3(50.0f, 0.0f, 0.0f));
    MultiObjectHandler* group = Group({a, b});
    EXPECT_TRUE(group->HasMembers());
    EXPECT_TRUE(group->IsAlive());
    EXPECT_FALSE(group->IsSingle());
    EXPECT_FALSE(group->IsUnit());
    a->GetObject()->SetHealth(0.0f);
    EXPECT_TRUE(group->IsAlive());
    b->GetObject()->SetHealth(0.0f);
    EXPECT_FALSE(group->IsAlive());

    std::vector<Object*> objects;
    group->BuildObjectList(objects);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->GetSerial(), a->GetObject()->GetSerial());
    EXPECT_EQ(objects[1]->GetSerial(), b->GetObject()->GetSerial());

    // Stance and combat behaviour reach every object (the behaviour goes
    // into the aim request).
    ailayers::Log log;
    auto* stance = new ailayers::TestStance(4);
    a->GetObject()->AddStance(stance, false);
    ASSERT_TRUE(b->GetObject()->AddChannel(ailayers::MakeAimChannel(log, "aim")));
    group->SetStance(4);
    group->SetCombatBehavior(6);
    ASSERT_NE(a->GetObject()->GetCurrentStance(), nullptr);
    EXPECT_EQ(a->GetObject()->GetCurrentStance()->GetIdentifier(), stance->GetIdentifier());
    EXPECT_EQ(ailayers::AimOf(*b->GetObject())->GetCombatBehaviour(), 6);

    // Removing a child leaves it to the caller; the array stays.
    group->RemoveChild(b);
    EXPECT_EQ(group->CountObjects(), 1);
    b->SetParentLink(nullptr);
    delete b;
    // A child deleted while in the group leaves it.
    SingleObjectHandler* c = Single(qlr::Vector3(90.0f, 0.0f, 0.0f));
    ASSERT_TRUE(c->SetParent(group));
    EXPECT_EQ(group->CountObjects(), 2);
    delete c;
    EXPECT_EQ(group->CountObjects(), 1);
    // The group deletes its remaining child with it; the object it held
    // loses its handler.
    Object* object = a->GetObject();
    ObjectRef keep(object);
    ai.manager->RemoveHandler(group);
    delete group;
    EXPECT_EQ(object->GetHandler(), nullptr);
}

// The three ways of planning an order for a unit that runs A (never done):
// mode 0 replaces the plan, 1 queues behind A, 2 runs at once and A
// resumes once it is done.
TEST_F(HandlerTest, PlanActionModes)
{
    const struct {
        int mode;
        ailayers::Log planned;   // planning B and the next update
        ailayers::Log afterB;    // the two updates after that (B is done after one)
        bool busy;               // whether the plan still holds an action
    } cases[] = {
        {0, {"stop A", "gone A", "start B", "update B"}, {"stop B", "gone B"}, false},
        {1, {"update A"}, {"update A", "update A"}, true},
        {2, {"stop A", "start B", "update B"}, {"stop B", "gone B", "start A", "update A", "update A"}, true},
    };
    for (const auto& c : cases) {
        ailayers::Log log;
        SingleObjectHandler* unit = Single(qlr::Vector3(0.0f, 0.0f, 0.0f));
        unit->GetObject()->SetFlag(Object::kActive, true);
        unit->PlanAction(new StepAction(&log, 'A', -1), true, false);
        unit->Update(0.05f);
        EXPECT_EQ(log, (ailayers::Log{"start A", "update A"})) << c.mode;
        log.clear();
        unit->PlanAction(new StepAction(&log, 'B', 1), ObjectHandlerBase::PlanModeAppend(c.mode),
                         ObjectHandlerBase::PlanModeReplace(c.mode));
        unit->Update(0.05f);
        EXPECT_EQ(log, c.planned) << c.mode;
        log.clear();
        unit->Update(0.05f);
        unit->Update(0.05f);
        EXPECT_EQ(log, c.afterB) << c.mode;
        EXPECT_EQ(unit->HasActions(), c.busy) << c.mode;
        log.clear();
        unit->ClearAllActions();
        EXPECT_FALSE(unit->HasActions()) << c.mode;
        ai.manager->RemoveHandler(unit);
        delete unit;
    }
}

TEST_F(HandlerTest, AGroupPlansACloneForEachChild)
{
    ailayers::Log log;
    SingleObjectHandler* a = Single(qlr::Vector3(0.0f, 0.0f, 0.0f));
    SingleObjectHandler* b = Single(qlr::Vector3(10.0f, 0.0f, 0.0f));
    MultiObjectHandler* group = Group({a, b});
    for (SingleObjectHandler* unit : {a, b})
        unit->GetObject()->SetFlag(Object::kActive, true);
    group->PlanAction(new StepAction(&log, 'M', 1), true, false);
    // The group's own action went once the clones were planned.
    EXPECT_EQ(log, (ailayers::Log{"gone M"}));
    EXPECT_TRUE(a->HasActions());
    EXPECT_TRUE(b->HasActions());
    EXPECT_TRUE(group->HasActions());
    // A clone of its own in each plan: each action answers its own unit.
    for (SingleObjectHandler* unit : {a, b}) {
        const auto* owner = dynamic_cast<const Object*>(unit->GetPlan()->GetAction(0)->GetOwner());
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(owner->GetSerial(), unit->GetObject()->GetSerial());
    }
    log.clear();
    group->Update(0.05f);
    EXPECT_EQ(log, (ailayers::Log{"start M", "update M", "start M", "update M"}));
    group->ClearAllActions();
    EXPECT_FALSE(group->HasActions());
}

// A solver that answers a fixed point and changes the motion request the
// way a script could.
struct RecordingSolver : tideai::AICombatSolverFace {
    explicit RecordingSolver(ailayers::Log& log) : log(log) {}
    void OnUpdateEquipment() override { log.push_back("equipment"); }
    void ResetTarget() override { log.push_back("reset"); }
    qlr::Vector3 Solve(Object* target, int hitZone) override
    {
        log.push_back("solve " + ailayers::Name(target) + " zone " + std::to_string(hitZone));
        if (request) {
            request->SetSpeed(9.0f);
            request->AddBehaviour(0x40);
        }
        return point;
    }
    ailayers::Log& log;
    MoveTarget* request = nullptr;
    qlr::Vector3 point = qlr::Vector3(70.0f, 80.0f, 0.0f);
};

// The combat step: no target resets the solver; with a target the solver's
// point becomes the motion request's when nobody gave an order this
// update, and an order given stands whatever the solver did to it.
TEST_F(HandlerTest, TheCombatStepLeavesAGivenOrderAlone)
{
    ailayers::Log log;
    SingleObjectHandler* unit = Single(qlr::Vector3(0.0f, 0.0f, 0.0f));
    Object* target = AddUnit(qlr::Vector3(300.0f, 0.0f, 0.0f));
    Object* object = unit->GetObject();
    ASSERT_TRUE(object->AddChannel(ailayers::MakeMotionChannel(log, "motion")));
    ASSERT_TRUE(object->AddChannel(ailayers::MakeAimChannel(log, "aim")));
    auto* request = dynamic_cast<MoveTarget*>(object->GetChannel(Object::kMotionChannel)->GetInput());
    ASSERT_NE(request, nullptr);
    auto solver = std::make_unique<RecordingSolver>(log);
    solver->request = request;
    RecordingSolver* solverOf = solver.get();
    unit->SetCombatSolver(std::move(solver));

    unit->UpdateCombat();
    EXPECT_EQ(log, (ailayers::Log{"reset"}));
    log.clear();

    object->GetTargeting().SetAttacking(true);
    ailayers::AimOf(*object)->SetObjectHitZone(target, 1);
    unit->UpdateCombat();
    EXPECT_EQ(log, (ailayers::Log{"solve " + ailayers::Name(target) + " zone 1"}));
    EXPECT_EQ(request->GetPoint(), qlr::Vector3(70.0f, 80.0f, 0.0f));
    log.clear();

    // An order of this update: speed 2, facing +y, no behaviour bits.
    request->Reset();
    request->SetPoint(qlr::Vector3(5.0f, 5.0f, 0.0f));
    request->SetSpeed(2.0f);
    request->SetOrientation(qlr::Vector3(0.0f, 1.0f, 0.0f));
    request->MarkWritten(true);
    unit->UpdateCombat();
    EXPECT_EQ(request->GetPoint(), qlr::Vector3(5.0f, 5.0f, 0.0f));
    EXPECT_EQ(request->GetSpeed(), 2.0f);
    EXPECT_EQ(request->GetOrientation(), qlr::Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(request->GetBehaviour(), 0u);

    // A solver that answers no position (every component below 0.001)
    // leaves a fresh request as it is: the unit keeps to its own orders.
    request->Reset();
    request->SetPoint(qlr::Vector3(5.0f, 5.0f, 0.0f));
    request->MarkWritten(false);
    solverOf->point = qlr::Vector3(0.0005f, -0.0005f, 0.0f);
    unit->UpdateCombat();
    EXPECT_TRUE(request->IsFresh());
    EXPECT_EQ(request->GetPoint(), qlr::Vector3(5.0f, 5.0f, 0.0f));

    // A dead unit fights no more.
    log.clear();
    object->SetHealth(0.0f);
    unit->UpdateCombat();
    EXPECT_TRUE(log.empty());
}

TEST_F(HandlerTest, AnOrderToAHandlerWithoutObjectIsDropped)
{
    // Nothing to run and nothing to hold: the record's constructor, unread.
    auto handler = std::make_unique<SingleObjectHandler>();
    // The order it cannot carry out destroys its action.
    ailayers::Log log;
    handler->PlanAction(new StepAction(&log, 'X', 1), true, false);
    EXPECT_EQ(log, (ailayers::Log{"gone X"}));
    EXPECT_FALSE(handler->IsAlive());
    EXPECT_EQ(handler->CountObjects(), 0);
    EXPECT_FALSE(handler->HasActions());
    qlr::Vector3 at(5.0f, 5.0f, 5.0f);
    handler->GetPosition(at);
    EXPECT_EQ(at, qlr::Vector3(0.0f, 0.0f, 0.0f));
    handler->Update(0.05f);
    handler->UpdateCombat();
}

// The AI section written and read back: a unit's handler with a queued
// action, and a group whose children are two units' handlers and an empty
// group.
TEST(HandlerSave, TheHandlersComeBackWithTheirChildrenAndPlans)
{
    StepMaker maker;
    qlr::SerializeFactory::Register(StepAction::kTypeName, [](qlr::uint, const char*) -> void* { return nullptr; });
    tideai::AIStateReader::RegisterClasses();
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 20, 0));
    qlr::StaticBuffer* saved = qlr::g_pStatic;
    qlr::g_pStatic = pool.get();
    qlr::MemoryBuffer buffer;
    {
        ailayers::AIWorld ai;
        for (int i = 0; i < 3; ++i)
            ai.manager->AddObject(ai.AddUnit(qlr::Vector3(100.0f * static_cast<float>(i), 0.0f, 0.0f)));
        std::vector<Object*> objects = ai.manager->GetDynamicObjects();
        auto* lone = new SingleObjectHandler(objects[0]);
        lone->PlanAction(new StepAction(nullptr, 'L', 3), true, false);
        auto* group = new MultiObjectHandler();
        auto* inner = new MultiObjectHandler();
        ASSERT_TRUE((new SingleObjectHandler(objects[1]))->SetParent(group));
        ASSERT_TRUE(inner->SetParent(group));
        ASSERT_TRUE((new SingleObjectHandler(objects[2]))->SetParent(group));
        qlr::CMemoryOutputStream stream(&buffer);
        qlr::SerializeOutputAdapter out(qlr::MakeTypeCode('E', 'V', 'A', 'S'), 1, 0, &stream);
        ai.manager->WriteSection(out);
        ASSERT_TRUE(out.Close());
    }
    // A load that fails (cut short) leaves the manager no handler.
    for (const bool whole : {false, true}) {
        ailayers::AIWorld back;
        qlr::CBufferInputStream input(buffer.GetData(),
                                      static_cast<int>(whole ? buffer.GetSize() : buffer.GetSize() - 9));
        std::unique_ptr<qlr::StaticBuffer> readPool(qlr::CreateStaticBuffer(1 << 16, 0));
        tideai::AIStateReader reader(qlr::MakeTypeCode('E', 'V', 'A', 'S'), 1, 0, &input, readPool.get(),
                                     *back.manager, &maker);
        EXPECT_EQ(reader.Load(), whole);
        if (!whole) {
            EXPECT_TRUE(back.manager->GetHandlers().empty());
            continue;
        }
        const std::vector<tideai::AIHandlerFace*>& handlers = back.manager->GetHandlers();
        ASSERT_EQ(handlers.size(), 2u);
        auto* lone = dynamic_cast<SingleObjectHandler*>(handlers[0]);
        auto* group = dynamic_cast<MultiObjectHandler*>(handlers[1]);
        ASSERT_NE(lone, nullptr);
        ASSERT_NE(group, nullptr);
        ASSERT_NE(lone->GetObject(), nullptr);
        EXPECT_EQ(HandlerTree(lone->GetObject()->GetHandler()), HandlerTree(lone));
        ASSERT_NE(lone->GetPlan(), nullptr);
        ASSERT_EQ(lone->GetPlan()->GetActionCount(), 1u);
        auto* step = dynamic_cast<StepAction*>(lone->GetPlan()->GetAction(0));
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->name, 'L');
        EXPECT_EQ(step->steps, 3);
        EXPECT_TRUE(step->IsQueued());
        // The children in their order, each the group's and none the
        // manager's.
        ASSERT_NE(group->GetChildren(), nullptr);
        const std::vector<ObjectHandlerBase*>& children = *group->GetChildren();
        ASSERT_EQ(children.size(), 3u);
        EXPECT_TRUE(children[0]->IsSingle());
        EXPECT_FALSE(children[1]->IsSingle());
        EXPECT_TRUE(children[2]->IsSingle());
        for (const ObjectHandlerBase* child : children)
            EXPECT_EQ(HandlerTree(child->GetParent()), HandlerTree(group));
        EXPECT_EQ(group->CountObjects(), 2);
        std::vector<Object*> objects;
        group->BuildObjectList(objects);
        for (const Object* object : objects)
            EXPECT_TRUE(back.manager->IsListed(object));
    }
    qlr::g_pStatic = saved;
    qlr::SerializeFactory::Clear();
}

// ---- through the AI script module

class HandlerScriptTest : public ai_script_test::AIScriptFixture {
protected:
    static constexpr const char* kScript =
        "class ObjectHandlerBase;\n"
        "class Object\n{\n proto native ObjectHandlerBase GetHandler();\n proto native string GetName();\n}\n"
        "class ObjectHandlerBase\n{\n"
        " proto native int BuildObjectList(out Object list[]);\n"
        " proto native int GetFoes(out Object list[]);\n"
        " proto native int GetAllies(out Object list[]);\n"
        " proto native int GetAttackers(out Object list[]);\n"
        " proto native float GetCoherency();\n"
        " proto native int GetType();\n"
        " proto native ObjectHandlerBase GetTopParent();\n"
        " proto native void SetParent(ObjectHandlerBase parent);\n"
        " proto native void RegisterDestroyCallback(class instance, string method);\n"
        " proto native void RemoveAllCallbacks(class instance);\n"
        "}\n"
        "class SingleObjectHandler extends ObjectHandlerBase\n{\n}\n"
        "class MultiObjectHandler extends ObjectHandlerBase\n{\n}\n"
        "class Watcher\n{\n"
        " int heard;\n"
        " void OnGone(ObjectHandlerBase handler)\n {\n  heard = heard + 1;\n }\n"
        " void Other(ObjectHandlerBase handler)\n {\n  heard = heard + 100;\n }\n"
        "}\n"
        "Object four[4];\n"
        "int written;\n"
        "float coherency;\n"
        "ObjectHandlerBase top;\n"
        "Watcher first;\n"
        "Watcher second;\n"
        "SingleObjectHandler made;\n"
        "void Foes(ObjectHandlerBase h)\n{\n written = h.GetFoes(four);\n}\n"
        "void Objects(ObjectHandlerBase h)\n{\n written = h.BuildObjectList(four);\n}\n"
        "void Attackers(ObjectHandlerBase h)\n{\n written = h.GetAttackers(four);\n}\n"
        "void Allies(ObjectHandlerBase h)\n{\n written = h.GetAllies(four);\n}\n"
        "void Query(ObjectHandlerBase h)\n{\n coherency = h.GetCoherency();\n top = h.GetTopParent();\n}\n"
        "void Join(ObjectHandlerBase h, ObjectHandlerBase parent)\n{\n h.SetParent(parent);\n}\n"
        "void Make()\n{\n first = new Watcher;\n second = new Watcher;\n made = new SingleObjectHandler;\n}\n"
        "void Watch(ObjectHandlerBase h, Watcher w, string method)\n{\n h.RegisterDestroyCallback(w, method);\n}\n"
        "void Unwatch(ObjectHandlerBase h, Watcher w)\n{\n h.RemoveAllCallbacks(w);\n}\n"
        "void DropSecond()\n{\n delete second;\n}\n"
        "ObjectHandlerBase held;\n"
        "string unitName;\n"
        "void Enlist(Object o, ObjectHandlerBase parent)\n{\n held = o.GetHandler();\n unitName = o.GetName();\n"
        " if (held)\n  held.SetParent(parent);\n}\n";

    void SetUp() override
    {
        ScriptAPITest::SetUp();
        ASSERT_TRUE(LoadScripts(kScript)) << LogText();
        ai = std::make_unique<ailayers::AIWorld>();
    }
    static qlr::Instance* GlobalInstance(const char* name)
    {
        return static_cast<qlr::Instance*>(Global(name)->value.p);
    }
    static qlr::Instance* Script(ObjectHandlerBase* handler) { return static_cast<qlr::Instance*>(handler); }
    static int WatcherHeard(const char* name)
    {
        qlr::Instance* watcher = GlobalInstance(name);
        qlr::IVariable* heard = watcher ? watcher->GetIVariable("heard") : nullptr;
        return heard ? heard->i : -1;
    }
    // The array's elements as the script left them: the objects' types (0
    // for an empty slot).
    static std::vector<int> Four()
    {
        const auto* elements = static_cast<const qlr::IVariable*>(Global("four")->value.p);
        std::vector<int> types;
        for (unsigned i = 0; i < 4; ++i) {
            const auto* object = dynamic_cast<const Object*>(static_cast<const qlr::Instance*>(elements[i].p));
            types.push_back(object ? object->GetType() : 0);
        }
        return types;
    }
    SingleObjectHandler* Single(const qlr::Vector3& at) { return new SingleObjectHandler(ai->AddUnit(at)); }

};

TEST_F(HandlerScriptTest, HandlersAreInstancesOfTheirScriptClasses)
{
    SingleObjectHandler* unit = Single(qlr::Vector3(0.0f, 0.0f, 0.0f));
    auto* group = new MultiObjectHandler();
    ASSERT_NE(unit->GetClass(), nullptr);
    EXPECT_STREQ(unit->GetClass()->GetName(), "SingleObjectHandler");
    EXPECT_STREQ(group->GetClass()->GetName(), "MultiObjectHandler");
    EXPECT_TRUE(unit->InstanceOf(Module()->FindClass("ObjectHandlerBase")));

    // The script joins the unit to the group through the base's natives,
    // and reads the top parent back.
    ASSERT_NE(Module()->CallFunction("Join", Script(unit), Script(group)), nullptr);
    EXPECT_EQ(HandlerTree(unit->GetParent()), HandlerTree(group));
    ASSERT_NE(Module()->CallFunction("Query", Script(unit)), nullptr);
    EXPECT_EQ(HandlerTree(dynamic_cast<ObjectHandlerBase*>(GlobalInstance("top"))), HandlerTree(group));
    EXPECT_EQ(Global("coherency")->value.f, 0.0f);
    // A ring through the script is refused like any other.
    ASSERT_NE(Module()->CallFunction("Join", Script(group), Script(group)), nullptr);
    EXPECT_EQ(group->GetParent(), nullptr);

    // The scripts make no handler of their own.
    ASSERT_NE(Module()->CallFunction("Make"), nullptr);
    EXPECT_EQ(GlobalInstance("made"), nullptr);
}

TEST_F(HandlerScriptTest, AScriptReachesAUnitsHandlerThroughItsObjectAndEnlistsIt)
{
    SingleObjectHandler* unit = Single(qlr::Vector3(0.0f, 0.0f, 0.0f));
    Object* bare = ai->AddUnit(qlr::Vector3(50.0f, 0.0f, 0.0f));
    for (Object* object : {unit->GetObject(), bare})
        object->Init(Module()->FindClass("Object"));
    auto* group = new MultiObjectHandler();

    // The unit's object hands out its handler as the script instance it
    // is, and the script joins it to the group with it.
    ASSERT_NE(Module()->CallFunction("Enlist", static_cast<qlr::Instance*>(unit->GetObject()), Script(group)),
              nullptr);
    EXPECT_EQ(HandlerTree(dynamic_cast<ObjectHandlerBase*>(GlobalInstance("held"))), HandlerTree(unit));
    EXPECT_EQ(HandlerTree(unit->GetParent()), HandlerTree(group));
    EXPECT_STREQ(Global("unitName")->value.GetString(), "unit");

    // An object no handler orders answers none, and nothing joins.
    ASSERT_NE(Module()->CallFunction("Enlist", static_cast<qlr::Instance*>(bare), Script(group)), nullptr);
    EXPECT_EQ(GlobalInstance("held"), nullptr);
    std::vector<Object*> members;
    group->BuildObjectList(members);
    EXPECT_EQ(members.size(), 1u);
}

TEST_F(HandlerScriptTest, ArrayNativesWriteNoMoreThanTheDeclaredSize)
{
    // Six distinct foes, one of them twice (through two units), into an
    // array of four: four written, each foe at most once, the units in
    // the order of their serials.
    SingleObjectHandler* a = Single(qlr::Vector3(0.0f, 0.0f, 0.0f));
    SingleObjectHandler* b = Single(qlr::Vector3(10.0f, 0.0f, 0.0f));
    std::vector<Object*> foes;
    for (int i = 0; i < 6; ++i)
        foes.push_back(ai->AddUnit(qlr::Vector3(100.0f + 10.0f * static_cast<float>(i), 0.0f, 0.0f)));
    auto* group = new MultiObjectHandler();
    ASSERT_TRUE(a->SetParent(group));
    ASSERT_TRUE(b->SetParent(group));
    AIEventListener listener;
    for (int i = 0; i < 4; ++i)
        a->GetObject()->AddFoe(foes[static_cast<std::size_t>(i)], listener);
    for (int i = 3; i < 6; ++i)
        b->GetObject()->AddFoe(foes[static_cast<std::size_t>(i)], listener);

    const struct {
        const char* what;
        ObjectHandlerBase* handler;
        const char* native;
        int written;
        std::vector<int> types;
    } cases[] = {
        {"six foes of the group", group, "Foes", 4,
         {foes[0]->GetType(), foes[1]->GetType(), foes[2]->GetType(), foes[3]->GetType()}},
        {"three foes of one unit", b, "Foes", 3, {foes[3]->GetType(), foes[4]->GetType(), foes[5]->GetType(), 0}},
        {"the group's objects", group, "Objects", 2, {a->GetObject()->GetType(), b->GetObject()->GetType(), 0, 0}},
        {"no attackers", group, "Attackers", 0, {0, 0, 0, 0}},
        {"no allies", group, "Allies", 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Global("written")->value.i = -7;
        ASSERT_NE(Module()->CallFunction(c.native, Script(c.handler)), nullptr) << c.what;
        EXPECT_EQ(Global("written")->value.i, c.written) << c.what;
        EXPECT_EQ(Four(), c.types) << c.what;
    }
}

TEST_F(HandlerScriptTest, DestroyCallbacksRunOnceForLiveInstances)
{
    ASSERT_NE(Module()->CallFunction("Make"), nullptr);
    qlr::Instance* first = GlobalInstance("first");
    qlr::Instance* second = GlobalInstance("second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    {
        SingleObjectHandler* unit = Single(qlr::Vector3(0.0f, 0.0f, 0.0f));
        ASSERT_NE(Module()->CallFunction("Watch", Script(unit), first, "OnGone"), nullptr);
        // A second registration keeps the first method; an unknown method
        // registers nothing.
        ASSERT_NE(Module()->CallFunction("Watch", Script(unit), first, "Other"), nullptr);
        ASSERT_NE(Module()->CallFunction("Watch", Script(unit), second, "Missing"), nullptr);
        EXPECT_EQ(unit->CountDestroyCallbacks(), 1u);
        ai->manager->RemoveHandler(unit);
        delete unit;
    }
    EXPECT_EQ(WatcherHeard("first"), 1);

    {
        // A removed entry is not called; an instance the scripts deleted
        // meanwhile is passed over.
        SingleObjectHandler* unit = Single(qlr::Vector3(0.0f, 0.0f, 0.0f));
        ASSERT_NE(Module()->CallFunction("Watch", Script(unit), first, "OnGone"), nullptr);
        ASSERT_NE(Module()->CallFunction("Watch", Script(unit), second, "OnGone"), nullptr);
        EXPECT_EQ(unit->CountDestroyCallbacks(), 2u);
        ASSERT_NE(Module()->CallFunction("Unwatch", Script(unit), first), nullptr);
        ASSERT_NE(Module()->CallFunction("DropSecond"), nullptr);
        ai->manager->RemoveHandler(unit);
        delete unit;
    }
    EXPECT_EQ(WatcherHeard("first"), 1);

    // Children of a group hear before the group is gone: a group's own
    // callbacks run first, then each child's.
    auto* group = new MultiObjectHandler();
    SingleObjectHandler* child = Single(qlr::Vector3(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(child->SetParent(group));
    ASSERT_NE(Module()->CallFunction("Watch", Script(group), first, "OnGone"), nullptr);
    ASSERT_NE(Module()->CallFunction("Watch", Script(child), first, "Other"), nullptr);
    ai->manager->RemoveHandler(group);
    delete group;
    EXPECT_EQ(WatcherHeard("first"), 102);
}

} // namespace
