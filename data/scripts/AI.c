// The AI's scripts: the deciders the AI's native classes leave to them (a
// combat solver and sequence, a tactic and its manager, an expert, a target
// selector, a fight group), one behaviour, the fight group the AI asks for
// when two or more attack one target, the world's routes walked by name
// once the AI has made them, told in the log, the island crossing that
// the game hands its landed units to, each side's squad that the test
// world's Roridus form along their side's route, and the island AI's
// tactics manager and tactics, and the advisors of the sides' strategic
// AIs.
#include "scripts/ainatives.h"

// A side of the battle.
class Player
{
    proto native int IsEnemyOf(Player other);
    proto native string GetName();
}

// A place an agent can take cover in, with a few slots: one agent each.
class Cover
{
    proto native int ProvidesCover(Object agent, vector threat, int slot);
    proto native vector GetRealCover(int slot, vector threat);
    proto native int LockCoverSlot(int slot, Object locker);
    proto native void UnlockCoverSlot(int slot);
    proto native void NotifyUsed();
}

proto native int QueryUnitsBySphere(vector centre, float radius, out Object units[], out int count);
proto native int QueryUnitsBySphereEx(vector centre, float radius, Player side, int includeEnemies, int includeOthers, int movingOnly, out Object units[], out int count);
proto native float GetHeight(vector point);
proto native vector FindClosestWayPoint(vector centre, float radius, WPInst excluded);
proto native Cover FindClosestCover(Object agent, vector point, float radius, Object threat, out int slot, Cover previous);
proto native WPInst FindClosestCoverPoint(vector centre, float radius, Object threat, WPInst excluded);
proto native WPInst FindClosestSnipePoint(vector centre, float radius, Object threat, WPInst excluded);
proto native SquadHandler CreateEmptySquad();

// The AI's native classes, each given its body before a class derives
// from it, bases first.
class CombatSolverBase
{
}

class CombatSolver
{
    proto native Object GetParent();
}

class CombatSequence
{
    proto native Object GetParent();
    proto native void SetParent(Object parent);
    proto native Object GetTarget();
    proto native void SetTarget(Object target);
    proto native void SetMovementTarget(vector point);
}

class TacticBase
{
}

class Tactic
{
    proto native void GetManagedObjects(out ObjectHandlerBase handlers[], out int count);
    proto native void SetPlayer(Player side);
    proto native Player GetPlayer();
    proto native void AssignObject(ObjectHandlerBase handler);
    proto native void BorrowObject(ObjectHandlerBase handler);
    proto native int RemoveManagedObject(ObjectHandlerBase handler);
    proto native int ReturnObject(ObjectHandlerBase handler);
    proto native void DropAllObjects();
    proto native void ReturnAllObjects();
    proto native int Manages(ObjectHandlerBase handler);
    proto native string GetName();
}

class TacticsManagerBase
{
}

class TacticsManager
{
    proto native void GetManagedObjects(out class records[], out int count);
    proto native void GetUnassignedObjects(out ObjectHandlerBase handlers[], out int count);
    proto native void GetTactics(out Tactic tactics[], out int count);
    proto native Player GetPlayer();
    proto native void AddTactic(Tactic tactic);
    proto native int RemoveTactic(Tactic tactic);
    proto native int NotifyObjectAssigned(ObjectHandlerBase handler);
    proto native ObjectHandlerBase NotifyObjectAssignedAt(int index);
    proto native void ManageObject(class record);
}

// The experts' blackboard of needs and solutions.
class Memory
{
    proto native int WriteNeed(ExpertBase expert, int type, int first, int second, int priority);
    proto native int WriteSolution(ExpertBase expert, int first, int second, int third, int priority);
    proto native int GetNeedsByExpert(ExpertBase expert, out int needs[], out int count);
    proto native int GetNeedsByType(int type, out int needs[], out int count);
    proto native void RemoveNeedsByExpert(ExpertBase expert, int type);
    proto native void RemoveSolutionByExpert(ExpertBase expert);
}

