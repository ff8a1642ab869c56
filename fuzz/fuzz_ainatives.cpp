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
// lists and destroy callbacks, and tactics, their manager (updated after
// every call), fight groups, solvers and sequences the script makes,
// hands handlers to and deletes, hit zones of any index taken out of the
// choices and lines of sight of any measure, and the AI weapon records of
// the objects (and a script's own "new AIWeapon") with byte-chosen ranges,
// readiness, times to hit and firing points, asked about any object or
// none, and the objects' targeting: sightings of byte-chosen objects, hits
// and aims by them, weapons asked by any index, and target searches priced
// by the objects' script selectors. No call may crash or write past an array; a sphere query
// hands out no more objects than its array holds, and only AI objects of
// the manager; a search answers one of the manager's waypoints or none.
//
// The cover search rides along too: "FindClosestCover" with byte-chosen
// agents, threats, points, radii and previous covers over the manager's
// waypoints (an open ground graph under them), and the natives of the
// covers it hands out and of a "Cover" the script makes itself, with slot
// numbers of any value. A found cover is one of the search's.
//
// A player's experts ride along: an expert set of two script experts whose
// memory, a script's own "new Memory" and an expert of no set are handed
// to the memory's and the experts' natives with byte-chosen values, and the
// set's cycle runs at byte-chosen times. The memory keeps its order and
// names only the set's experts, each with one solution at most.
//
// Each input is a list of operations: a byte chooses the kind (set a float,
// a vector, a side, an object or a waypoint slot, change an object's health
// or a waypoint's lock, or call one of the script's functions) and the next
// bytes give its operands.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AILib/AICoverWorld.h"
#include "AILib/AIGameNatives.h"
#include "AILib/AIManager.h"
#include "AILib/AIScriptSetUp.h"
#include "AILib/Cover.h"
#include "AILib/CoverSearch.h"
#include "AILib/AIWeapon.h"
#include "AILib/AIWeaponInterface.h"
#include "AILib/AIWeaponOwner.h"
#include "AILib/ExpertBase.h"
#include "AILib/ExpertSet.h"
#include "AILib/LineOfSightTester.h"
#include "AILib/LineOfSightWorld.h"
#include "AILib/Memory.h"
#include "AILib/Object.h"
#include "AILib/ObjectIndex.h"
#include "AILib/Pathfinding/NavGraph.h"
#include "AILib/Player.h"
#include "AILib/RouteInst.h"
#include "AILib/SphereHitZone.h"
#include "AILib/TargetSelectorBase.h"
#include "AILib/TacticsManagerBase.h"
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
    // Tactics and their manager over the groups: assigned, borrowed and
    // returned, records handed over and the pool taken from by place, the
    // arrays into 1, 4 and 7, tactics removed and deleted by the script.
    "if (!m0) m0 = new FuzzManager; if (!t0) { t0 = new FuzzTactic; t0.valid = i1; m0.AddTactic(t0); }",
    "if (t0 && g0) { t0.AssignObject(g0); t0.BorrowObject(g1); i0 = t0.Manages(g0); i2 = t0.ReturnObject(g1); }",
    "if (m0 && t0 && g0) { Rec r = new Rec; r.handler = g0; r.tactic = t0; m0.ManageObject(r); "
    "i0 = m0.NotifyObjectAssigned(g0); h0 = m0.NotifyObjectAssignedAt(i1); }",
    "if (m0) { m0.GetTactics(q1, q1n); m0.GetUnassignedObjects(e4, e4n); m0.GetManagedObjects(c7, c7n); p0 = m0.GetPlayer(); }",
    "if (t0) { t0.GetManagedObjects(e1, e1n); t0.SetPlayer(p1); p2 = t0.GetPlayer(); s0 = t0.GetName(); "
    "i3 = t0.RemoveManagedObject(g0); }",
    "if (t0) { t0.DropAllObjects(); t0.ReturnAllObjects(); } if (m0 && t0) i0 = m0.RemoveTactic(t0);",
    "if (t0 && i2) { delete t0; } if (m0 && i3) { delete m0; }",
    // A fight group, a solver and a sequence the script makes, with no
    // object behind them, and a sequence given objects that may be dead.
    "if (!fg0) fg0 = new FuzzGroup; o0 = fg0.GetAttackTarget(); if (i1) { delete fg0; }",
    "if (!cs0) cs0 = new FuzzSolver; o1 = cs0.GetParent();",
    "if (!sq0) sq0 = new CombatSequence; sq0.SetParent(o0); sq0.SetTarget(o1); sq0.SetMovementTarget(v0); "
    "o0 = sq0.GetTarget(); o1 = sq0.GetParent(); if (i2) { delete sq0; }",
    // The experts' memory, its own and a script's, experts of the set and
    // of none.
    "if (xm0) { i0 = xm0.WriteNeed(xe0, i1, i2, i3, i1); i0 = xm0.WriteSolution(xe1, i2, i3, i1, i2); }",
    "if (xm0) { i0 = xm0.WriteNeed(xe1, i2, i1, i3, i3); i0 = xm0.WriteNeed(xs0, i1, i1, i1, i1); }",
    "if (xm0) { i0 = xm0.WriteSolution(xs0, i1, i2, i3, i1); i0 = xm0.WriteSolution(xe0, i3, i2, i1, i3); }",
    "if (xm0) { xq1n = xm0.GetNeedsByType(i1, xq1, xqc); xq4n = xm0.GetNeedsByExpert(xe0, xq4, xqc); xq9n = xm0.GetNeedsByType(i2, xq9, xqc); }",
    "if (xm0) { xm0.RemoveNeedsByExpert(xe0, i1); xm0.RemoveNeedsByExpert(xe1, i2); xm0.RemoveSolutionByExpert(xe1); }",
    "if (xm0) { xm0.RemoveNeedsByExpert(xs0, -1); xm0.RemoveSolutionByExpert(xs0); xm0.RemoveSolutionByExpert(xe0); }",
    "if (!xmm) xmm = new Memory; if (xmm) { i0 = xmm.WriteNeed(xe0, i1, i2, i3, i1); xq4n = xmm.GetNeedsByType(i1, xq4, xqc); xmm.RemoveNeedsByExpert(xe0, -1); }",
    "if (xmm) { i0 = xmm.WriteSolution(xe1, i1, i2, i3, i2); xmm.RemoveSolutionByExpert(xe1); delete xmm; }",
    "if (xe0) i0 = xe0.GetLastSolution(xl3); if (xe1) i1 = xe1.GetLastSolution(xl1); if (xs0) i2 = xs0.GetLastSolution(xl3);",
    // The objects' hit zones and sight, with indices and points as they come.
    "if (o0) { i0 = o0.GetNumHitZones(); i1 = o0.GetDefaultHitZone(); i2 = o0.PickHitZoneByProximity(v0); }",
    "if (o1) { i3 = o1.FindHitZoneForHitAt(v1); i0 = o1.IsHitZoneActive(i1); }",
    "if (o0) { s0 = o0.GetHitZoneName(i2); v2 = o0.GetHitZonePosition(i3); }",
    "if (o1) { s0 = o1.GetHitZoneName(i0); v1 = o1.GetHitZonePosition(i1); i2 = o1.IsHitZoneActive(i3); }",
    "if (o0) { i0 = o0.IsTargetInLOS(o1); i1 = o0.WillTargetBeInLOS(v0, o1); o0.ForceLoSUpdate(); }",
    "if (o1) { i2 = o1.ForceHitZone(o0, i3); i3 = o1.IsTargetInLOS(o1); i0 = o1.WillTargetBeInLOS(v2, none); }",
    // Covers: searched, excluded, locked and asked with slots as they come.
    "c0 = FindClosestCover(o0, v0, f0, o1, cn, c1);",
    "c1 = FindClosestCover(o1, v1, f1, o0, cn, c0); c2 = FindClosestCover(none, v2, f2, o0, cn, c2);",
    "if (c0) { i0 = c0.LockCoverSlot(i1, o0); i2 = c0.ProvidesCover(o1, v1, cn); v2 = c0.GetRealCover(i3, v0); }",
    "if (c0) { c0.UnlockCoverSlot(i2); c0.NotifyUsed(); i1 = c0.ProvidesCover(o0, v2, i3); }",
    "if (c1) { i0 = c1.LockCoverSlot(cn, o1); c1.UnlockCoverSlot(cn); v1 = c1.GetRealCover(cn, v2); }",
    "if (!c2) c2 = new Cover; if (c2) { i0 = c2.LockCoverSlot(i1, o0); v2 = c2.GetRealCover(i2, v1); "
    "i3 = c2.ProvidesCover(o0, v0, i1); c2.UnlockCoverSlot(i3); c2.NotifyUsed(); }",
    "if (aw0) { o1 = aw0.GetParent(); i0 = aw0.GetRemainingMagazineAmmo() + aw0.GetRemainingBackupAmmo(); "
    "i0 = aw0.GetMagazineCapacity() + aw0.GetBackupAmmoCapacity() + aw0.GetAmmoType() + aw0.GetType(); }",
    "if (aw0) { f0 = aw0.GetCadence() + aw0.GetSpread() + aw0.GetMinShootRange() + aw0.GetMaxShootRange() "
    "+ aw0.GetOptimalShootRange(); }",
    "if (aw0) { i0 = aw0.CanFire(); f1 = aw0.GetTimeToHit(v0); f2 = aw0.ComputeRangeMod(o0); i1 = aw0.HasLoS(o0); }",
    "if (aw1) { aw1.EnableAutoFire(i1); aw1.EnableFire(); i2 = aw1.HasLoS(o1); f0 = aw1.ComputeRangeMod(none); }",
    "if (aw1) { i3 = aw1.HasLoS(none); f1 = aw1.GetTimeToHit(v2); i0 = aw1.CanFire(); o0 = aw1.GetParent(); }",
    // The objects' targeting: weapons by any index, attackers, foes and
    // allies into arrays of 1, 4 and 7, the flags and the target search
    // (through the objects' own selectors on every other object); a
    // script's own selector without a parent.
    "if (o0) { i0 = o0.GetWeaponCount(); gw = o0.GetWeapon(i1); if (gw) f0 = gw.GetCadence(); "
    "i2 = o0.GetNumAttackers(); k4n = o0.GetAttackers(k4); k1n = o0.GetAttackers(k1); }",
    "if (o1) { k1n = o1.GetRecentAttackers(k1, f1); k7n = o1.GetFoes(k7); k4n = o1.GetAllies(k4); "
    "o1.SetAttackable(i2); i3 = o1.IsAttackable(); }",
    "if (o0) { o0.SetAttacking(i3); i0 = o0.IsAttacking(); o1 = o0.FindBestTarget(i1, i2, f2); }",
    "if (!ts0) ts0 = new FuzzSelector; o1 = ts0.GetParent(); if (i2 & 1) { delete ts0; }",
    "if (!own) own = new AIWeapon; o1 = own.GetParent(); i0 = own.HasLoS(o0); f0 = own.ComputeRangeMod(o1); "
    "i1 = own.CanFire(); own.EnableAutoFire(i2); f2 = own.GetTimeToHit(v1);",
};
constexpr unsigned kNumCalls = sizeof kCalls / sizeof kCalls[0];

