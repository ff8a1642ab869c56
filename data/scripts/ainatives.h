// The natives of the AI scripts and the objects they make. Written by scripts/gen_bridge.py from its table; do not edit.

// An action for a unit's plan.
class UnitAction
{
}

// A group of AI objects.
class MultiObjectHandler
{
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