class ExpertBase
{
}

class Expert
{
    proto native int GetLastSolution(out int solution[]);
}

class TargetSelectorBase
{
}

class TargetSelector
{
    proto native Object GetParent();
}

class Behavior
{
}

class FightGroupBase
{
}

class FightGroup
{
    proto native Object GetAttackTarget();
}

class DefaultCombatSolverBase extends CombatSolverBase
{
}

// Keeps its unit where it stands and tells the log of each new target.
class DefaultCombatSolver extends CombatSolver
{
    int changes;

    void OnTargetChanged(Object old, Object target)
    {
        changes = changes + 1;
        Print("AI script: combat solver target changed");
    }

    vector Process(Object target, int zone)
    {
        vector stay;
        return stay;
    }
}

// The units' combat solvers, one class a unit type: each leaves its unit
// to the orders it has while it attacks (its point is none) and tells the
// log of the first target it takes after having none.
class UnitCombatSolver extends CombatSolver
{
    void OnTargetChanged(Object old, Object target)
    {
        if (!old)
            Print("AI script: unit combat solver engages a target");
    }

    vector Process(Object target, int zone)
    {
        vector none;
        return none;
    }
}

class TurretCombatSolver extends UnitCombatSolver
{
}

class RoriduCombatSolver extends UnitCombatSolver
{
}

class DroneCombatSolver extends UnitCombatSolver
{
}

class RizirCombatSolver extends UnitCombatSolver
{
}

class DefaultSoldierCombatSolver extends UnitCombatSolver
{
}

class DefaultCombatSequence extends CombatSequence
{
}

class DefaultTacticBase extends TacticBase
{
}

// A tactic that keeps every handler given to it, counting its updates.
class DefaultTactic extends Tactic
{
    int updates;

    int Validate()
    {
        return 1;
    }

    int Needs(ObjectHandlerBase handler)
    {
        return 1;
    }

    void OnAssignObject(ObjectHandlerBase handler)
    {
        Print("AI script: tactic takes a handler");
    }

    void Update()
    {
        updates = updates + 1;
    }
}

// The manager's record of a handler's assignment: the handler, then the
// tactic it works for.
class TacticAssignment
{
    ObjectHandlerBase handler;
    Tactic tactic;
}

class DefaultTacticsManagerBase extends TacticsManagerBase
{
}

// Makes one tactic and hands it every handler that no tactic holds.
class DefaultTacticsManager extends TacticsManager
{
    Tactic main;

    void GenerateTactics()
    {
        if (!main)
        {
            main = new DefaultTactic;
            main.SetPlayer(GetPlayer());
            AddTactic(main);
        }
        ObjectHandlerBase free[16];
        int count;
        int i;
        GetUnassignedObjects(free, count);
        for (i = 0; i < count; i++)
        {
            TacticAssignment record = new TacticAssignment;
            record.handler = free[i];
            record.tactic = main;
            main.AssignObject(free[i]);
            ManageObject(record);
            NotifyObjectAssigned(free[i]);
        }
    }
}

// A side's tactic: it keeps every handler given to it and counts its
// updates.
class SideTactic extends Tactic
{
    int updates;

    int Validate()
    {
        return 1;
    }

    int Needs(ObjectHandlerBase handler)
    {
        return 1;
    }

    void Update()
    {
        updates = updates + 1;
    }
}

// The tactics manager the game makes for each side with an AI player: one
// tactic, to which it assigns each squad its side's units form, told in
// the log.
class SideTacticsManager extends TacticsManager
{
    SideTactic main;

    void GenerateTactics()
    {
        if (!main)
        {
            main = new SideTactic;
            main.SetPlayer(GetPlayer());
            AddTactic(main);
        }
    }

