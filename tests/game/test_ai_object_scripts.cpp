// A unit's AI object as the AI scripts see it: an instance of their class
// "Object" whose methods a script calls; a squad a script global holds,
// saved with its two units and their route order and read back (the
// global names the loaded squad, and null once that squad goes, never a
// freed one); and a failed script call that leaves the scripts safe to
// unload.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AILib/AIPlanResolver.h"
#include "AILib/AIScriptSetUp.h"
#include "AILib/CombatSolverBase.h"
#include "AILib/ScriptCombatSolver.h"
#include "AILib/FormationLibrary.h"
#include "AILib/Object.h"
#include "AILib/RouteFollowAction.h"
#include "AILib/RouteInst.h"
#include "AILib/SingleObjectHandler.h"
#include "AILib/SquadHandler.h"
#include "AILib/UnitAI/UnitAction.h"
#include "ZeveDed/Entities/Actions/AnchorResolver.h"
#include "ZeveDed/Entities/Interactive/UnitCombatSolvers.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Session/SaveGame.h"
#include "ZeveDed/Session/SaveGameAIBlocks.h"
#include "ZeveDed/Session/SavedPlans.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "scriptapi/scriptapi_fixture.h"
#include "support/ai_layers.h"
#include "support/identity.h"

namespace aiobjectscripts {

constexpr qlr::uint kSaveFile = qlr::MakeTypeCode('S', 'A', 'V', 'E');
// The block the script globals are kept in here (the game keeps them in
// its own record).
constexpr qlr::uint kGlobalsTag = qlr::MakeTypeCode('S', 'L', 'B', 'G');

// Two slots, the second behind the first.
const char* const kFormations = "<?xml version=\"1.0\"?>\n<formations>\n"
                                "  <formation id=\"0\" coherence=\"2.0\">\n"
                                "    <slot x=\"0\" y=\"0\" z=\"0\"/>\n"
                                "    <slot x=\"-100\" y=\"0\" z=\"0\"/>\n"
                                "  </formation>\n</formations>\n";

const char* const kObjectScripts = "class ObjectHandlerBase\n{\n proto native int HasActions();\n}\n"
                             "class SingleObjectHandler extends ObjectHandlerBase\n{\n}\n"
                             "class MultiObjectHandler extends ObjectHandlerBase\n{\n}\n"
                             "class SquadHandler extends MultiObjectHandler\n{\n}\n"
                             "class Object\n{\n proto native ObjectHandlerBase GetHandler();\n"
                             " proto native string GetName();\n"
                             // Sight and hit zones, declared as the game's
                             // scripts declare them.
                             " proto native int IsTargetInLOS(Object target);\n"
                             " proto native int WillTargetBeInLOS(vector from, Object target);\n"
                             " proto native void ForceLoSUpdate(int what);\n"
                             " proto native int ForceHitZone(Object target, int zone);\n"
                             " proto native int IsHitZoneActive(int zone);\n proto native int GetNumHitZones();\n"
                             " proto native int GetDefaultHitZone();\n"
                             " proto native int PickHitZoneByProximity(vector point);\n"
                             " proto native int FindHitZoneForHitAt(vector point);\n"
                             " proto native string GetHitZoneName(int zone);\n"
                             " proto native vector GetHitZonePosition(int zone);\n"
                             " proto native vector GetOrientation();\n proto native vector GetUpVector();\n"
                             " proto native vector GetRightVector();\n proto native vector GetVelocity();\n"
                             " proto native vector GetRealVelocity();\n proto native vector GetMotionDir();\n"
                             " proto native float GetSpeed();\n proto native float GetMaxSpeed();\n"
                             " proto native void SetMotionTarget(vector point);\n"
                             " proto native void SetMotionOrientation(vector orientation);\n"
                             " proto native void SetMotionAimTarget(vector point);\n"
                             " proto native void SetMotionSpeed(float speed);\n"
                             " proto native void SetMotionBehavior(int bits);\n proto native void UsePath(int use);\n"
                             " proto native int PointInActionRadius(vector point);\n"
                             " proto native void EnableCollisionChecking(int on);\n"
                             " proto native void DisableCollisions(Object other);\n"
                             " proto native void ReenableCollisions(Object other);\n}\n"
                             "Object nobody;\n"
                             "int Sight(Object agent)\n{\n agent.ForceLoSUpdate(1);\n"
                             " if (agent.IsTargetInLOS(nobody))\n  return -1;\n"
                             " if (agent.ForceHitZone(nobody, 0))\n  return -2;\n"
                             " if (agent.IsHitZoneActive(0))\n  return -3;\n"
                             " return agent.GetNumHitZones() * 10 - agent.GetDefaultHitZone();\n}\n"
                             "class CombatSolverBase\n{\n}\n"
                             "class CombatSolver\n{\n proto native Object GetParent();\n}\n"
                             "class TestSolver extends CombatSolver\n{\n}\n"
                             "Object SolverParent(CombatSolver solver)\n{\n return solver.GetParent();\n}\n"
                             "SquadHandler squad;\n"
                             "int OwnHandler(Object agent, ObjectHandlerBase handler)\n{\n"
                             " if (agent.GetHandler() == handler)\n  return 1;\n return 0;\n}\n"
                             "int SquadOrders()\n{\n if (!squad)\n  return -1;\n return squad.HasActions();\n}\n";

class AIObjectScriptsTest : public qlr_test::ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        fsfix::Write(folder.File("data/scripts/AI.c"), kObjectScripts);
        ASSERT_TRUE(tideai::InitAIScripts(context, context, nullptr)) << LogText();
    }
    void TearDown() override
    {
        tideai::ReleaseAIScripts();
        ScriptAPITest::TearDown();
    }
    static qlr::ScriptModule* Module() { return tideai::GetAIScriptModule(); }
    static qlr::Variable* SquadGlobal() { return Module()->GetVariable("squad"); }
    int SquadOrders()
    {
        const qlr::Variable* result = Module()->CallFunction("SquadOrders");
        EXPECT_NE(result, nullptr);
        return result ? result->value.i : -2;
    }
};

