// Drives the natives of the AI script module, those the AI library binds
// (the sides' and waypoints' methods, the sphere queries and the waypoint
// searches) and the game's (the debug drawing, the path tests, the route
// look-up, the actions and groups the scripts make), through the module's
// own compiled script, with byte-chosen
// values: centres and radii that may be NaN, infinite or huge, sides,
// routes that may be null with node indices anywhere,
// objects and waypoints that may be null, objects that die or live again,
// waypoints locked and unlocked, and result arrays declared with 1, 4 and
// 7 elements, and groups made, nested, ringed and planned for, their
// lists and destroy callbacks. No call may crash or write past an array; a sphere query
// hands out no more objects than its array holds, and only AI objects of
// the manager; a search answers one of the manager's waypoints or none.
//
// Each input is a list of operations: a byte chooses the kind (set a float,
// a vector, a side, an object or a waypoint slot, change an object's health
// or a waypoint's lock, or call one of the script's functions) and the next
// bytes give its operands.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AILib/AIGameNatives.h"
#include "AILib/AIManager.h"
#include "AILib/AIScriptSetUp.h"
#include "AILib/Object.h"
#include "AILib/ObjectIndex.h"
#include "AILib/Player.h"
#include "AILib/RouteInst.h"
#include "AILib/WPInst.h"
#include "ZeveDed/Bridge/AINatives.h"
#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "scriptapi/qlr_quellarscript.h"

#include "fuzz_bytes.h"
#include "fuzz_filesystem.h"
#include "fuzz_scratch.h"
#include "script_setup.h"

using namespace qlr;