    void TakeSquad(ObjectHandlerBase squad)
    {
        GenerateTactics();
        if (!squad || main.Manages(squad))
            return;
        TacticAssignment record = new TacticAssignment;
        record.handler = squad;
        record.tactic = main;
        main.AssignObject(squad);
        ManageObject(record);
        NotifyObjectAssigned(squad);
        string managed = "not managed";
        if (main.Manages(squad))
            managed = "managed";
        Print("AI script: side tactics manager of " + GetPlayer().GetName() + " assigns its squad to a tactic, " + managed);
    }
}

// The sides' tactics managers, told by the game as it makes them and
// forgotten before they go.
SideTacticsManager sideManagers[8];
int sideManagerCount;

void AddSideTacticsManager(SideTacticsManager manager)
{
    if (sideManagerCount < 8 && manager && manager.GetPlayer())
    {
        sideManagers[sideManagerCount] = manager;
        sideManagerCount = sideManagerCount + 1;
    }
}

void ForgetSideTacticsManagers()
{
    SideTacticsManager none;
    int i;
    for (i = 0; i < sideManagerCount; i++)
        sideManagers[i] = none;
    sideManagerCount = 0;
}

// The squad goes to the tactics manager of the side of that name, if the
// side has one.
void HandSquadToSide(ObjectHandlerBase squad, string side)
{
    int i;
    for (i = 0; i < sideManagerCount; i++)
    {
        if (sideManagers[i] && sideManagers[i].GetPlayer().GetName() == side)
        {
            sideManagers[i].TakeSquad(squad);
            return;
        }
    }
}

class DefaultExpertBase extends ExpertBase
{
}

class DefaultExpert extends Expert
{
}

class DefaultTargetSelectorBase extends TargetSelectorBase
{
}

class DefaultTargetSelector extends TargetSelector
{
}

class DefaultFightGroupBase extends FightGroupBase
{
}

// Counts its members as they come and go, and tells the log of its first
// update.
class DefaultFightGroup extends FightGroup
{
    int members;
    int processed;

    void OnMemberAdded(Object member)
    {
        members = members + 1;
        Print("AI script: fight group member added");
    }

    void OnMemberRemoved(Object member)
    {
        members = members - 1;
    }

    void Process()
    {
        processed = processed + 1;
        if (processed == 1)
            Print("AI script: fight group processes its " + itoa(members) + " members");
    }
}

// Keeps its agents where they are: it only counts its updates.
class HoldBehavior extends Behavior
{
    int updates;

    void Update()
    {
        updates = updates + 1;
    }
}

// A pair of experts: the scout asks for the ground to be watched, the
// guard offers to watch it, as often as the scout asks. Need type 1: watch
// the ground.

class ScoutExpert extends Expert
{
    int asked;

    void AnalyzeNeeds(Memory memory)
    {
        memory.RemoveNeedsByExpert(this, 1);
        if (memory.WriteNeed(this, 1, 0, 0, 5))
            asked = asked + 1;
        if (asked == 1)
            Print("AI script: scout expert writes a need to watch the ground");
    }
}

class GuardExpert extends Expert
{
    int watches;

    void AnalyzeProposals(Memory memory)
    {
        int needs[16];
        int count;
        memory.GetNeedsByType(1, needs, count);
        if (count > 0)
            memory.WriteSolution(this, 1, count, 0, needs[3]);
        else
            memory.RemoveSolutionByExpert(this);
    }
    void RunSolution(int kind, int count, int unused)
    {
        watches = watches + 1;
        int solution[3];
        string last = "no last solution";
        if (GetLastSolution(solution))
            last = "last solution " + itoa(solution[0]);
        if (watches == 1)
            Print("AI script: guard expert watches, " + itoa(count) + " asked, " + last);
    }
    void OnControlLost()
    {
        Print("AI script: guard expert lost control");
    }
}

// The fight group of the objects that attack the target.
FightGroup NewFightGroup(Object target)
{
    Print("AI script: NewFightGroup");
    return new DefaultFightGroup;
}

