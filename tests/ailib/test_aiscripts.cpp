// The AI script module's set-up over a script context of its own: the
// native-backed classes and the global declared before the script, the
// module under the game's, the binding of the natives with their counts,
// the behaviour registry, what a second set-up and a failed compile leave;
// and the AI library's global functions of the scripts: the sphere queries
// (through a script, which gives the declared array size) and the waypoint
// searches over an AI manager's object index.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "AILib/AIGameNatives.h"
#include "AILib/AIManager.h"
#include "AILib/AIScriptClass.h"
#include "AILib/AIScriptGlobals.h"
#include "AILib/AIScriptMethod.h"
#include "AILib/AIScriptSetUp.h"
#include "AILib/Behavior.h"
#include "AILib/Player.h"
#include "AILib/RegisteredBehavior.h"
#include "AILib/WPInst.h"
#include "scriptapi/scriptapi_fixture.h"
#include "support/ai_layers.h"
#include "support/log_capture.h"

namespace {

// The natives a game would bind: "DrawPoint", counting its links.
struct CountingGameNatives : tideai::AIGameNatives {
    static int DrawPoint(const qlr::Vector3&, int, float) { return -1; }
    void Link(qlr::ScriptModule* module) override
    {
        ++links;
        module->LinkFunction("DrawPoint", &DrawPoint);
    }
    int links = 0;
};

class AIScriptModuleTest : public qlr_test::ScriptAPITest {
protected:
    void TearDown() override
    {
        tideai::ReleaseAIScripts();
        ScriptAPITest::TearDown();
    }
    bool SetUpScripts(const std::string& text, tideai::AIGameNatives* game = nullptr)
    {
        fsfix::Write(folder.File("data/scripts/AI.c"), text);
        return tideai::InitAIScripts(context, context, game);
    }
    static qlr::ScriptModule* Module() { return tideai::GetAIScriptModule(); }
    std::string LogText() const
    {
        std::string text;
        for (const std::string& line : log.lines)
            text += line + "\n";
        return text;
    }
    LogCapture log;
    static unsigned SerialOf(const char* className)
    {
        const qlr::Class* cls = Module() ? Module()->FindClass(className) : nullptr;
        return cls ? cls->GetSerial() : 0u;
    }
    static Behavior* FindBehavior(const char* name)
    {
        auto* entry = dynamic_cast<RegisteredBehavior*>(tideai::AIManager::FindBehavior(name));
        return entry ? entry->GetBehavior() : nullptr;
    }
    static int ModuleInt(const char* name)
    {
        const qlr::Variable* v = Module() ? Module()->GetVariable(name) : nullptr;
        EXPECT_NE(v, nullptr) << name;
        return v ? v->value.i : -1;
    }
};

TEST_F(AIScriptModuleTest, DeclaresTheNativeClassesInOrderAndTheVisualGlobalUnderTheGamesModule)
{
    ASSERT_TRUE(SetUpScripts("class TacticBase\n{\n}\nclass Tactic\n{\n}\nclass Hold extends Tactic\n{\n}\n"))
        << LogText();
    qlr::ScriptModule* module = Module();
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(tideai::IsAIScriptModuleCompiled());
    ASSERT_NE(module->GetParentModule(), nullptr);
    EXPECT_STREQ(module->GetParentModule()->GetName().cstr(), context->GetName().cstr());
    EXPECT_STREQ(module->GetName().cstr(), "scripts/AI.c");

    const qlr::Variable* visual = module->GetVariable("AI_VISUAL_GLOBAL");
    ASSERT_NE(visual, nullptr);
    EXPECT_EQ(visual->kind, qlr::VT_INT);
    EXPECT_EQ(visual->value.i, 261);

    std::vector<std::pair<std::string, std::string>> classes;
    for (qlr::VarType* type : module->GetVarTypes())
        if (type && type->GetVType() == qlr::VT_CLASS) {
            const qlr::Class* super = static_cast<qlr::Class*>(type)->GetSuper();
            classes.emplace_back(type->GetName(), super && super->GetName() ? super->GetName() : "");
        }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"CombatSolverBase", "class"},
        {"CombatSolver", "CombatSolverBase"},
        {"CombatSequence", "class"},
        {"TacticBase", "class"},
        {"Tactic", "TacticBase"},
        {"TacticsManagerBase", "class"},
        {"TacticsManager", "TacticsManagerBase"},
        {"ExpertBase", "class"},
        {"Expert", "ExpertBase"},
        {"TargetSelectorBase", "class"},
        {"TargetSelector", "TargetSelectorBase"},
        {"Behavior", "class"},
        {"FightGroupBase", "class"},
        {"FightGroup", "FightGroupBase"},
        {"ObjectHandlerBase", "class"},
        {"Hold", "Tactic"},
    };
    EXPECT_EQ(classes, expected);
    // A script class derived from a native one keeps its kind.
    EXPECT_NE(dynamic_cast<AIScriptClass*>(module->FindClass("Hold")), nullptr);
}