namespace {

// One call per native, its arguments taken from the slots.
const char* const kCalls[] = {
    "i0 = QueryUnitsBySphere(v0, f0, u1, n1);",
    "i0 = QueryUnitsBySphere(v1, f1, u4, n4);",
    "i0 = QueryUnitsBySphere(v2, f2, u7, n7);",
    "i0 = QueryUnitsBySphereEx(v0, f0, p0, i1, i2, i3, u4, n4);",
    "i0 = QueryUnitsBySphereEx(v1, f1, p1, i2, i3, i1, u7, n7);",
    "i0 = QueryUnitsBySphereEx(v2, f2, p2, i3, i1, i2, u1, n1);",
    "v1 = FindClosestWayPoint(v0, f0, w0);",
    "v2 = FindClosestWayPoint(v1, f1, w1);",
    "w2 = FindClosestCoverPoint(v0, f0, o0, w0);",
    "w2 = FindClosestCoverPoint(v1, f2, o1, w1);",
    "w2 = FindClosestSnipePoint(v2, f1, o0, w2);",
    "w2 = FindClosestSnipePoint(v0, f2, o1, w0);",
    "if (p0) i0 = p0.IsEnemyOf(p1);",
    "if (p1) i0 = p1.IsEnemyOf(p2);",
    "if (p2) s0 = p2.GetName();",
    "if (w0) { v2 = w0.GetPosition(); i0 = w0.ProvidesCover(v1); i1 = w0.IsGoodForSnipe(v2); }",
    "if (w1) { w1.Lock(); i2 = w1.ProvidesCover(v0); w1.Unlock(); }",
    "if (w2) { w2.Lock(); i3 = w2.IsGoodForSnipe(v0); }",
    // The game's natives of the module (no AI manager of the game here).
    "i0 = DrawPoint(v0, i1, f0); i1 = DrawLine(v1, v2, i2, f1);",
    "v2 = FindClosestReachable(v0, f0, none); i0 = CanPath(none, v1);",
    "if (p0) r0 = FindRouteByName(p0.GetName()); r0 = FindRouteByName(s0);",
    "a0 = CreateAssistAction(none); a0 = CreateHelpAction(none); a0 = CreateAttackAction(none, i1);",
    "if (a1) delete a1; a1 = CreateCarrierLandAction(); if (g0) delete g0; g0 = CreateEmptyGroup();",
    "WriteToUnitWidget(i0, i1, i2); ShowInGlobalWidget(g0); ShowInGlobalWidget(nogroup);",
    "if (a2) delete a2; a2 = CreateMovementAction(v0); if (a3) delete a3; a3 = CreateIMovementAction(v1);",
    "if (a2) delete a2; a2 = CreateRouteFollowAction(r1, i1, i2, i3, i0);",
    "if (a3) delete a3; a3 = CreateRouteFollowAction(r0, i0, i1, i2, i3); if (g0) g0.PlanAction(a2, i1, i2);",
    "if (g0) { g0.PlanAction(a1, i1, i2); g0.SetStance(i0); g0.SetCombatBehavior(i1); i0 = g0.HasActions(); }",
    "if (g0) { v2 = g0.GetPosition(); f2 = g0.GetCoherency(); i3 = g0.GetType(); g0.ClearAllActions(); }",
    // Groups within groups, rings tried, the array natives into arrays of
    // 1, 4 and 7, destroy callbacks of a listener that may be deleted.
    "if (!g1) g1 = CreateEmptyGroup(); if (g1 && g0) { g1.SetParent(g0); g0.SetParent(g1); h0 = g1.GetTopParent(); }",
    "if (g1) { g1.SetParent(h0); h0 = g1.GetTopParent(); g1.SetParent(nogroup); }",
    "if (g0) { k1n = g0.BuildObjectList(k1); k4n = g0.GetFoes(k4); k7n = g0.GetAllies(k7); k4n = g0.GetAttackers(k4); }",
    "if (h0) { k1n = h0.GetFoes(k1); k7n = h0.BuildObjectList(k7); i2 = h0.HasActions(); }",
    "if (!l0) l0 = new Listener; if (g1) { g1.RegisterDestroyCallback(l0, s0); g1.RegisterDestroyCallback(l0, \"Gone\"); }",
    "if (g1) g1.RemoveAllCallbacks(l0); if (l0) delete l0;",
    "if (g0) g0.PlanAction(a1, i1, i2); if (g1) g1.PlanAction(a0, i0, i3);",
};
constexpr unsigned kNumCalls = sizeof kCalls / sizeof kCalls[0];

std::string Script()
{
    std::string text =
        "class Object\n{\n}\n"
        "class Player\n{\n proto native int IsEnemyOf(Player other);\n proto native string GetName();\n}\n"
        "class WPInst\n{\n proto native vector GetPosition();\n proto native void Lock();\n"
        " proto native void Unlock();\n proto native int ProvidesCover(vector point);\n"
        " proto native int IsGoodForSnipe(vector point);\n}\n"
        "proto native int QueryUnitsBySphere(vector centre, float radius, out Object units[], out int count);\n"
        "proto native int QueryUnitsBySphereEx(vector centre, float radius, Player side, int enemies, int others,"
        " int moving, out Object units[], out int count);\n"
        "proto native vector FindClosestWayPoint(vector centre, float radius, WPInst excluded);\n"
        "proto native WPInst FindClosestCoverPoint(vector centre, float radius, Object threat, WPInst excluded);\n"
        "proto native WPInst FindClosestSnipePoint(vector centre, float radius, Object threat, WPInst excluded);\n"
        "class UnitAction\n{\n}\n"
        "class RouteInst\n{\n}\n"
        "class ObjectHandlerBase\n{\n proto native void PlanAction(class action, int append, int replace);\n"
        " proto native void ClearAllActions();\n proto native int HasActions();\n"
        " proto native void SetStance(int stance);\n proto native vector GetPosition();\n"
        " proto native float GetCoherency();\n proto native int GetType();\n"
        " proto native void SetCombatBehavior(int behaviour);\n"
        " proto native ObjectHandlerBase GetTopParent();\n proto native void SetParent(ObjectHandlerBase parent);\n"
        " proto native int BuildObjectList(out Object list[]);\n proto native int GetAllies(out Object list[]);\n"
        " proto native int GetFoes(out Object list[]);\n proto native int GetAttackers(out Object list[]);\n"
        " proto native void RegisterDestroyCallback(class instance, string method);\n"
        " proto native void RemoveAllCallbacks(class instance);\n}\n"
        "class MultiObjectHandler extends ObjectHandlerBase\n{\n}\n"
        "class Listener\n{\n int heard;\n void Gone(ObjectHandlerBase h)\n {\n  heard = heard + 1;\n }\n}\n"
        "proto native int DrawPoint(vector point, int colour, float size);\n"
        "proto native int DrawLine(vector from, vector to, int colour, float size);\n"
        "proto native vector FindClosestReachable(vector position, float radius, Object agent);\n"
        "proto native int CanPath(Object agent, vector target);\n"
        "proto native RouteInst FindRouteByName(string name);\n"
        "proto native UnitAction CreateAssistAction(Object unit);\n"
        "proto native UnitAction CreateHelpAction(Object unit);\n"
        "proto native UnitAction CreateAttackAction(Object unit, int number);\n"
        "proto native UnitAction CreateCarrierLandAction();\n"
        "proto native UnitAction CreateMovementAction(vector point);\n"
        "proto native UnitAction CreateIMovementAction(vector point);\n"
        "proto native UnitAction CreateRouteFollowAction(RouteInst route, int forward, int flag, int startNode,"
        " int endNode);\n"
        "proto native MultiObjectHandler CreateEmptyGroup();\n"
        "proto native void ShowInGlobalWidget(MultiObjectHandler list);\n"
        "proto native void WriteToUnitWidget(int unit, int line, int value);\n"
        "int i0; int i1; int i2; int i3;\nfloat f0; float f1; float f2;\nvector v0; vector v1; vector v2;\n"
        "string s0;\nPlayer p0; Player p1; Player p2;\nObject o0; Object o1;\nWPInst w0; WPInst w1; WPInst w2;\n"
        "Object u1[1]; Object u4[4]; Object u7[7];\nint n1; int n4; int n7;\n"
        // The game's natives take the game's objects, which this program
        // has none of: they get none.
        "Object none;\nMultiObjectHandler nogroup;\nRouteInst r0;\nRouteInst r1;\nUnitAction a0; UnitAction "
        "a1;\nUnitAction a2; UnitAction a3;\nMultiObjectHandler g0;\n";
    for (unsigned i = 0; i < kNumCalls; ++i)
        text += "void F" + std::to_string(i) + "()\n{\n " + kCalls[i] + "\n}\n";
    return text;
}

std::string& Folder()
{
    static std::string folder;
    return folder;
}

// An AI object standing still where it was filed.
class StillObject : public Object {
public:
    explicit StillObject(const Vector3& at) : Object(Vector3(1.0f, 1.0f, 1.0f)) { SetPositionLocked(at); }
};

// The game's natives of the module, as the game's set-up links them.
struct GameNatives : tideai::AIGameNatives {
    void Link(ScriptModule* module) override { ainatives::Link(module); }
};

constexpr unsigned kObjects = 9;
constexpr unsigned kWaypoints = 6;

struct Setup {
    StaticBuffer* pool = nullptr;
    IFileSystemPosix* fs = nullptr;
    QuellarScriptContext* context = nullptr;
    fuzz_setup::QuietVM quiet;
    GameNatives gameNatives;
    ScriptModule* module = nullptr;
    std::unique_ptr<tideai::AIManager> manager;
    std::unique_ptr<Player> players[3];
    std::vector<StillObject*> objects;
    std::unique_ptr<WPInst> waypoints[kWaypoints];
    // A route of three nodes the route actions may follow.
    std::unique_ptr<RouteInst> route;

