// The AI's scripts: the set-up only counts its start; once the AI has made
// a world's routes, each route of the test world is found by its name and
// walked from its first node, told in the log.
#include "scripts/ainatives.h"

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

void OnWorldGameData()
{
    WalkRoute("HallPatrol");
    WalkRoute("QuayRun");
}