std::string Script()
{
    std::string text =
        "class AIWeapon;\n"
        "class Object\n{\n proto native int IsHitZoneActive(int zone);\n proto native int GetNumHitZones();\n"
        " proto native int GetDefaultHitZone();\n proto native int PickHitZoneByProximity(vector point);\n"
        " proto native int FindHitZoneForHitAt(vector point);\n proto native string GetHitZoneName(int zone);\n"
        " proto native vector GetHitZonePosition(int zone);\n proto native int IsTargetInLOS(Object target);\n"
        " proto native int WillTargetBeInLOS(vector from, Object target);\n proto native void ForceLoSUpdate();\n"
        " proto native int ForceHitZone(Object target, int zone);\n"
        " proto native int GetWeaponCount();\n proto native AIWeapon GetWeapon(int index);\n"
        " proto native int GetAttackers(out Object list[]);\n proto native int GetNumAttackers();\n"
        " proto native int GetRecentAttackers(out Object list[], float window);\n"
        " proto native int GetFoes(out Object list[]);\n proto native int GetAllies(out Object list[]);\n"
        " proto native void SetAttackable(int on);\n proto native int IsAttackable();\n"
        " proto native void SetAttacking(int on);\n proto native int IsAttacking();\n"
        " proto native Object FindBestTarget(int requireVisible, int attackersOnly, float maxRange);\n}\n"
        "class Player\n{\n proto native int IsEnemyOf(Player other);\n proto native string GetName();\n}\n"
        "class AIWeapon\n{\n proto native Object GetParent();\n proto native int GetRemainingMagazineAmmo();\n"
        " proto native int GetRemainingBackupAmmo();\n proto native int GetMagazineCapacity();\n"
        " proto native int GetBackupAmmoCapacity();\n proto native int GetAmmoType();\n"
        " proto native float GetCadence();\n proto native int GetType();\n proto native float GetSpread();\n"
        " proto native float GetMinShootRange();\n proto native float GetMaxShootRange();\n"
        " proto native float GetOptimalShootRange();\n proto native void EnableAutoFire(int on);\n"
        " proto native void EnableFire();\n proto native int CanFire();\n"
        " proto native float ComputeRangeMod(Object target);\n proto native float GetTimeToHit(vector position);\n"
        " proto native int HasLoS(Object target);\n}\n"
        "AIWeapon aw0; AIWeapon aw1; AIWeapon own;\n"
        "AIWeapon gw;\n"
        "class WPInst\n{\n proto native vector GetPosition();\n proto native void Lock();\n"
        " proto native void Unlock();\n proto native int ProvidesCover(vector point);\n"
        " proto native int IsGoodForSnipe(vector point);\n}\n"
        "proto native int QueryUnitsBySphere(vector centre, float radius, out Object units[], out int count);\n"
        "proto native int QueryUnitsBySphereEx(vector centre, float radius, Player side, int enemies, int others,"
        " int moving, out Object units[], out int count);\n"
        "proto native vector FindClosestWayPoint(vector centre, float radius, WPInst excluded);\n"
        "proto native WPInst FindClosestCoverPoint(vector centre, float radius, Object threat, WPInst excluded);\n"
        "proto native WPInst FindClosestSnipePoint(vector centre, float radius, Object threat, WPInst excluded);\n"
        "class Cover\n{\n proto native int ProvidesCover(Object agent, vector threat, int slot);\n"
        " proto native vector GetRealCover(int slot, vector threat);\n"
        " proto native int LockCoverSlot(int slot, Object locker);\n proto native void UnlockCoverSlot(int slot);\n"
        " proto native void NotifyUsed();\n}\n"
        "proto native Cover FindClosestCover(Object agent, vector point, float radius, Object threat, out int slot,"
        " Cover previous);\n"
        "Cover c0; Cover c1; Cover c2; int cn;\n"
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
        "class CombatSolverBase\n{\n}\n"
        "class CombatSolver\n{\n proto native Object GetParent();\n}\n"
        "class CombatSequence\n{\n proto native Object GetParent();\n proto native void SetParent(Object parent);\n"
        " proto native Object GetTarget();\n proto native void SetTarget(Object target);\n"
        " proto native void SetMovementTarget(vector point);\n}\n"
        "class TacticBase\n{\n}\n"
        "class Tactic\n{\n"
        " proto native void GetManagedObjects(out ObjectHandlerBase handlers[], out int count);\n"
        " proto native void SetPlayer(Player side);\n proto native Player GetPlayer();\n"
        " proto native void AssignObject(ObjectHandlerBase handler);\n"
        " proto native void BorrowObject(ObjectHandlerBase handler);\n"
        " proto native int RemoveManagedObject(ObjectHandlerBase handler);\n"
        " proto native int ReturnObject(ObjectHandlerBase handler);\n"
        " proto native void DropAllObjects();\n proto native void ReturnAllObjects();\n"
        " proto native int Manages(ObjectHandlerBase handler);\n proto native string GetName();\n}\n"
        "class Rec\n{\n ObjectHandlerBase handler;\n Tactic tactic;\n}\n"
        "class TacticsManagerBase\n{\n}\n"
        "class TacticsManager\n{\n"
        " proto native void GetManagedObjects(out Rec records[], out int count);\n"
        " proto native void GetUnassignedObjects(out ObjectHandlerBase handlers[], out int count);\n"
        " proto native void GetTactics(out Tactic tactics[], out int count);\n"
        " proto native Player GetPlayer();\n proto native void AddTactic(Tactic tactic);\n"
        " proto native int RemoveTactic(Tactic tactic);\n"
        " proto native int NotifyObjectAssigned(ObjectHandlerBase handler);\n"
        " proto native ObjectHandlerBase NotifyObjectAssignedAt(int index);\n"
        " proto native void ManageObject(class record);\n}\n"
        "class FightGroupBase\n{\n}\n"
        "class FightGroup\n{\n proto native Object GetAttackTarget();\n}\n"
        "class FuzzTactic extends Tactic\n{\n int valid;\n"
        " int Validate()\n {\n  return valid;\n }\n int Needs(ObjectHandlerBase h)\n {\n  return valid;\n }\n"
        " void OnRemoveObject(ObjectHandlerBase h)\n {\n  if (h)\n   h.ClearAllActions();\n }\n}\n"
        "class FuzzManager extends TacticsManager\n{\n void GenerateTactics()\n {\n"
        "  ObjectHandlerBase free[4];\n  int n;\n  GetUnassignedObjects(free, n);\n }\n}\n"
        "class FuzzGroup extends FightGroup\n{\n}\n"
        "class FuzzSolver extends CombatSolver\n{\n}\n"
        "class TargetSelectorBase\n{\n}\n"
        "class TargetSelector\n{\n proto native Object GetParent();\n}\n"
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
        "a1;\nUnitAction a2; UnitAction a3;\nMultiObjectHandler g0; MultiObjectHandler g1;\nObjectHandlerBase h0;\nListener l0;\n"
        "Object k1[1]; Object k4[4]; Object k7[7];\nint k1n; int k4n; int k7n;\n"
        "FuzzManager m0;\nFuzzTactic t0;\nFuzzGroup fg0;\nFuzzSolver cs0;\nCombatSequence sq0;\n"
        "Tactic q1[1]; int q1n;\nObjectHandlerBase e1[1]; ObjectHandlerBase e4[4]; int e1n; int e4n;\n"
        "Rec c7[7]; int c7n;\n"
        // Prices by the input's values: refusing all, or by distance.
        "class FuzzSelector extends TargetSelector\n{\n"
        " float PriceTarget(Object t, float d, float r, int a, int e, int v)\n {\n"
        "  if (i1 & 1)\n   return -1.0;\n  if (a)\n   return f0 - d + r;\n  return f0 - d;\n }\n"
        " void OnAfterPrice(Object t)\n {\n  if (t)\n   i3 = t.GetNumAttackers();\n }\n}\n"
        "FuzzSelector ts0;\n"
        "class Memory\n{\n proto native int WriteNeed(ExpertBase expert, int type, int first, int second, int priority);\n"
        " proto native int WriteSolution(ExpertBase expert, int first, int second, int third, int priority);\n"
        " proto native int GetNeedsByExpert(ExpertBase expert, out int needs[], out int count);\n"
        " proto native int GetNeedsByType(int type, out int needs[], out int count);\n"
        " proto native void RemoveNeedsByExpert(ExpertBase expert, int type);\n"
        " proto native void RemoveSolutionByExpert(ExpertBase expert);\n}\n"
        "class ExpertBase\n{\n}\nclass Expert\n{\n proto native int GetLastSolution(out int solution[]);\n}\n"
        "int xhooks;\n"
        "class Probe extends Expert\n{\n void AnalyzeNeeds(Memory memory)\n {\n  xhooks = xhooks + 1;\n"
        "  memory.WriteNeed(this, xhooks, 1, 2, i1);\n }\n"
        " void AnalyzeProposals(Memory memory)\n {\n  memory.WriteSolution(this, i2, i3, i1, i3);\n }\n"
        " void RunSolution(int a, int b, int c)\n {\n  xhooks = xhooks + a;\n }\n"
        " void OnControlLost()\n {\n  xhooks = xhooks + 1;\n }\n}\n"
        "Memory xm0; Memory xmm; Expert xe0; Expert xe1; Expert xs0;\n"
        "int xq1[1]; int xq4[4]; int xq9[9]; int xq1n; int xq4n; int xq9n; int xqc; int xl1[1]; int xl3[3];\n";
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

// A world whose every line is clear and measures what the input last set.
struct OpenWorld : tideai::LineOfSightWorld {
    float value = 0.0f;
    bool TraceLine(const Vector3&, const Vector3&, std::uint32_t, EntityTraceFilter*, float* out,
                   std::uint32_t) override
    {
        *out = value;
        return true;
    }
    bool AcceptEntity(Entity*, const ::Object*, const ::Object*) override { return true; }
};

// Open ground: a node wherever one is asked for, at that point.
class OpenGround : public NavGraph {
public:
    void AddLink(int, int, int) override {}
    void ForEachOpenCell(ObstacleLayer&) const override {}
    int FindNode(const Vector3& position, float, float, const NavUnit*, bool, bool, const MoveRequest&) const override
    {
        m_last = position;
        return 0;
    }
    void GetNodePosition(Vector3& out, int) const override { out = m_last; }
    int GetNeighbours(int, NeighbourLink*, const NavUnit*, const MoveRequest&) const override { return 0; }
    float EstimateCost(const NodeRef&, const NodeRef&) const override { return 0.0f; }
    void StampObstacle(const StampShape&, int) override {}
    void RemoveObstacle(const StampShape&, int) override {}
    void SetObstacleBlocking(StampShape&, int, bool) override {}
    bool IsStraightPathClear(const Vector3&, const Vector3&, bool, const NavUnit*) const override { return true; }
    void FloodFill(NavProgress*) override {}
    int GetGraphKind() const override { return 7; }

private:
    mutable Vector3 m_last{0.0f, 0.0f, 0.0f};
};

// The manager's cover world over the open ground, every object type's
// template the first object.
class GroundCoverWorld : public AICoverWorld {
public:
    GroundCoverWorld(tideai::AIManager& manager, const NavUnit* agent) : AICoverWorld(manager), m_agent(agent) {}
    const NavUnit* FindCoverTemplate(int) const override { return m_agent; }
    const NavGraph* GetCoverGraph() const override { return &m_ground; }

private:
    const NavUnit* m_agent;
    OpenGround m_ground;
};

// The game's weapon behind a record: answers the input sets.
struct FuzzWeapon : AIWeaponInterface {
    bool ready = true;
    bool canFire = true;
    float timeToHit = 0.0f;
    Vector3 muzzle{0.0f, 0.0f, 0.0f};
    bool CanFire() override { return canFire; }
    float GetTimeToHit(const Vector3&) override { return timeToHit; }
    bool IsOnTarget() override { return ready; }
    void GetMuzzle(Vector3& out) override { out = muzzle; }
};

// The owner of an object's weapon records: the object, as the scripts see
// it.
struct WeaponOwner : AIWeaponOwner {
    ::Object* object = nullptr;
    void AddWeapon(AIWeapon*) override {}
    void RemoveWeapon(AIWeapon*) override {}
    void AddWeaponReference() override {}
    void ReleaseWeaponReference() override {}
    float GetReactionDelay() const override { return 0.0f; }
    Instance* GetScriptObject() override { return object; }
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
    std::unique_ptr<ExpertSet> experts;
    Instance* stranger = nullptr;
    OpenWorld sight;
    tideai::LineOfSightTester tester{&sight, 11405.0f};
    // One weapon record per object, each with its game weapon and matrix.
    WeaponOwner weaponOwners[kObjects];
    FuzzWeapon gameWeapons[kObjects];
    Matrix43 weaponMatrices[kObjects];
    std::unique_ptr<AIWeapon> weapons[kObjects];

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
            // Zones: none, one point, or a point and a sphere (the default
            // the second); every other object sees.
            tideai::TargetingComponent& tc = object->GetTargeting();
            if (i % 3 >= 1)
                tc.AddHitZone(std::make_unique<tideai::PointHitZone>(Vector3(1.0f, 0.0f, 0.0f), object, "hitzone_a"));
            if (i % 3 == 2) {
                tc.AddHitZone(std::make_unique<tideai::SphereHitZone>(Vector3(0.0f, 0.0f, 2.0f), 3.0f, object, nullptr));
                tc.SetDefaultHitZone(1);
            }
            if (i % 2 == 0)
                tc.SetVisibilityTester(&tester);
            // The scripts' "Object" instance, whose natives the calls reach.
            object->Init(module->FindClass("Object"));
            manager->AddObject(object);
            objects.push_back(object);
            weaponOwners[i].object = object;
            weapons[i] = std::make_unique<AIWeapon>(&weaponOwners[i], 100.0f, int(i), module);
            weaponMatrices[i].SetIdentity();
            weapons[i]->SetWeaponMatrix(&weaponMatrices[i]);
            if (i % 3 != 1)
                weapons[i]->SetWeaponInterface(&gameWeapons[i]);
            weapons[i]->SetAmmo(0, 30, 60);
            weapons[i]->Refill();
            tc.RegisterWeapon(weapons[i].get());
            if (i % 2 == 0)
                tc.SetTargetSelector(dynamic_cast<tideai::TargetSelectorBase*>(module->New("FuzzSelector", true, object)));
        }
        for (unsigned i = 0; i < kWaypoints; ++i) {
            waypoints[i] = std::make_unique<WPInst>();
            // Bit 3 (with bit 0, a waypoint cover) on the later ones.
            waypoints[i]->SetUp(Vector3(100.0f + 20.0f * float(i), 120.0f, float(i)), 60.0f * float(i), 120.0f, 0.0f,
                                (i % 4) | (i >= 3 ? 8u : 0u));
            waypoints[i]->Init(module->FindClass("WPInst"));
            manager->AddWaypoint(waypoints[i].get());
        }
        auto search = std::make_unique<CoverSearch>(std::make_unique<GroundCoverWorld>(*manager, objects[0]));
        search->RegisterAgentSize(objects[0]->GetType(), AAB(-32.0f, -32.0f, 0.0f, 32.0f, 32.0f, 64.0f));
        search->RegisterAgentSize(2, AAB(-128.0f, -128.0f, 0.0f, 128.0f, 128.0f, 96.0f));
        manager->SetCoverSearch(std::move(search));
        route = std::make_unique<RouteInst>(module, "patrol");
        for (unsigned i = 0; i < 3; ++i)
            route->AddNode("node", Vector3(100.0f + 200.0f * float(i), 300.0f, 0.0f));
        experts = std::make_unique<ExpertSet>(module);
        for (const char* name : {"xe0", "xe1"}) {
            auto* expert = dynamic_cast<ExpertBase*>(module->New("Probe", true, nullptr));
            if (!expert || !experts->AddExpert(expert))
                std::abort();
            module->GetVariable(name)->value.SetPtr(static_cast<Instance*>(expert));
        }
        stranger = module->New("Probe", true, nullptr);
        module->GetVariable("xs0")->value.SetPtr(stranger);
        module->GetVariable("xm0")->value.SetPtr(static_cast<Instance*>(&experts->GetMemory()));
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
    // A cover the search handed out is one of its live covers.
    for (const char* name : {"c0", "c1"})
        if (auto* cover = static_cast<Instance*>(setup.module->GetVariable(name)->value.p);
            cover && !Cover::FromInstance(cover))
            std::abort();
    // The need copies within their arrays of four-int needs.
    const char* const needCounts[] = {"xq1n", "xq4n", "xq9n"};
    const int needRoom[] = {0, 1, 2};
    for (unsigned a = 0; a < 3; ++a) {
        const int count = setup.module->GetVariable(needCounts[a])->value.i;
        if (count < 0 || count > needRoom[a])
            std::abort();
    }
    // The memory: only the set's experts, one solution each, in order.
    const Memory& memory = setup.experts->GetMemory();
    const std::vector<ExpertBase*>& experts = setup.experts->GetExperts();
    if (memory.GetSolutions().size() > experts.size())
        std::abort();
    for (const auto* list : {&memory.GetNeeds(), &memory.GetSolutions()})
        for (std::size_t i = 0; i < list->size(); ++i) {
            const MemoryEntry& entry = (*list)[i];
            if (std::find(experts.begin(), experts.end(), entry.expert) == experts.end())
                std::abort();
            if (i > 0 && ((*list)[i - 1].record.priority < entry.record.priority ||
                          ((*list)[i - 1].record.priority == entry.record.priority &&
                           (*list)[i - 1].sequence < entry.sequence)))
                std::abort();
        }
}