TEST_F(AIScriptModuleTest, EveryClassInheritingBehaviorGetsOneRegisteredInstanceButBehaviorItself)
{
    ASSERT_TRUE(SetUpScripts("class Object\n{\n}\n"
                             "int enabled;\n"
                             "class Behavior\n{\n}\nclass Patrol extends Behavior\n{\n int updates;\n"
                             " void Update()\n {\n  updates = updates + 1;\n }\n"
                             " void OnEnabledForAgent(Object agent)\n {\n  enabled = enabled + 1;\n }\n}\n"
                             "class NightPatrol extends Patrol\n{\n}\n"
                             "class Plain\n{\n}\n"))
        << LogText();
    EXPECT_NE(FindBehavior("Patrol"), nullptr);
    EXPECT_NE(FindBehavior("NightPatrol"), nullptr) << "a grandchild of Behavior";
    EXPECT_EQ(tideai::AIManager::FindBehavior("Behavior"), nullptr);
    EXPECT_EQ(tideai::AIManager::FindBehavior("Plain"), nullptr);

    // The script's Update runs only while an agent uses the behaviour; the
    // hooks reach the subclass through the kept indices.
    Behavior* night = FindBehavior("NightPatrol");
    ASSERT_NE(night, nullptr);
    night->Update();
    ASSERT_NE(night->GetIVariable("updates"), nullptr);
    EXPECT_EQ(night->GetIVariable("updates")->i, 0);
    night->OnEnabledForAgent(nullptr);
    EXPECT_EQ(night->GetAgentCount(), 1);
    EXPECT_EQ(ModuleInt("enabled"), 1);
    night->Update();
    EXPECT_EQ(night->GetIVariable("updates")->i, 1);
    night->OnDisabledForAgent(nullptr);
    night->Update();
    EXPECT_EQ(night->GetIVariable("updates")->i, 1);
}

TEST_F(AIScriptModuleTest, ASecondSetUpReleasesTheFirstModuleAndForgetsKeptMethodIndices)
{
    ASSERT_TRUE(SetUpScripts(
        "class Behavior\n{\n}\nclass Patrol extends Behavior\n{\n void Pad()\n {\n }\n void Update()\n {\n }\n}\n"))
        << LogText();
    const unsigned firstModule = SerialOf("CombatSolverBase");
    const qlr::Class* patrol = Module()->FindClass("Patrol");
    ASSERT_NE(patrol, nullptr);
    AIScriptMethod update("Update");
    const int firstIndex = update.GetIndex(patrol);
    EXPECT_EQ(firstIndex, patrol->GetMethodIndex("Update"));

    ASSERT_TRUE(SetUpScripts(
        "class Behavior\n{\n}\nclass Patrol extends Behavior\n{\n void Update()\n {\n }\n void Pad()\n {\n }\n}\n"))
        << LogText();
    EXPECT_FALSE(AIScriptClass::IsLive(firstModule)) << "the first module went with its classes";
    const qlr::Class* again = Module()->FindClass("Patrol");
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->GetMethodIndex("Update"), firstIndex) << "the scripts order their methods otherwise";
    EXPECT_EQ(update.GetIndex(again), again->GetMethodIndex("Update"));
    // The registry holds the new module's behaviour.
    ASSERT_NE(FindBehavior("Patrol"), nullptr);
    EXPECT_EQ(FindBehavior("Patrol")->GetClass()->GetSerial(), SerialOf("Patrol"));
}