int aiStarts;

void AIStart()
{
    aiStarts = aiStarts + 1;
}

void WalkRoute(string name)
{
    RouteInst route = FindRouteByName(name);
    if (!route)
    {
        Print("AI script: no route " + name);
        return;
    }
    string line = "route " + route.GetName() + " of " + itoa(route.GetLength()) + " nodes";
    line = line + ", capacity " + itoa(route.GetCapacity()) + ", unit filter " + itoa(route.GetUnitFilter()) + ":";
    RouteNode first = route.GetFirstNode();
    RouteNode node = first;
    int steps = 0;
    while (node && steps < route.GetLength())
    {
        line = line + " " + node.GetName();
        node = node.GetNextNode();
        steps = steps + 1;
    }
    if (node && node == first)
        line = line + " (back to " + first.GetName() + ")";
    Print("AI script: " + line);
}

// Cover for the agent within 2048 of the point from the first other AI
// object within 4096 of it: the slot found, or that there is none, told in
// the log.
void SeekCover(Object agent, vector at)
{
    Object units[8];
    int count;
    int i;
    QueryUnitsBySphere(at, 4096, units, count);
    Object threat;
    for (i = 0; i < count; i++)
    {
        if (!threat && units[i] != agent)
            threat = units[i];
    }
    if (!threat)
    {
        Print("FindClosestCover: no threat within 4096 of the crossing");
        return;
    }
    int slot = -1;
    Cover previous;
    Cover cover = FindClosestCover(agent, at, 2048, threat, slot, previous);
    if (cover)
        Print("FindClosestCover: cover at the crossing in slot " + itoa(slot));
    else
        Print("FindClosestCover: no cover within 2048 of the crossing from its threat");
}

// The agent's side's units of its kind within 4096 of it go into a squad,
// ordered along the route; the squad is found again through its members'
// handlers, so no global holds it.
void FormCrossingSquad(Object agent, RouteInst route)
{
    Object units[16];
    int count;
    int i;
    QueryUnitsBySphere(agent.GetPosition(), 4096, units, count);
    SquadHandler squad = CreateEmptySquad();
    if (!squad)
    {
        Print("AI script: no squad for the island crossing");
        return;
    }
    int members = 0;
    for (i = 0; i < count; i++)
    {
        Object unit = units[i];
        ObjectHandlerBase handler;
        if (unit && unit.GetPlayer() == agent.GetPlayer() && unit.GetType() == agent.GetType())
            handler = unit.GetHandler();
        if (handler)
        {
            handler.SetParent(squad);
            members = members + 1;
        }
    }
    ObjectHandlerBase own = agent.GetHandler();
    if (own && own.GetTopParent() != squad)
    {
        own.SetParent(squad);
        members = members + 1;
    }
    string built = "not built";
    if (squad.Build(-1))
        built = "built";
    squad.PlanAction(CreateRouteFollowAction(route, 1, 0, -1, -1), 1, 0);
    string orders = "no orders";
    if (squad.HasActions())
        orders = "ordered along " + route.GetName();
    Print("AI script: squad of " + itoa(members) + " units of the crossing, " + built + ", " + orders);
}

// The island crossing: a landed unit the game hands this behaviour seeks
// cover at the start of the world's route "Crossing", and is asked whether
// it can go by path to its far end; the answers are told in the log.
class IslandCrossing extends Behavior
{
    void OnEnabledForAgent(Object agent)
    {
        RouteInst route = FindRouteByName("Crossing");
        if (!route)
        {
            Print("AI script: no route Crossing for the island crossing");
            return;
        }
        FormCrossingSquad(agent, route);
        RouteNode last = route.GetFirstNode();
        if (last)
            SeekCover(agent, last.GetPosition());
        int steps = 1;
        while (last && last.GetNextNode() && steps < route.GetLength())
        {
            last = last.GetNextNode();
            steps = steps + 1;
        }
        if (!last)
            return;
        string answer = "no";
        if (CanPath(agent, last.GetPosition()))
            answer = "yes";
        Print("AI script: the island crossing can path to " + last.GetName() + ": " + answer);
    }
}

