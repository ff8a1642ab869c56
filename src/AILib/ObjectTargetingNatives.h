// The natives of the scripts' "Object" that read and steer its targeting:
// its registered AI weapons, its attackers (all, or those of a recent
// window), the foes and allies it sees, the attackable and attacking flags,
// and the search for its best target. A
// weapon index is either -1 (none) or below the weapon count; any other
// answers null. Lists are written into the script's array up to its size
// (alive objects only) and answer the count written. Called on an
// instance that stands for no AI object, a native answers nothing.
#pragma once

#include "script/qlr_scriptmodule.h"
#include "script/qlr_scriptnative.h"

class Object;

namespace tideai {

class ObjectTargetingNatives {
public:
    static int GetWeaponCount(Object& self);
    static qlr::Instance* GetWeapon(Object& self, int index);
    static void GetAttackers(Object& self, qlr::IVariable** args, qlr::Variable* result);
    static int GetNumAttackers(Object& self);
    // Arguments: the array, then the window in milliseconds.
    static void GetRecentAttackers(Object& self, qlr::IVariable** args, qlr::Variable* result);
    static void GetFoes(Object& self, qlr::IVariable** args, qlr::Variable* result);
    static void GetAllies(Object& self, qlr::IVariable** args, qlr::Variable* result);
    static void SetAttackable(Object& self, bool on);
    static bool IsAttackable(Object& self);
    static void SetAttacking(Object& self, bool on);
    static bool IsAttacking(Object& self);
    static qlr::Instance* FindBestTarget(Object& self, bool requireVisible, bool attackersOnly, float maxRange);
};

} // namespace tideai