TEST_F(AIScriptModuleTest, AKeptIndexIsNotTrustedOnAClassOutsideTheLineItWasFoundOn)
{
    // The two behaviours keep "Update" at different indices: the hook's
    // index, found on the first that runs, does not name the other's.
    ASSERT_TRUE(SetUpScripts("class Object\n{\n}\nint first;\nint second;\n"
                             "class Behavior\n{\n}\n"
                             "class Watch extends Behavior\n{\n void Pad()\n {\n }\n"
                             " void Update()\n {\n  first = first + 1;\n }\n}\n"
                             "class Guard extends Behavior\n{\n void Update()\n {\n  second = second + 1;\n }\n"
                             " void Pad()\n {\n }\n}\n"))
        << LogText();
    Behavior* watch = FindBehavior("Watch");
    Behavior* guard = FindBehavior("Guard");
    ASSERT_TRUE(watch && guard);
    watch->OnEnabledForAgent(nullptr);
    guard->OnEnabledForAgent(nullptr);
    watch->Update();
    guard->Update();
    EXPECT_EQ(ModuleInt("first"), 1);
    EXPECT_EQ(ModuleInt("second"), 1);
}

TEST_F(AIScriptModuleTest, AModuleThatWentWithItsContextIsForgottenNotReleased)
{
    ASSERT_TRUE(SetUpScripts("class Behavior\n{\n}\nclass Patrol extends Behavior\n{\n}\n")) << LogText();
    ASSERT_NE(tideai::AIManager::FindBehavior("Patrol"), nullptr);
    // The context ends, and its modules with it.
    Recreate();
    EXPECT_EQ(Module(), nullptr);
    EXPECT_FALSE(tideai::IsAIScriptModuleCompiled());
    EXPECT_EQ(tideai::AIManager::FindBehavior("Patrol"), nullptr);
    // The next set-up has nothing to release.
    ASSERT_TRUE(SetUpScripts("class Behavior\n{\n}\nclass Patrol extends Behavior\n{\n}\n")) << LogText();
    EXPECT_NE(FindBehavior("Patrol"), nullptr);
}

TEST_F(AIScriptModuleTest, AFailedCompileBindsNothingAndIsNotReleasedByTheNextSetUp)
{
    CountingGameNatives game;
    ASSERT_TRUE(SetUpScripts("class Behavior\n{\n}\nclass Patrol extends Behavior\n{\n}\nproto native int "
                             "DrawPoint(vector p, int c, float s);\n",
                             &game))
        << LogText();
    EXPECT_EQ(game.links, 1);
    EXPECT_EQ(tideai::GetAIScriptNativeCounts().linkedFunctions, 1);

    EXPECT_FALSE(SetUpScripts("class Behavior\n{\n}\nclass Patrol extends Behavior\n{\n", &game));
    EXPECT_EQ(game.links, 1) << "nothing is bound";
    ASSERT_NE(Module(), nullptr) << "the module stays made";
    EXPECT_FALSE(tideai::IsAIScriptModuleCompiled());
    EXPECT_EQ(tideai::GetAIScriptNativeCounts().linkedFunctions, 0);
    EXPECT_EQ(tideai::AIManager::FindBehavior("Patrol"), nullptr) << "the compiled module's behaviours went with it";
    const unsigned failed = SerialOf("CombatSolverBase");
    ASSERT_NE(failed, 0u);

    ASSERT_TRUE(SetUpScripts("class Behavior\n{\n}\nclass Patrol extends Behavior\n{\n}\n", &game)) << LogText();
    EXPECT_TRUE(AIScriptClass::IsLive(failed)) << "the uncompiled module is left to its context";
    EXPECT_NE(SerialOf("CombatSolverBase"), failed);
    EXPECT_NE(FindBehavior("Patrol"), nullptr);
}