// The test world's piloted units, a Roridu, a Rizir, a drone and a walker
// of each side: each one the game hands this behaviour is sent on by a
// movement action to the point where its way ends, as far on as its kind
// goes; the order is told in the log.
class PilotWay extends Behavior
{
    void OnEnabledForAgent(Object agent)
    {
        string name = agent.GetName();
        vector way = "0 -600 0";
        if (name == "PilotRoriduMe")
            way = "120 0 0";
        if (name == "PilotRoriduEnemy")
            way = "-120 0 0";
        if (name == "WalkerMe")
            way = "100 0 0";
        if (name == "WalkerEnemy")
            way = "-100 0 0";
        agent.PlanAction(CreateMovementAction(agent.GetPosition() + way), 1, 0);
        Print("AI script: " + name + " sent on its way");
    }
}

// The world's route of that name when its start lies within 512 of the
// agent; none otherwise.
RouteInst NearRoute(Object agent, string name)
{
    RouteInst none;
    RouteInst route = FindRouteByName(name);
    if (!route || !route.GetFirstNode())
        return none;
    vector apart = route.GetFirstNode().GetPosition() - agent.GetPosition();
    // Each square on its own: the language combines operands from the
    // left, without precedence.
    float x = apart[0];
    float y = apart[1];
    float z = apart[2];
    float xx = x * x;
    float yy = y * y;
    float zz = z * z;
    float apartSq = xx + yy + zz;
    // 512 squared.
    if (apartSq > 262144)
        return none;
    return route;
}

// A side's squad: the agent, with its side's units of its kind within 128
// of it, goes into a squad built in a formation, ordered along the route
// whose start lies within 512 of it, and then to wait (the leader's own
// wait, queued after the route: its three and a half seconds count from
// now, so that the members close up on their slots once the leader
// stops). An agent already in a squad (its side's squad took it) forms
// none.
class SideSquad extends Behavior
{
    void OnEnabledForAgent(Object agent)
    {
        if (!agent.GetHandler() || agent.GetHandler().GetTopParent() != agent.GetHandler())
            return;
        RouteInst route = NearRoute(agent, "SquadWest");
        if (!route)
            route = NearRoute(agent, "SquadEast");
        if (!route)
        {
            Print("AI script: no squad route near " + agent.GetName());
            return;
        }
        Object units[16];
        int count;
        int i;
        QueryUnitsBySphere(agent.GetPosition(), 128, units, count);
        SquadHandler squad = CreateEmptySquad();
        if (!squad)
        {
            Print("AI script: no squad for the route " + route.GetName());
            return;
        }
        int members = 0;
        for (i = 0; i < count; i++)
        {
            if (units[i].GetPlayer() == agent.GetPlayer() && units[i].GetType() == agent.GetType() && units[i].GetHandler())
            {
                units[i].GetHandler().SetParent(squad);
                members = members + 1;
            }
        }
        string built = "not built";
        if (squad.Build(-1))
            built = "built";
        squad.PlanAction(CreateRouteFollowAction(route, 1, 0, -1, -1), 1, 0);
        Object leader = squad.GetLeader();
        Unit leaderUnit;
        if (leader)
            leaderUnit = leader.GetEntity();
        if (leaderUnit)
            leaderUnit.Wait(3.5, 1);
        Print("AI script: squad of " + itoa(members) + " units along " + route.GetName() + ", " + built + ", then a wait");
        if (agent.GetPlayer())
            HandSquadToSide(squad, agent.GetPlayer().GetName());
    }
}

