// The natives of the AI scripts and the objects they make. Written by scripts/gen_bridge.py from its table; do not edit.

// An action for a unit's plan.
class UnitAction
{
}

// A group of AI objects.
class MultiObjectHandler
{
}

proto native int DrawPoint(vector point, int colour, float size);
proto native int DrawLine(vector from, vector to, int colour, float size);
proto native vector FindClosestReachable(vector position, float radius, Object agent);
proto native int CanPath(Object agent, vector target);
proto native Route FindRouteByName(string name);
proto native UnitAction CreateAssistAction(Object object);
proto native UnitAction CreateHelpAction(Object object);
proto native UnitAction CreateAttackAction(Object object, int number);
proto native UnitAction CreateCarrierLandAction();
proto native MultiObjectHandler CreateEmptyGroup();
proto native void ShowInGlobalWidget(MultiObjectHandler list);
proto native void WriteToUnitWidget(int unit, int line, int value);