TEST_F(AIObjectScriptsTest, AUnitsAIObjectIsAnInstanceOfTheScriptsObjectClass)
{
    for (const bool withManager : {false, true}) {
        SCOPED_TRACE(withManager ? "the world's AI manager, given the module" : "no AI manager");
        std::unique_ptr<ailayers::AIWorld> world;
        if (withManager) {
            world = std::make_unique<ailayers::AIWorld>();
            world->manager->SetScriptModule(Module());
        }
        game::EntityAI ai(nullptr, nullptr);
        Object* agent = ai.GetAgentObject();
        ASSERT_NE(agent->GetClass(), nullptr);
        EXPECT_STREQ(agent->GetClass()->GetName(), "Object");
        const qlr::Variable* own =
            Module()->CallFunction("OwnHandler", static_cast<qlr::Instance*>(agent),
                                   static_cast<qlr::Instance*>(ai.GetObjectHandler()));
        ASSERT_NE(own, nullptr) << errors.First();
        EXPECT_EQ(own->value.i, 1);
        EXPECT_TRUE(errors.reports.empty()) << errors.First();
    }
}

// The sight, hit-zone, facing, motion, motion-request and collision
// natives, declared as the game's scripts declare them, are linked and answer on a unit's AI object: no target is seen,
// and an object without zones has none and no default one.
TEST_F(AIObjectScriptsTest, TheSightHitZoneAndMotionNativesAreLinkedAndAnswerOnAUnitsAIObject)
{
    const tideai::AIScriptNativeCounts& counts = tideai::GetAIScriptNativeCounts();
    for (const char* name :
         {"IsTargetInLOS", "WillTargetBeInLOS", "ForceLoSUpdate", "ForceHitZone", "IsHitZoneActive", "GetNumHitZones",
          "GetDefaultHitZone", "PickHitZoneByProximity", "FindHitZoneForHitAt", "GetHitZoneName",
          "GetHitZonePosition", "GetOrientation", "GetUpVector", "GetRightVector", "GetVelocity", "GetRealVelocity",
          "GetMotionDir", "GetSpeed", "GetMaxSpeed", "SetMotionTarget", "SetMotionOrientation", "SetMotionAimTarget",
          "SetMotionSpeed", "SetMotionBehavior", "UsePath", "PointInActionRadius", "EnableCollisionChecking",
          "DisableCollisions", "ReenableCollisions"}) {
        const std::string native = std::string("Object.") + name;
        EXPECT_EQ(std::count(counts.unlinked.begin(), counts.unlinked.end(), native), 0) << native;
    }
    game::EntityAI ai(nullptr, nullptr);
    const qlr::Variable* sight = Module()->CallFunction("Sight", static_cast<qlr::Instance*>(ai.GetAgentObject()));
    ASSERT_NE(sight, nullptr) << errors.First();
    EXPECT_EQ(sight->value.i, 1) << "no zones and no default zone (-1)";
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
}