// The script's tactics manager updates (its records checked, invalid
// tactics deleted), and the arrays its natives and its tactic's filled
// stay within their sizes.
void CheckTactics(const Setup& setup)
{
    if (auto* manager = dynamic_cast<TacticsManagerBase*>(
            static_cast<Instance*>(setup.module->GetVariable("m0")->value.p)))
        manager->Update();
    const char* const counts[] = {"q1n", "e1n", "e4n", "c7n"};
    const int sizes[] = {1, 1, 4, 7};
    for (unsigned a = 0; a < 4; ++a) {
        const int count = setup.module->GetVariable(counts[a])->value.i;
        if (count < 0 || count > sizes[a])
            std::abort();
    }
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
        switch (kind % 14) {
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
        case 9:
            // A time near the last run, far from it, or not a number.
            setup->experts->Update(in.Bits());
            CheckArrays(*setup);
            break;
        case 11: {
            // A weapon slot takes a record (or none); the record's weapon
            // gets its answers, ranges and firing point from the input.
            const uint8_t pick = in.Byte() % (kObjects + 1);
            module->GetVariable(slot & 1 ? "aw1" : "aw0")
                ->value.SetPtr(pick < kObjects ? static_cast<Instance*>(setup->weapons[pick].get()) : nullptr);
            if (pick == kObjects)
                break;
            FuzzWeapon& game = setup->gameWeapons[pick];
            const uint8_t flags = in.Byte();
            game.ready = flags & 1;
            game.canFire = flags & 2;
            game.timeToHit = in.Bits();
            float values[9];
            for (float& value : values)
                value = in.Bits();
            game.muzzle = Vector3(values[0], values[1], values[2]);
            setup->weaponMatrices[pick][3] = Vector3(values[3], values[4], values[5]);
            setup->weapons[pick]->SetRanges(values[6], values[7], values[8]);
            if (flags & 4)
                setup->weapons[pick]->OnShot(in.Bits());
            break;
        }
        case 12: {
            // The object's sensors show the objects a byte picks (the
            // object itself and repeats among them); one of them hits it,
            // and an ally aims at another.
            ::Object* object = setup->objects[slot % kObjects];
            const uint8_t mask = in.Byte();
            std::vector<::Object*> seen;
            for (unsigned i = 0; i < 8; ++i)
                if (mask & (1u << i))
                    seen.push_back(setup->objects[(slot + i) % kObjects]);
            if (mask & 0x80)
                seen.push_back(object);
            tideai::TargetingComponent& tc = object->GetTargeting();
            tc.UpdateSightings(seen);
            const uint8_t hit = in.Byte();
            tc.ApplyDamage(in.Bits(), hit < kObjects ? setup->objects[hit] : nullptr);
            tc.RecordEngagement(setup->objects[in.Byte() % kObjects]);
            break;
        }
        case 10: {
            // A zone taken out of or back into the choices; a line's measure.
            tideai::HitZone* zone = setup->objects[slot % kObjects]->GetTargeting().GetHitZone(in.Byte() % 3);
            if (zone)
                zone->SetActive(!zone->IsActive());
            setup->sight.value = in.Bits();
            break;
        }
        default:
            module->CallFunction(("F" + std::to_string(slot % kNumCalls)).c_str());
            CheckArrays(*setup);
            CheckTactics(*setup);
            break;
        }
    }
    // The next input starts from the same world.
    for (StillObject* object : setup->objects) {
        object->SetHealth(1.0f);
        tideai::TargetingComponent& tc = object->GetTargeting();
        tc.Clear();
        tc.SetAttackable(true);
        tc.SetAttacking(true);
        for (int i = 0; i < tc.GetHitZoneCount(); ++i)
            tc.GetHitZone(i)->SetActive(true);
    }
    setup->sight.value = 0.0f;
    for (auto& waypoint : setup->waypoints)
        waypoint->Unlock();
    for (ExpertBase* expert : setup->experts->GetExperts()) {
        setup->experts->GetMemory().RemoveNeedsByExpert(expert, -1);
        setup->experts->GetMemory().RemoveSolutionByExpert(expert);
    }
    return 0;
}