TEST_F(AIScriptModuleTest, BindsItsNativesCountsTheUnlinkedAndSidesTakeTheirClass)
{
    CountingGameNatives game;
    ASSERT_TRUE(
        SetUpScripts("class Player\n{\n proto native int IsEnemyOf(Player other);\n"
                     " proto native string GetName();\n}\n"
                     "class WPInst\n{\n proto native vector GetPosition();\n proto native void Lock();\n}\n"
                     "proto native int DrawPoint(vector p, int c, float s);\n"
                     "proto native vector FindClosestWayPoint(vector centre, float radius, WPInst excluded);\n"
                     "int Enemies(Player a, Player b)\n{\n return a.IsEnemyOf(b);\n}\n"
                     "string named;\n"
                     "void Name(Player p)\n{\n named = p.GetName();\n}\n",
                     &game))
        << LogText();
    const tideai::AIScriptNativeCounts& counts = tideai::GetAIScriptNativeCounts();
    EXPECT_EQ(counts.linkedMethods, 4);
    EXPECT_EQ(counts.linkedFunctions, 2) << "the game's and the library's";
    EXPECT_EQ(counts.unlinked.size(), std::size_t(161 + 23 - 6));
    for (const char* name : {"Object.GetPosition", "Player.IsEnemyOf", "WPInst.Unlock", "GetHeight", "DrawPoint",
                             "FindClosestWayPoint", "CreateEmptySquad"}) {
        const bool unlinked =
            std::find(counts.unlinked.begin(), counts.unlinked.end(), name) != counts.unlinked.end();
        const bool linked = std::string(name) == "Player.IsEnemyOf" || std::string(name) == "DrawPoint" ||
                            std::string(name) == "FindClosestWayPoint";
        EXPECT_EQ(unlinked, !linked) << name;
    }

    // A side made while the module has the class is one of its objects.
    Player aa("aa", 0, nullptr), colliding("b<", 0, nullptr), twin("aa", 0, nullptr);
    ASSERT_NE(aa.GetClass(), nullptr);
    EXPECT_STREQ(aa.GetClass()->GetName(), "Player");
    const struct {
        const char* what;
        Player* other;
        int enemies;
    } cases[] = {
        {"names that hash alike", &colliding, 1},
        {"the same name", &twin, 0},
        {"itself", &aa, 0},
        {"none", nullptr, 0},
    };
    for (const auto& c : cases) {
        const qlr::Variable* result = Module()->CallFunction("Enemies", static_cast<qlr::Instance*>(&aa),
                                                             static_cast<qlr::Instance*>(c.other));
        ASSERT_NE(result, nullptr) << c.what;
        EXPECT_EQ(result->value.i, c.enemies) << c.what;
    }
    ASSERT_NE(Module()->CallFunction("Name", static_cast<qlr::Instance*>(&colliding)), nullptr);
    const qlr::Variable* named = Module()->GetVariable("named");
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(named->value.GetString(), "b<");
}

TEST_F(AIScriptModuleTest, ASideIsNotBoundToAClassWithScriptMembers)
{
    // A side built natively has no room behind it for the script's members.
    ASSERT_TRUE(SetUpScripts("class Player\n{\n int strength;\n}\n")) << LogText();
    Player side("red", 0, nullptr);
    EXPECT_EQ(side.GetClass(), nullptr);
}

// The sphere queries through the script, over an AI manager whose index
// has four 500-unit cells.
class AISphereQueryTest : public AIScriptModuleTest {
protected:
    static constexpr const char* kScript =
        "class Object\n{\n}\n"
        "class Player\n{\n}\n"
        "proto native int QueryUnitsBySphere(vector centre, float radius, out Object units[], out int count);\n"
        "proto native int QueryUnitsBySphereEx(vector centre, float radius, Player side, int includeEnemies, int "
        "includeOthers, int movingOnly, out Object units[], out int count);\n"
        "Object found[4];\n"
        "Object single;\n"
        "int count;\n"
        "int answer;\n"
        "void Query(vector centre, float radius)\n{\n answer = QueryUnitsBySphere(centre, radius, found, "
        "count);\n}\n"
        "void QueryEx(vector centre, float radius, Player side, int enemies, int others, int moving)\n{\n"
        " answer = QueryUnitsBySphereEx(centre, radius, side, enemies, others, moving, found, count);\n}\n";