// The AI blocks and the globals' block as the game's reader reads them.
class ScriptSaveReader : public qlr::SerializeInputAdapter, public game::AnchorResolver, public AIPlanResolver {
public:
    ScriptSaveReader(qlr::CInputStream* stream, qlr::StaticBuffer* pool) : qlr::SerializeInputAdapter(kSaveFile, 1, 0, stream, pool)
    {
    }
    void* CreateObject(qlr::uint, qlr::uint type, const char* className) override
    {
        if (type == kGlobalsTag)
            return &globals;
        if (SavedPlans::Accepts(type, className))
            return plans.CreateObject(type, className);
        return ai.CreateObject(type, className);
    }
    void RestoreObject(void* object, qlr::uint type, const char*) override
    {
        if (type == kGlobalsTag) {
            globalsRead = SaveGame::ReadGlobals(*this, tideai::GetAIScriptModule());
            return;
        }
        if (!ai.Read(object, type, *this))
            plans.Read(object, type, *this, nullptr);
    }
    game::ReferenceAnchor* ResolveAnchor(void* object, qlr::uint tag) override
    {
        return plans.ResolveAnchor(object, tag);
    }
    ActionPlan* ResolveActionPlan(void* object) override { return ai.ResolveActionPlan(object); }
    Object* ResolveAIObject(void* reference) override { return ai.ResolveAIObject(reference); }
    std::unique_ptr<UnitAction> TakeUnitAction(void* reference) override { return ai.TakeUnitAction(reference); }
    void ReturnUnitAction(std::unique_ptr<UnitAction> action) override { ai.ReturnUnitAction(std::move(action)); }

    int globals = 0;
    bool globalsRead = false;
    SavedPlans plans;
    SaveGameAIBlocks ai;
};

// A unit's combat solver is the AI script's class it names, made with the
// unit's AI object and driven by the object's handler; a class the script
// lacks leaves the handler without one (the name is still kept).
TEST_F(AIObjectScriptsTest, AUnitsCombatSolverIsTheScriptClassItNames)
{
    struct Case {
        const char* className;
        bool made;
    };
    for (const Case& row : {Case{"TestSolver", true}, Case{"NoSuchSolver", false}}) {
        SCOPED_TRACE(row.className);
        game::EntityAI ai(nullptr, nullptr);
        game::UnitCombatSolvers::Give(ai, row.className);
        EXPECT_EQ(ai.m_combatSolver, row.className);
        const auto* held = dynamic_cast<const tideai::ScriptCombatSolver*>(ai.GetObjectHandler()->GetCombatSolver());
        ASSERT_EQ(held != nullptr, row.made);
        if (!held)
            continue;
        CombatSolverBase* solver = held->GetSolver();
        ASSERT_NE(solver, nullptr);
        EXPECT_STREQ(solver->GetClass()->GetName(), "TestSolver");
        const qlr::Variable* parent = Module()->CallFunction("SolverParent", static_cast<qlr::Instance*>(solver));
        ASSERT_NE(parent, nullptr) << errors.First();
        const auto* parentObject = dynamic_cast<const Object*>(static_cast<const qlr::Instance*>(parent->value.p));
        ASSERT_NE(parentObject, nullptr);
        EXPECT_EQ(identity::SerialOf(parentObject), identity::SerialOf(ai.GetAgentObject()));
    }
}

