// The AI's scripts: the deciders the AI's native classes leave to them (a
// combat solver and sequence, a tactic and its manager, an expert, a target
// selector, a fight group), one behaviour, the fight group the AI asks for
// when two or more attack one target, the world's routes walked by name
// once the AI has made them, told in the log, and the island crossing that
// the game hands its landed units to.
#include "scripts/ainatives.h"

// A side of the battle.
class Player
{
    proto native int IsEnemyOf(Player other);
    proto native string GetName();
}

proto native int QueryUnitsBySphere(vector centre, float radius, out Object units[], out int count);
proto native int QueryUnitsBySphereEx(vector centre, float radius, Player side, int includeEnemies, int includeOthers, int movingOnly, out Object units[], out int count);
proto native float GetHeight(vector point);
proto native vector FindClosestWayPoint(vector centre, float radius, WPInst excluded);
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
}

class CombatSequence
{
}

class TacticBase
{
}

class Tactic
{
}

class TacticsManagerBase
{
}

class TacticsManager
{
}

class ExpertBase
{
}

class Expert
{
}

class TargetSelectorBase
{
}

class TargetSelector
{
}

class Behavior
{
}

class FightGroupBase
{
}

class FightGroup
{
}

class DefaultCombatSolverBase extends CombatSolverBase
{
}

class DefaultCombatSolver extends CombatSolver
{
}

class DefaultCombatSequence extends CombatSequence
{
}

class DefaultTacticBase extends TacticBase
{
}

class DefaultTactic extends Tactic
{
}

class DefaultTacticsManagerBase extends TacticsManagerBase
{
}

class DefaultTacticsManager extends TacticsManager
{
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

class DefaultFightGroup extends FightGroup
{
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

// The fight group of the objects that attack the target.
FightGroup NewFightGroup(Object target)
{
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

// The island crossing: a landed unit the game hands this behaviour is
// asked whether it can go by path to the far end of the world's route
// "Crossing"; the answer is told in the log.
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
        RouteNode last = route.GetFirstNode();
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

void OnWorldGameData()
{
    WalkRoute("HallPatrol");
    WalkRoute("QuayRun");
    WalkRoute("Crossing");
}