    Setup()
    {
        SetLogSeamSink(&fuzz_setup::DropLog, nullptr);
        Folder() = fuzz_scratch::Make("qlr_fuzz_ainatives");
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        std::filesystem::create_directories(Folder() + "/data/scripts");
        std::ofstream(Folder() + "/data/scripts/AI.c") << Script();
        fs = fuzz_fs::Make(Folder() + "/profile", 16);
        if (!fs->Add((Folder() + "/data").c_str(), 1, "data", 0))
            std::abort();
        QuellarScriptContext::SetCompilerOptions(10, false);
        pool = CreateStaticBuffer(1 << 20, 0);
        context = new QuellarScriptContext(pool);
        context->SetVMErrorHandler(&quiet);
        // The script is the program's own: a failed set-up is its fault.
        if (!tideai::InitAIScripts(context, context, &gameNatives))
            std::abort();
        module = tideai::GetAIScriptModule();

        // Four cells of 500 over (0, 0) to (1000, 1000); objects of two
        // sides and none, some moving, in three of them.
        manager = std::make_unique<tideai::AIManager>(nullptr);
        manager->Init();
        manager->GetObjectIndex()->Build(AAB(0.0f, 0.0f, 0.0f, 1000.0f, 1000.0f, 0.0f), {}, 500.0f, 500.0f);
        const char* const names[] = {"red", "blue", "b<"};
        for (unsigned i = 0; i < 3; ++i)
            players[i] = std::make_unique<Player>(names[i], 0, nullptr);
        players[0]->AddAlly(*players[2]);
        static AITuningRecord still;
        static AITuningRecord moving;
        moving.movementKind = 1;
        for (unsigned i = 0; i < kObjects; ++i) {
            auto* object =
                new StillObject(Vector3(100.0f + 7.0f * float(i), 100.0f + 50.0f * float(i % 3), float(i) * 3.0f));
            object->SetPlayer(i % 3 == 2 ? nullptr : players[i % 3].get());
            object->SetNavigationProfile(i % 2 ? &moving : &still);
            manager->AddObject(object);
            objects.push_back(object);
        }
        for (unsigned i = 0; i < kWaypoints; ++i) {
            waypoints[i] = std::make_unique<WPInst>();
            waypoints[i]->SetUp(Vector3(100.0f + 20.0f * float(i), 120.0f, float(i)), 60.0f * float(i), 120.0f, 0.0f,
                                i % 4);
            waypoints[i]->Init(module->FindClass("WPInst"));
            manager->AddWaypoint(waypoints[i].get());
        }
        route = std::make_unique<RouteInst>(module, "patrol");
        for (unsigned i = 0; i < 3; ++i)
            route->AddNode("node", Vector3(100.0f + 200.0f * float(i), 300.0f, 0.0f));
    }