    void SetUp() override
    {
        AIScriptModuleTest::SetUp();
        ASSERT_TRUE(SetUpScripts(kScript)) << LogText();
        moving.movementKind = 1;
    }
    void TearDown() override
    {
        ai.reset();
        AIScriptModuleTest::TearDown();
    }
    Object* Add(const qlr::Vector3& at, Player* side = nullptr, float health = 1.0f)
    {
        Object* object = ai->AddUnit(at);
        object->SetHealth(health);
        object->SetPlayer(side);
        object->SetNavigationProfile(&still);
        EXPECT_TRUE(ai->manager->AddObject(object));
        return object;
    }
    // The types of the objects the array holds, then the count and answer.
    struct Answer {
        std::vector<int> types;
        int count;
        int answer;
        bool operator==(const Answer&) const = default;
    };
    Answer Read()
    {
        Answer out{{}, ModuleInt("count"), ModuleInt("answer")};
        const qlr::Variable* found = Module()->GetVariable("found");
        EXPECT_TRUE(found && found->IsPtr());
        const auto* elements = found ? static_cast<const qlr::IVariable*>(found->value.p) : nullptr;
        for (unsigned i = 0; elements && i < 4; ++i) {
            const auto* object = dynamic_cast<const Object*>(static_cast<const qlr::Instance*>(elements[i].p));
            if (object)
                out.types.push_back(object->GetType());
        }
        return out;
    }
    Answer Query(const qlr::Vector3& centre, float radius)
    {
        Module()->GetVariable("answer")->value.i = 7;
        EXPECT_NE(Module()->CallFunction("Query", &centre, double(radius)), nullptr);
        return Read();
    }
    Answer QueryEx(const qlr::Vector3& centre, float radius, Player* player, int enemies, int others, int movingOnly)
    {
        Module()->GetVariable("answer")->value.i = 7;
        EXPECT_NE(Module()->CallFunction("QueryEx", &centre, double(radius), static_cast<qlr::Instance*>(player),
                                         enemies, others, movingOnly),
                  nullptr);
        return Read();
    }

    std::unique_ptr<ailayers::AIWorld> ai = std::make_unique<ailayers::AIWorld>();
    AITuningRecord still;
    AITuningRecord moving;
};

