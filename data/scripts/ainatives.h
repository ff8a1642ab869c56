// The natives of the AI scripts and the objects they make. Written by scripts/gen_bridge.py from its table; do not edit.

class RouteInst;

// An action for a unit's plan.
class UnitAction
{
}

// The base of the AI's object handlers, through which the scripts order AI objects.
class ObjectHandlerBase
{
    proto native void PlanAction(class action, int append, int replace);
    proto native void ClearAllActions();
    proto native int HasActions();
    proto native ObjectHandlerBase GetTopParent();
    proto native int BuildObjectList(out Object list[]);
    proto native void SetStance(int stance);
    proto native void SetParent(ObjectHandlerBase parent);
    proto native vector GetPosition();
    proto native float GetCoherency();
    proto native int GetType();
    proto native int GetAttackers(out Object list[]);
    proto native int GetAllies(out Object list[]);
    proto native int GetFoes(out Object list[]);
    proto native void SetCombatBehavior(int behaviour);
    proto native void RegisterDestroyCallback(class instance, string method);
    proto native void RemoveAllCallbacks(class instance);
}

// The handler of one AI object and its plan.
class SingleObjectHandler extends ObjectHandlerBase
{
}

// A handler of handlers: its orders go to each of them.
class MultiObjectHandler extends ObjectHandlerBase
{
}

// A multi-object handler whose members move in formation behind a leader.
class SquadHandler extends MultiObjectHandler
{
    proto native int Build(int formation);
    proto native void Disband();
    proto native void TempDisband();
    proto native void Regroup();
    proto native Object GetLeader();
}

// A node of a route: where it lies, the nodes before and after it, its route.
class RouteNode
{
    proto native vector GetPosition();
    proto native RouteNode GetNextNode();
    proto native RouteNode GetPrevNode();
    proto native RouteInst GetParent();
    proto native string GetName();
}

// A route made from a route of the world: its nodes and settings.
class RouteInst
{
    proto native RouteNode GetFirstNode();
    proto native int GetCapacity();
    proto native int GetUnitFilter();
    proto native string GetName();
    proto native int GetLength();
}

// A waypoint made from a way point of the world.
class WPInst
{
    proto native vector GetPosition();
    proto native void Lock();
    proto native void Unlock();
    proto native int ProvidesCover(vector point);
    proto native int IsGoodForSnipe(vector point);
}

// The AI's record of a weapon an AI object carries.
class AIWeapon
{
    proto native Object GetParent();
    proto native int GetRemainingMagazineAmmo();
    proto native int GetRemainingBackupAmmo();
    proto native int GetMagazineCapacity();
    proto native int GetBackupAmmoCapacity();
    proto native int GetAmmoType();
    proto native float GetCadence();
    proto native int GetType();
    proto native float GetSpread();
    proto native float GetMinShootRange();
    proto native float GetMaxShootRange();
    proto native float GetOptimalShootRange();
    proto native void EnableAutoFire(int on);
    proto native void EnableFire();
    proto native int CanFire();
    proto native float ComputeRangeMod(Object target);
    proto native float GetTimeToHit(vector position);
    proto native int HasLoS(Object target);
}

proto native int DrawPoint(vector point, int colour, float size);
proto native int DrawLine(vector from, vector to, int colour, float size);
proto native vector FindClosestReachable(vector position, float radius, Object agent);
proto native int CanPath(Object agent, vector target);
proto native RouteInst FindRouteByName(string name);
proto native UnitAction CreateAssistAction(Object object);
proto native UnitAction CreateHelpAction(Object object);
proto native UnitAction CreateAttackAction(Object object, int number);
proto native UnitAction CreateCarrierLandAction();
proto native UnitAction CreateMovementAction(vector point);
proto native UnitAction CreateIMovementAction(vector point);
proto native UnitAction CreateRouteFollowAction(RouteInst route, int forward, int flag, int startNode, int endNode);
proto native MultiObjectHandler CreateEmptyGroup();
proto native void ShowInGlobalWidget(MultiObjectHandler list);
proto native void WriteToUnitWidget(int unit, int line, int value);