TEST_F(AIObjectScriptsTest, AScriptsSquadComesBackFromASaveAndIsNullOnceTheSquadGoes)
{
    std::unique_ptr<qlr::StaticBuffer> strings(qlr::CreateStaticBuffer(1 << 16, 0));
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    qlr::StaticBuffer* const kept = qlr::g_pStatic;
    qlr::g_pStatic = strings.get();
    std::vector<std::string> registered;
    for (const char* name : {"Object", "SingleObjectHandler", "SquadHandler", "RouteFollowAction"})
        if (!qlr::SerializeFactory::IsRegistered(name)) {
            qlr::SerializeFactory::Register(name, [](qlr::uint, const char*) -> void* { return nullptr; });
            registered.push_back(name);
        }
    ailayers::AIWorld world;
    world.manager->SetScriptModule(Module());
    auto* route = new RouteInst(nullptr, "Crossing");
    route->AddNode("A", qlr::Vector3(100.0f, 100.0f, 0.0f));
    route->AddNode("B", qlr::Vector3(600.0f, 100.0f, 0.0f));
    ASSERT_TRUE(world.manager->AddRoute(route));

    // A loaded squad reads its formations from the working folder's file.
    fsfix::Write(folder.File("scripts/formations.xml"), kFormations);
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    FormationLibrary library(folder.File("scripts/formations.xml"));

    qlr::MemoryBuffer buffer;
    {
        game::EntityAI first(nullptr, nullptr), second(nullptr, nullptr);
        auto* squad = new SquadHandler(library);
        ASSERT_TRUE(first.GetObjectHandler()->SetParent(squad));
        ASSERT_TRUE(second.GetObjectHandler()->SetParent(squad));
        ASSERT_TRUE(squad->Build(-1));
        squad->PlanAction(new RouteFollowAction(route, true, false, nullptr, nullptr), true, false);
        SquadGlobal()->value.SetPtr(static_cast<qlr::Instance*>(squad));
        ASSERT_EQ(SquadOrders(), 1);

        qlr::CMemoryOutputStream stream(&buffer);
        qlr::SerializeOutputAdapter out(kSaveFile, 1, 0, &stream);
        out.BeginObject(kGlobalsTag, nullptr, &buffer);
        SaveGame::WriteGlobals(out, Module());
        out.EndObject();
        for (game::EntityAI* ai : {&first, &second}) {
            out.BeginObject(SaveGameAIBlocks::TAG_OBJECT, "Object", ai->ObjectKey());
            ai->WriteRecord(out, {&first, &second});
            out.EndObject();
        }
        out.BeginObject(SaveGameAIBlocks::TAG_HANDLER, SquadHandler::kClassName, squad->GetSaveKey());
        squad->Write(out);
        out.EndObject();
        // Every reference written names a block: the global's squad is the
        // squad's own block.
        ASSERT_TRUE(out.Close());
        for (const std::string& line : log.lines)
            EXPECT_EQ(line.find("is not stored"), std::string::npos) << line;
        world.manager->RemoveHandler(squad);
        delete squad;
    }
    EXPECT_EQ(SquadGlobal()->value.p, nullptr) << "the gone squad is no longer named";
    EXPECT_EQ(SquadOrders(), -1);

    buffer.Seek(0);
    qlr::CMemoryInputStream input(&buffer);
    {
        ScriptSaveReader reader(&input, pool.get());
        ASSERT_TRUE(reader.IsValid());
        ASSERT_TRUE(reader.CreateAllObjects());
        ASSERT_TRUE(reader.RestoreAllObjects());
        EXPECT_FALSE(reader.HasReadError());
        EXPECT_TRUE(reader.globalsRead);
        auto* loaded = dynamic_cast<SquadHandler*>(static_cast<qlr::Instance*>(SquadGlobal()->value.p));
        ASSERT_NE(loaded, nullptr) << LogText();
        ASSERT_NE(loaded->GetChildren(), nullptr);
        EXPECT_EQ(loaded->GetChildren()->size(), 2u);
        EXPECT_EQ(SquadOrders(), 1) << "the loaded squad holds the route order";
        EXPECT_TRUE(errors.reports.empty()) << errors.First();
    }
    // No entity took the loaded objects: they went with the reader.
    EXPECT_EQ(SquadGlobal()->value.p, nullptr);
    EXPECT_EQ(SquadOrders(), -1);

    std::filesystem::current_path(cwd);
    for (const std::string& name : registered)
        qlr::SerializeFactory::Unregister(name.c_str());
    qlr::g_pStatic = kept;
}

} // namespace aiobjectscripts
