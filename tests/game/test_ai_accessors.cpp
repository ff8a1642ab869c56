// What the AI scripts read and drive of the AI objects, their handlers and
// their weapon records: the natives called from a compiled script, and the
// handler operations the natives stand on.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "AILib/AIBehaviorFace.h"
#include "AILib/AIManager.h"
#include "AILib/AIWeapon.h"
#include "AILib/Object.h"
#include "ZeveDed/AI/AIObjectAccess.h"
#include "ZeveDed/AI/AIObjectNatives.h"
#include "ZeveDed/Bridge/AINatives.h"
#include "ZeveDed/Bridge/AIScriptAction.h"
#include "ZeveDed/Bridge/PlainObjectClass.h"
#include "ZeveDed/Entities/Actions/TurnAction.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/StandIns/AIObjectClass.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "bridge_fixture.h"
#include "script/qlr_scriptmodule.h"
#include "support/identity.h"

using namespace bridge_test;

namespace {

const char* const kAccessorScript = R"(
#include "scripts/ainatives.h"
Object agent;
int type;
int alive;
int busy;
vector position;
float coherency;
_entity entity;
void ReadObject()
{
    type = agent.GetType();
    alive = agent.IsAlive();
    busy = agent.HasActions();
    position = agent.GetPosition();
    coherency = agent.GetCoherency();
    entity = agent.GetEntity();
}
UnitAction planned;
void PlanAppended()
{
    agent.PlanAction(planned, 1, 0);
}
void PlanInFront()
{
    agent.PlanAction(planned, 0, 0);
}
void PlanReplacing()
{
    agent.PlanAction(planned, 1, 1);
}
void PlanTheAgentItself()
{
    agent.PlanAction(agent, 1, 0);
}
void DriveObject()
{
    agent.SetStance(3);
    agent.SetCombatBehavior(7);
    agent.ClearAllActions();
}

AIWeapon weapon;
int magazine;
int backup;
int magazineCapacity;
int backupCapacity;
int ammoType;
float cadence;
int weaponType;
float spread;
float minRange;
float optimalRange;
float maxRange;
Object parent;
void ReadWeapon()
{
    magazine = weapon.GetRemainingMagazineAmmo();
    backup = weapon.GetRemainingBackupAmmo();
    magazineCapacity = weapon.GetMagazineCapacity();
    backupCapacity = weapon.GetBackupAmmoCapacity();
    ammoType = weapon.GetAmmoType();
    cadence = weapon.GetCadence();
    weaponType = weapon.GetType();
    spread = weapon.GetSpread();
    minRange = weapon.GetMinShootRange();
    optimalRange = weapon.GetOptimalShootRange();
    maxRange = weapon.GetMaxShootRange();
    parent = weapon.GetParent();
}
void AutoFireOff()
{
    weapon.EnableAutoFire(0);
}
void AutoFireOn()
{
    weapon.EnableAutoFire(1);
}
void Fire()
{
    weapon.EnableFire();
}
float ownCadence;
int ownParentMissing;
void MakeOwnWeapon()
{
    AIWeapon own = new AIWeapon;
    ownCadence = own.GetCadence();
    if (!own.GetParent())
        ownParentMissing = 1;
    delete own;
}
)";

// The bridge's context with the AI scripts' natives linked beside the
// game's.
class AIAccessorTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        fsfix::Write(folder.File("data/scripts/ainatives.h"), ReadDataRoot("scripts/ainatives.h"));
        ASSERT_TRUE(LoadAndBind(kAccessorScript)) << LogText();
        ainatives::Link(context);
        qlr::ScriptContext::m_pCurrent = context;
    }
    void SetGlobal(const char* name, qlr::Instance* object) { Global(name)->value.p = object; }
    qlr::Vector3 VectorOf(const char* name) { return *static_cast<const qlr::Vector3*>(Global(name)->value.p); }
};

} // namespace