TEST_F(AISphereQueryTest, TakesTheLivingWithinTheRadiusOnTheGroundPlane)
{
    const qlr::Vector3 centre(100.0f, 100.0f, 0.0f);
    Add(qlr::Vector3(103.0f, 104.0f, 0.0f));                // 1: 5 away
    Add(qlr::Vector3(104.0f, 103.0f, 10.0f));               // 2: 5 away, 10 above
    Add(qlr::Vector3(100.0f, 107.0f, 0.0f));                // 3: 7 away
    Add(qlr::Vector3(101.0f, 100.0f, 0.0f), nullptr, 0.0f); // 4: dead
    Add(qlr::Vector3(100.0f, 106.0f, 0.0f));                // 5: on the rim
    const struct {
        const char* what;
        qlr::Vector3 centre;
        float radius;
        Answer answer;
    } cases[] = {
        {"height does not count, the dead never, the rim does", centre, 6.0f, {{1, 2, 5}, 3, 1}},
        {"a wider sphere", centre, 8.0f, {{1, 2, 3, 5}, 4, 1}},
        {"nobody there", qlr::Vector3(700.0f, 700.0f, 0.0f), 50.0f, {{}, 0, 1}},
        {"outside the index", qlr::Vector3(-5000.0f, 0.0f, 0.0f), 10.0f, {{}, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Query(c.centre, c.radius), c.answer);
    }
}

TEST_F(AISphereQueryTest, AFullArrayEndsTheQueryAndAStaleOneIsCleared)
{
    const qlr::Vector3 centre(100.0f, 100.0f, 0.0f);
    for (int i = 0; i < 6; ++i)
        Add(qlr::Vector3(100.0f + static_cast<float>(i), 100.0f, 0.0f));
    EXPECT_EQ(Query(centre, 10.0f), (Answer{{1, 2, 3, 4}, 4, 1}));
    // The next query clears what the last one left.
    EXPECT_EQ(Query(centre, 0.5f), (Answer{{1}, 1, 1}));
}

TEST_F(AISphereQueryTest, WithoutAnIndexTheQueryFails)
{
    ai.reset();
    EXPECT_EQ(Query(qlr::Vector3(100.0f, 100.0f, 0.0f), 10.0f), (Answer{{}, 0, 0}));
}

TEST_F(AISphereQueryTest, TheExtendedQueryFiltersBySideAndMotion)
{
    Player red("red", 0, nullptr), blue("blue", 0, nullptr);
    const qlr::Vector3 centre(100.0f, 100.0f, 0.0f);
    Add(qlr::Vector3(101.0f, 100.0f, 0.0f), &red);                                 // 1
    Add(qlr::Vector3(102.0f, 100.0f, 0.0f), &blue)->SetNavigationProfile(&moving); // 2
    Add(qlr::Vector3(103.0f, 100.0f, 0.0f));                                       // 3: no side
    Add(qlr::Vector3(104.0f, 100.0f, 0.0f), &blue, 0.0f);                          // 4: dead
    const struct {
        const char* what;
        Player* player;
        int enemies, others, moving;
        std::vector<int> types;
    } cases[] = {
        {"enemies of red", &red, 1, 0, 0, {2}},
        {"the others: red's own and the side-less", &red, 0, 1, 0, {1, 3}},
        {"both: friends and enemies alike", &red, 1, 1, 0, {1, 2, 3}},
        {"neither", &red, 0, 0, 0, {}},
        {"no player: the flags do not count", nullptr, 0, 0, 0, {1, 2, 3}},
        {"moving only", nullptr, 1, 1, 1, {2}},
        {"moving enemies of blue", &blue, 1, 0, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer got = QueryEx(centre, 10.0f, c.player, c.enemies, c.others, c.moving);
        EXPECT_EQ(got.types, c.types);
        EXPECT_EQ(got.count, static_cast<int>(c.types.size()));
        EXPECT_EQ(got.answer, 1);
    }
}

// The waypoint searches over the manager's index.
class AIWaypointSearchTest : public ::testing::Test {
protected:
    WPInst& Waypoint(const qlr::Vector3& at, std::uint32_t flags = WPInst::kCover | WPInst::kSnipe,
                     bool locked = false)
    {
        waypoints.push_back(std::make_unique<WPInst>());
        WPInst& waypoint = *waypoints.back();
        // Looking along +x with a half circle of arc.
        waypoint.SetUp(at, 0.0f, 180.0f, 0.0f, flags);
        if (locked)
            waypoint.Lock();
        EXPECT_TRUE(ai.manager->AddWaypoint(&waypoint));
        return waypoint;
    }
    void TearDown() override
    {
        for (auto& waypoint : waypoints)
            ai.manager->RemoveWaypoint(waypoint.get());
    }
    static qlr::Vector3 At(const WPInst* waypoint)
    {
        return waypoint ? waypoint->GetPosition() : qlr::Vector3(-1.0f, -1.0f, -1.0f);
    }

    ailayers::AIWorld ai;
    std::vector<std::unique_ptr<WPInst>> waypoints;
};

TEST_F(AIWaypointSearchTest, AnyWaypointInTheBoxIsFoundLockedOrNot)
{
    const qlr::Vector3 centre(100.0f, 100.0f, 0.0f);
    EXPECT_EQ(AIScriptGlobals::FindClosestWayPoint(centre, 6.0f, nullptr), qlr::Vector3(0.0f, 0.0f, 0.0f));
    // Any waypoint: the radius only bounds the index's ground box, so one
    // far above, or in the box's corner further than the radius, is found;
    // a locked one counts.
    Waypoint(qlr::Vector3(100.0f, 100.0f, 50.0f));
    EXPECT_EQ(AIScriptGlobals::FindClosestWayPoint(centre, 6.0f, nullptr), qlr::Vector3(100.0f, 100.0f, 50.0f));
    Waypoint(qlr::Vector3(105.0f, 105.0f, 0.0f), 0, true);
    EXPECT_EQ(AIScriptGlobals::FindClosestWayPoint(centre, 6.0f, nullptr), qlr::Vector3(105.0f, 105.0f, 0.0f));
    WPInst& nearer = Waypoint(qlr::Vector3(102.0f, 100.0f, 0.0f), 0);
    EXPECT_EQ(AIScriptGlobals::FindClosestWayPoint(centre, 6.0f, nullptr), qlr::Vector3(102.0f, 100.0f, 0.0f));
    EXPECT_EQ(AIScriptGlobals::FindClosestWayPoint(centre, 6.0f, &nearer), qlr::Vector3(105.0f, 105.0f, 0.0f))
        << "the excluded one is passed over";
    // The cells the box meets are walked whole: any waypoint of the cell
    // counts, even one outside the box.
    EXPECT_EQ(AIScriptGlobals::FindClosestWayPoint(qlr::Vector3(400.0f, 400.0f, 0.0f), 6.0f, nullptr),
              qlr::Vector3(105.0f, 105.0f, 0.0f));
    EXPECT_EQ(AIScriptGlobals::FindClosestWayPoint(qlr::Vector3(700.0f, 700.0f, 0.0f), 6.0f, nullptr),
              qlr::Vector3(0.0f, 0.0f, 0.0f))
        << "none in the cells the box meets";
}

TEST_F(AIWaypointSearchTest, CoverAndSnipePointsSkipLockedOnesAndTakeTheLaterOfEquals)
{
    const qlr::Vector3 centre(100.0f, 100.0f, 0.0f);
    // The threat stands far ahead along +x: every waypoint looks at it.
    Object* threat = ai.AddUnit(qlr::Vector3(400.0f, 100.0f, 0.0f));
    const qlr::Vector3 missing(-1.0f, -1.0f, -1.0f);

    // Nothing yet.
    EXPECT_EQ(At(AIScriptGlobals::FindClosestCoverPoint(centre, 10.0f, threat, nullptr)), missing);
    // A locked waypoint is never chosen.
    Waypoint(qlr::Vector3(101.0f, 100.0f, 0.0f), WPInst::kCover | WPInst::kSnipe, true);
    EXPECT_EQ(At(AIScriptGlobals::FindClosestCoverPoint(centre, 10.0f, threat, nullptr)), missing);
    EXPECT_EQ(At(AIScriptGlobals::FindClosestSnipePoint(centre, 10.0f, threat, nullptr)), missing);
    // Cover and snipe need their own flag.
    Waypoint(qlr::Vector3(104.0f, 100.0f, 0.0f), WPInst::kCover);
    Waypoint(qlr::Vector3(100.0f, 104.0f, 0.0f), WPInst::kSnipe);
    EXPECT_EQ(At(AIScriptGlobals::FindClosestCoverPoint(centre, 10.0f, threat, nullptr)),
              qlr::Vector3(104.0f, 100.0f, 0.0f));
    EXPECT_EQ(At(AIScriptGlobals::FindClosestSnipePoint(centre, 10.0f, threat, nullptr)),
              qlr::Vector3(100.0f, 104.0f, 0.0f));
    // Of two at the same distance the later one wins.
    Waypoint(qlr::Vector3(96.0f, 100.0f, 0.0f), WPInst::kCover);
    EXPECT_EQ(At(AIScriptGlobals::FindClosestCoverPoint(centre, 10.0f, threat, nullptr)),
              qlr::Vector3(96.0f, 100.0f, 0.0f));
    // The radius holds in three dimensions: 10 above is out of 6.
    const qlr::Vector3 elsewhere(300.0f, 300.0f, 0.0f);
    Waypoint(qlr::Vector3(300.0f, 300.0f, 10.0f), WPInst::kCover);
    EXPECT_EQ(At(AIScriptGlobals::FindClosestCoverPoint(elsewhere, 6.0f, threat, nullptr)), missing);
    EXPECT_EQ(At(AIScriptGlobals::FindClosestCoverPoint(elsewhere, 10.0f, threat, nullptr)),
              qlr::Vector3(300.0f, 300.0f, 10.0f));
    // A threat behind the waypoints' arc: no cover.
    Object* behind = ai.AddUnit(qlr::Vector3(-400.0f, 100.0f, 0.0f));
    EXPECT_EQ(At(AIScriptGlobals::FindClosestCoverPoint(centre, 10.0f, behind, nullptr)), missing);
    // A script value that is no AI object is no threat: its point is the
    // origin, behind the waypoints too.
    qlr::Instance other;
    EXPECT_EQ(At(AIScriptGlobals::FindClosestCoverPoint(centre, 10.0f, &other, nullptr)), missing);
}

TEST(AIScriptGlobals, WithoutAnAIManagerNothingIsFound)
{
    ASSERT_EQ(tideai::AIManager::GetInstance(), nullptr);
    const qlr::Vector3 centre(100.0f, 100.0f, 0.0f);
    EXPECT_EQ(AIScriptGlobals::FindClosestWayPoint(centre, 10.0f, nullptr), qlr::Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(AIScriptGlobals::FindClosestCoverPoint(centre, 10.0f, nullptr, nullptr), nullptr);
    EXPECT_EQ(AIScriptGlobals::FindClosestSnipePoint(centre, 10.0f, nullptr, nullptr), nullptr);
}

} // namespace