    bool IsObject(const Instance* instance) const
    {
        for (const StillObject* object : objects)
            if (static_cast<const Instance*>(object) == instance)
                return true;
        return false;
    }
    bool IsWaypoint(const Instance* instance) const
    {
        for (const auto& waypoint : waypoints)
            if (static_cast<const Instance*>(waypoint.get()) == instance)
                return true;
        return false;
    }
};

// The arrays the queries and the handlers' lists filled: their counts
// within their sizes, and every entry up to the count one of the manager's
// objects (it may have died since the query that took it), a handler's
// list empty past it; the search's answer one of its waypoints.
void CheckArrays(const Setup& setup)
{
    const char* const arrays[] = {"u1", "u4", "u7", "k1", "k4", "k7"};
    const char* const counts[] = {"n1", "n4", "n7", "k1n", "k4n", "k7n"};
    const int sizes[] = {1, 4, 7, 1, 4, 7};
    for (unsigned a = 0; a < 6; ++a) {
        const int count = setup.module->GetVariable(counts[a])->value.i;
        const auto* elements = static_cast<const IVariable*>(setup.module->GetVariable(arrays[a])->value.p);
        if (count < 0 || count > sizes[a])
            std::abort();
        for (int i = 0; i < count; ++i)
            if (!setup.IsObject(static_cast<const Instance*>(elements[i].p)))
                std::abort();
        // A handler's list leaves the slots past its count empty.
        for (int i = count; a >= 3 && i < sizes[a]; ++i)
            if (elements[i].p)
                std::abort();
    }
    const Instance* found = static_cast<const Instance*>(setup.module->GetVariable("w2")->value.p);
    if (found && !setup.IsWaypoint(found))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup* setup = new Setup();
    ScriptModule* module = setup->module;
    const char* const floatNames[] = {"f0", "f1", "f2"};
    const char* const vectorNames[] = {"v0", "v1", "v2"};
    const char* const intNames[] = {"i1", "i2", "i3"};
    const char* const playerNames[] = {"p0", "p1", "p2"};
    const char* const objectNames[] = {"o0", "o1"};
    const char* const waypointNames[] = {"w0", "w1", "w2"};

    fuzz_bytes::FuzzBytes in(data, size);
    for (int op = 0; op < 64 && in.More(); ++op) {
        const uint8_t kind = in.Byte();
        const uint8_t slot = in.Byte();
        switch (kind % 11) {
        case 0:
            module->GetVariable(floatNames[slot % 3])->value.f = in.Bits();
            break;
        case 1: {
            auto* v = static_cast<Vector3*>(module->GetVariable(vectorNames[slot % 3])->value.p);
            v->x = in.Bits();
            v->y = in.Bits();
            v->z = in.Bits();
            break;
        }
        case 2:
            module->GetVariable(intNames[slot % 3])->value.i = static_cast<int>(in.Word());
            break;
        case 3: {
            const uint8_t pick = in.Byte() % 4;
            module->GetVariable(playerNames[slot % 3])
                ->value.SetPtr(pick < 3 ? static_cast<Instance*>(setup->players[pick].get()) : nullptr);
            break;
        }
        case 4: {
            const uint8_t pick = in.Byte() % (kObjects + 1);
            module->GetVariable(objectNames[slot % 2])
                ->value.SetPtr(pick < kObjects ? static_cast<Instance*>(setup->objects[pick]) : nullptr);
            break;
        }
        case 5: {
            const uint8_t pick = in.Byte() % (kWaypoints + 1);
            module->GetVariable(waypointNames[slot % 3])
                ->value.SetPtr(pick < kWaypoints ? static_cast<Instance*>(setup->waypoints[pick].get()) : nullptr);
            break;
        }
        case 6:
            // Dead, alive, or a health that is not a number.
            setup->objects[slot % kObjects]->SetHealth(in.Bits());
            break;
        case 7: {
            WPInst& waypoint = *setup->waypoints[slot % kWaypoints];
            if (in.Byte() & 1)
                waypoint.Lock();
            else
                waypoint.Unlock();
            break;
        }
        case 8:
            // The route the route actions get, or none.
            module->GetVariable("r1")->value.SetPtr(slot & 1 ? static_cast<Instance*>(setup->route.get()) : nullptr);
            break;
        default:
            module->CallFunction(("F" + std::to_string(slot % kNumCalls)).c_str());
            CheckArrays(*setup);
            break;
        }
    }
    // The next input starts from the same world.
    for (StillObject* object : setup->objects)
        object->SetHealth(1.0f);
    for (auto& waypoint : setup->waypoints)
        waypoint->Unlock();
    return 0;
}