// The island AI: each island's tactics manager and the four kinds of its
// tactics. The native side reads a tactic's keys into these calls, hands it
// the triggers that watch its ground and tells it of intruders; the
// tactics keep what they are given and tell the log of what they hear.
class IslandTacticsManager extends TacticsManager
{
}

class IslandScriptTactic extends Tactic
{
    UnitRandomizerInstance RandomUnit;
    int ChildTrigCnt;
    int RouteCnt;
    int ReinfTactsCnt;
    int priority;
    int returnToBase;
    int originalPower;
    int intruders;
    int attackReports;

    int Validate()
    {
        return 1;
    }
    void SetBasePriority(int value)
    {
        priority = value;
    }
    void SetReturnToBaseFlag(int value)
    {
        returnToBase = value;
    }
    void SetOriginalPower(int value)
    {
        originalPower = value;
    }
    void RegisterChildTrigger(Trigger trigger)
    {
        ChildTrigCnt = ChildTrigCnt + 1;
    }
    void AssignRoute(RouteInst route)
    {
        RouteCnt = RouteCnt + 1;
    }
    void Reinforce(Tactic other)
    {
        ReinfTactsCnt = ReinfTactsCnt + 1;
    }
    string Kind()
    {
        return "island";
    }
    void OnChildTriggerEntered(Trigger trigger, Object agent)
    {
        intruders = intruders + 1;
        string who = "a unit";
        if (agent)
            who = agent.GetName();
        Print("AI script: " + Kind() + " tactic " + GetName() + ": " + who + " entered " + trigger.GetName() + ", " + itoa(intruders) + " inside");
    }
    void OnChildTriggerLeft(Trigger trigger, Object agent)
    {
        if (intruders > 0)
            intruders = intruders - 1;
        string who = "a unit";
        if (agent)
            who = agent.GetName();
        Print("AI script: " + Kind() + " tactic " + GetName() + ": " + who + " left " + trigger.GetName() + ", " + itoa(intruders) + " inside");
    }
    // Told at every tick while a watched object is under attack: the log
    // hears of the first report.
    void OnGuardedObjectAttacked(Object agent)
    {
        attackReports = attackReports + 1;
        if (attackReports > 1)
            return;
        string who = "an object";
        if (agent)
            who = agent.GetName();
        Print("AI script: " + Kind() + " tactic " + GetName() + ": " + who + " is attacked");
    }
}

// Holds its ground and its routes: how many of each it was given is told
// with its limits.
class GuardTactic extends IslandScriptTactic
{
    string Kind()
    {
        return "guard";
    }
    void SetLimits(int first, int second, int third)
    {
        Print("AI script: guard tactic " + GetName() + " limits " + itoa(first) + " " + itoa(second) + " " + itoa(third));
    }
}

class AmbushTactic extends IslandScriptTactic
{
    string Kind()
    {
        return "ambush";
    }
}

class ReinforcementsTactic extends IslandScriptTactic
{
    int flags;

    string Kind()
    {
        return "reinforcements";
    }
    void SetFlags(int value)
    {
        flags = value;
    }
}

class StrikeBackTactic extends IslandScriptTactic
{
    string Kind()
    {
        return "strike-back";
    }
}

void OnWorldGameData()
{
    WalkRoute("HallPatrol");
    WalkRoute("QuayRun");
    WalkRoute("Crossing");
}

// The advisors of a side's strategic AI, by side ("ZAR_" and "VRN_") and
// role; each reaches its player through MyPlayer.
class ZAR_EmpireAdvisor
{
    VHPlayer MyPlayer;
}

class ZAR_MilitaryAdvisor
{
    VHPlayer MyPlayer;
}

class ZAR_ProductionAdvisor
{
    VHPlayer MyPlayer;
}

class VRN_EmpireAdvisor
{
    VHPlayer MyPlayer;
}

class VRN_MilitaryAdvisor
{
    VHPlayer MyPlayer;
}

class VRN_ProductionAdvisor
{
    VHPlayer MyPlayer;
}