TEST_F(AIAccessorTest, TheObjectsNativesReadItsTypeLifePlanAndPosition)
{
    auto unit = std::make_unique<game::Unit>(nullptr, nullptr);
    unit->ISetOrigin(qlr::Vector3(10.0f, 20.0f, 30.0f));
    game::EntityAI* ai = unit->CreateAI(static_cast<game::GameEntity*>(nullptr));
    ASSERT_NE(ai, nullptr);
    ai->m_typeCode = 3;
    // As the entity hands it to the scripts.
    ASSERT_NE(game::AIObjectClass::Hand(ai), nullptr);
    SetGlobal("agent", ai);
    const struct {
        const char* name;
        float health;
        bool planned;
        int alive;
        int busy;
    } cases[] = {
        {"healthy, idle", 0.5f, false, 1, 0},
        {"health exactly 0 is dead", 0.0f, false, 0, 0},
        {"below 0", -0.25f, true, 0, 1},
        {"a sliver of health, a move planned", 0.001f, true, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ai->ClearAllActions();
        ai->SetHealth(c.health);
        if (c.planned)
            ai->PlanAction(std::make_unique<game::TurnAction>(qlr::Vector3(1.0f, 0.0f, 0.0f)), 1);
        ASSERT_TRUE(Run("ReadObject")) << LogText();
        EXPECT_EQ(IntOf("type"), 3);
        EXPECT_EQ(IntOf("alive"), c.alive);
        EXPECT_EQ(IntOf("busy"), c.busy);
        EXPECT_EQ(VectorOf("position"), qlr::Vector3(10.0f, 20.0f, 30.0f));
        EXPECT_FLOAT_EQ(FloatOf("coherency"), 0.0f) << "one object: it is its own centre";
        auto* entity = static_cast<qlr::Instance*>(Global("entity")->value.p);
        EXPECT_EQ(identity::SerialOf(dynamic_cast<qlr::Entity*>(entity)), unit->GetSerial());
    }

    ai->PlanAction(std::make_unique<game::TurnAction>(qlr::Vector3(1.0f, 0.0f, 0.0f)), 1);
    ASSERT_TRUE(Run("DriveObject")) << LogText();
    EXPECT_EQ(ai->m_stance, 3);
    EXPECT_EQ(ai->m_combatBehaviour, 7u);
    EXPECT_FALSE(ai->HasActions());
    SetGlobal("agent", nullptr);
}

TEST_F(AIAccessorTest, TheObjectsNativesCalledOnALibraryObjectAnswerNothing)
{
    // The AI library's objects share the scripts' "Object" class (a sphere
    // query hands them out) but are not the game's AI objects: the game's
    // natives leave them alone and answer the empty values.
    ::Object object(3, nullptr);
    object.Init(context->FindClass("Object"));
    ASSERT_NE(object.GetClass(), nullptr);
    SetGlobal("agent", &object);
    ASSERT_TRUE(Run("ReadObject")) << LogText();
    EXPECT_EQ(IntOf("type"), 0);
    EXPECT_EQ(IntOf("alive"), 0);
    EXPECT_EQ(IntOf("busy"), 0);
    SetGlobal("agent", nullptr);
}

TEST_F(AIAccessorTest, TheObjectsNativesCalledOnAUnitsLibraryObjectActOnTheUnitsGameObject)
{
    // A behaviour's hooks hand the scripts the unit's AI library object:
    // the natives reach the unit's game AI object through it.
    auto unit = std::make_unique<game::Unit>(nullptr, nullptr);
    unit->ISetOrigin(qlr::Vector3(10.0f, 20.0f, 30.0f));
    game::EntityAI* ai = unit->CreateAI(static_cast<game::GameEntity*>(nullptr));
    ASSERT_NE(ai, nullptr);
    ai->m_typeCode = 3;
    ::Object* object = ai->GetAgentObject();
    ASSERT_NE(object, nullptr);
    if (!object->GetClass())
        object->Init(context->FindClass("Object"));
    EXPECT_EQ(game::AIObjectNatives::Self(object), ai);
    SetGlobal("agent", object);
    ASSERT_TRUE(Run("ReadObject")) << LogText();
    EXPECT_EQ(IntOf("type"), 3);
    EXPECT_EQ(IntOf("alive"), 1);
    EXPECT_EQ(VectorOf("position"), qlr::Vector3(10.0f, 20.0f, 30.0f));
    SetGlobal("agent", nullptr);
    // A library object that names the unit without being its AI's own is
    // not taken for it.
    ::Object stranger(qlr::Vector3(0.0f, 0.0f, 0.0f));
    stranger.SetEntityInstance(unit.get());
    EXPECT_EQ(game::AIObjectNatives::Self(&stranger), nullptr);
    stranger.SetEntityInstance(nullptr);
}

// Records what the AI tells a behaviour, naming the objects by whether
// they are the watched one.
class RecordingBehaviour : public tideai::AIBehaviorFace {
public:
    RecordingBehaviour(const char* name, std::vector<std::string>& log, const ::Object*& watched)
        : m_name(name), m_log(log), m_watched(watched)
    {
    }
    const char* GetName() const override { return m_name.c_str(); }
    void Update() override {}
    void OnEnabledForAgent(::Object* o) override { Note("enabled", o); }
    void OnDisabledForAgent(::Object* o) override { Note("disabled", o); }
    void OnIdle(::Object* o) override { Note("idle", o); }
    void OnAction(::Object* o) override { Note("action", o); }

private:
    void Note(const char* what, const ::Object* o)
    {
        m_log.push_back(m_name + " " + what + (o == m_watched ? "" : " (another object)"));
    }
    std::string m_name;
    std::vector<std::string>& m_log;
    const ::Object*& m_watched;
};

TEST_F(AIAccessorTest, AUnitsBehaviourByNameIsTheOneItsAIObjectTakesUp)
{
    std::vector<std::string> log;
    const ::Object* watched = nullptr;
    ASSERT_TRUE(tideai::AIManager::RegisterBehavior(new RecordingBehaviour("Walker", log, watched)));
    ASSERT_TRUE(tideai::AIManager::RegisterBehavior(new RecordingBehaviour("Runner", log, watched)));
    auto unit = std::make_unique<game::Unit>(nullptr, nullptr);
    game::EntityAI* ai = unit->CreateAI(static_cast<game::GameEntity*>(nullptr));
    ASSERT_NE(ai, nullptr);
    ::Object* object = ai->GetAgentObject();
    watched = object;

    struct Step {
        const char* name; // null: ClearBehavior
        const char* held; // the object's behaviour after it
        std::vector<std::string> heard;
    };
    // A new AI object is idle: a behaviour it takes up hears so at once.
    const Step steps[] = {
        {"Walker", "Walker", {"Walker enabled", "Walker idle"}},
        // The same one again changes nothing.
        {"Walker", "Walker", {}},
        {"Runner", "Runner", {"Walker disabled", "Runner enabled", "Runner idle"}},
        // A name the AI holds no behaviour of sets none; the name stays the
        // unit's.
        {"Healer", nullptr, {"Runner disabled"}},
        {"Walker", "Walker", {"Walker enabled", "Walker idle"}},
        {nullptr, nullptr, {"Walker disabled"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name ? step.name : "clear");
        log.clear();
        if (step.name)
            unit->EnableBehavior(step.name);
        else
            unit->ClearBehavior();
        EXPECT_EQ(log, step.heard);
        const tideai::AIBehaviorFace* held = object->GetBehavior();
        EXPECT_EQ(held ? std::string(held->GetName()) : std::string(), step.held ? step.held : "");
        if (step.name && std::string(step.name) == "Healer")
            EXPECT_TRUE(unit->IsHealer());
    }
    unit.reset();
    tideai::AIManager::ClearBehaviors();
}

TEST_F(AIAccessorTest, TheScriptsHandTheirActionsToTheObjectsPlan)
{
    auto unit = std::make_unique<game::Unit>(nullptr, nullptr);
    game::EntityAI* ai = game::AIObjectClass::Hand(unit->CreateAI(static_cast<game::GameEntity*>(nullptr)));
    ASSERT_NE(ai, nullptr);
    SetGlobal("agent", ai);
    const auto plan = [&](float x, const char* function) {
        AIScriptAction* made = PlainObjectClass<AIScriptAction>::Make();
        ASSERT_NE(made, nullptr);
        made->m_action = std::make_shared<game::TurnAction>(qlr::Vector3(x, 0.0f, 0.0f));
        SetGlobal("planned", made);
        ASSERT_TRUE(Run(function)) << LogText();
        SetGlobal("planned", nullptr);
        made->Delete();
    };
    const auto targets = [&] {
        std::vector<float> xs;
        for (UnitAction* action : ai->GetActions())
            xs.push_back(static_cast<game::TurnAction&>(*action).GetDirection().x);
        return xs;
    };
    plan(1.0f, "PlanAppended");
    plan(2.0f, "PlanAppended");
    plan(3.0f, "PlanInFront");
    EXPECT_EQ(targets(), (std::vector<float>{3.0f, 1.0f, 2.0f}));
    EXPECT_NE(game::AgentAction::Of(ai->GetFrontAction())->GetAgent(), nullptr) << "the plan's agent drives it";
    // The plan keeps its actions after the scripts' objects are gone.
    plan(4.0f, "PlanReplacing");
    EXPECT_EQ(targets(), std::vector<float>{4.0f});
    // What is no action is passed over.
    ASSERT_TRUE(Run("PlanTheAgentItself")) << LogText();
    EXPECT_EQ(targets(), std::vector<float>{4.0f});
    SetGlobal("agent", nullptr);
}

TEST_F(AIAccessorTest, AnObjectWithoutAnEntityStandsAtTheOrigin)
{
    game::EntityAI ai(nullptr, nullptr);
    ASSERT_NE(game::AIObjectClass::Hand(&ai), nullptr);
    SetGlobal("agent", &ai);
    ASSERT_TRUE(Run("ReadObject")) << LogText();
    EXPECT_EQ(VectorOf("position"), qlr::Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Global("entity")->value.p, nullptr);
    EXPECT_EQ(IntOf("type"), 0);
    SetGlobal("agent", nullptr);
}

TEST_F(AIAccessorTest, TheWeaponsNativesReadItsCountsRangesAndOwnerAndSwitchItsFire)
{
    auto unit = std::make_unique<game::Unit>(nullptr, nullptr);
    game::EntityAI* ai = unit->CreateAI(static_cast<game::GameEntity*>(nullptr));
    ASSERT_NE(ai, nullptr);
    auto weapon = std::make_unique<AIWeapon>(ai, 125.0f, 903, context);
    ASSERT_NE(weapon->GetClass(), nullptr) << "the record is the scripts' AIWeapon";
    EXPECT_EQ(ai->GetWeapons().size(), 1u);
    EXPECT_EQ(ai->GetWeaponReferences(), 1u);
    weapon->SetAmmo(2, 30, 60);
    weapon->Refill();
    weapon->OnShot(400.0f);
    weapon->SetRanges(32.0f, 1500.0f, 2000.0f);
    weapon->SetSpread(12.5f);
    SetGlobal("weapon", weapon.get());
    ASSERT_TRUE(Run("ReadWeapon")) << LogText();
    EXPECT_EQ(IntOf("magazine"), 29);
    EXPECT_EQ(IntOf("backup"), 60);
    EXPECT_EQ(IntOf("magazineCapacity"), 30);
    EXPECT_EQ(IntOf("backupCapacity"), 60);
    EXPECT_EQ(IntOf("ammoType"), 2);
    EXPECT_FLOAT_EQ(FloatOf("cadence"), 125.0f);
    EXPECT_EQ(IntOf("weaponType"), 903);
    EXPECT_FLOAT_EQ(FloatOf("spread"), 12.5f);
    EXPECT_FLOAT_EQ(FloatOf("minRange"), 32.0f);
    EXPECT_FLOAT_EQ(FloatOf("optimalRange"), 1500.0f);
    EXPECT_FLOAT_EQ(FloatOf("maxRange"), 2000.0f);
    auto* parent = static_cast<game::EntityAI*>(Global("parent")->value.p);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->GetSerial(), ai->GetSerial());

    // Switched off, the trigger is released with the automatic fire; fire
    // lasts until the next counted shot; switched on, both again.
    ASSERT_TRUE(Run("AutoFireOff"));
    EXPECT_FALSE(weapon->IsFireEnabled());
    EXPECT_FALSE(weapon->IsAutoFireEnabled());
    ASSERT_TRUE(Run("Fire"));
    EXPECT_TRUE(weapon->IsFireEnabled());
    weapon->OnShot(500.0f);
    EXPECT_FALSE(weapon->IsFireEnabled());
    ASSERT_TRUE(Run("AutoFireOn"));
    weapon->OnShot(600.0f);
    EXPECT_TRUE(weapon->IsFireEnabled());
    EXPECT_TRUE(weapon->IsAutoFireEnabled());
    SetGlobal("weapon", nullptr);
    SetGlobal("parent", nullptr);

    // The AI object goes first: the record forgets it and goes later alone.
    unit.reset();
    EXPECT_EQ(weapon->GetParent(), nullptr);
    weapon.reset();
}

TEST_F(AIAccessorTest, AWeaponTheScriptsMakeServesNoWeapon)
{
    ASSERT_TRUE(Run("MakeOwnWeapon")) << LogText();
    EXPECT_FLOAT_EQ(FloatOf("ownCadence"), 0.0f);
    EXPECT_EQ(IntOf("ownParentMissing"), 1);
}

TEST_F(AIAccessorTest, PlanActionReplacesAppendsOrPutsInFrontInterruptingTheRunningAction)
{
    auto unit = std::make_unique<game::Unit>(nullptr, nullptr);
    game::EntityAI* ai = unit->CreateAI(static_cast<game::GameEntity*>(nullptr));
    ASSERT_NE(ai, nullptr);
    const auto move = [](float x) { return std::make_unique<game::TurnAction>(qlr::Vector3(0.0f, x, 0.0f)); };
    const auto targets = [&] {
        std::vector<float> xs;
        for (UnitAction* action : ai->GetActions())
            xs.push_back(static_cast<game::TurnAction&>(*action).GetDirection().y);
        return xs;
    };
    game::AIObjectAccess::PlanAction(*ai, move(1.0f), true, false);
    game::AIObjectAccess::PlanAction(*ai, move(2.0f), true, false);
    EXPECT_EQ(targets(), (std::vector<float>{1.0f, 2.0f})) << "appended";
    ai->RunPlan();
    UnitAction* running = ai->GetFrontAction();
    ASSERT_TRUE(running->IsRunning());

    game::AIObjectAccess::PlanAction(*ai, move(3.0f), false, false);
    EXPECT_EQ(targets(), (std::vector<float>{3.0f, 1.0f, 2.0f})) << "in front";
    EXPECT_FALSE(running->IsRunning()) << "the running action is interrupted";
    ai->RunPlan();
    EXPECT_TRUE(ai->GetFrontAction()->IsRunning());

    game::AIObjectAccess::PlanAction(*ai, move(4.0f), true, true);
    EXPECT_EQ(targets(), std::vector<float>{4.0f}) << "replace clears first";
    game::AIObjectAccess::PlanAction(*ai, move(5.0f), false, true);
    EXPECT_EQ(targets(), std::vector<float>{5.0f}) << "replace wins over the front";
    game::AIObjectAccess::PlanAction(*ai, nullptr, true, true);
    EXPECT_EQ(targets(), std::vector<float>{5.0f}) << "no action changes nothing";
}

TEST_F(AIAccessorTest, CoherencyAndTypeOverAnObjectList)
{
    std::vector<std::unique_ptr<game::Unit>> units;
    std::vector<const game::EntityAI*> objects;
    const struct {
        qlr::Vector3 at;
        int type;
    } placed[] = {{{0.0f, 0.0f, 0.0f}, 3}, {{30.0f, 40.0f, 0.0f}, 3}, {{0.0f, 0.0f, -20.0f}, 3}};
    for (const auto& p : placed) {
        units.push_back(std::make_unique<game::Unit>(nullptr, nullptr));
        units.back()->ISetOrigin(p.at);
        game::EntityAI* ai = units.back()->CreateAI(static_cast<game::GameEntity*>(nullptr));
        ASSERT_NE(ai, nullptr);
        ai->m_typeCode = p.type;
        objects.push_back(ai);
    }
    const qlr::Vector3 centre(0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(game::AIObjectAccess::GetCoherency(objects, centre), 50.0f) << "the farthest, in three dimensions";
    EXPECT_FLOAT_EQ(game::AIObjectAccess::GetCoherency({}, centre), FLT_MAX);
    EXPECT_FLOAT_EQ(game::AIObjectAccess::GetCoherency({objects[1]}, centre), 0.0f);
    EXPECT_EQ(game::AIObjectAccess::GetCommonType(objects), 3);
    EXPECT_EQ(game::AIObjectAccess::GetCommonType({}), 0);
    const_cast<game::EntityAI*>(objects[2])->m_typeCode = 4;
    EXPECT_EQ(game::AIObjectAccess::GetCommonType(objects), 0) << "types differ";
    EXPECT_EQ(game::AIObjectAccess::BuildObjectList(*objects[0]).size(), 1u);
}
