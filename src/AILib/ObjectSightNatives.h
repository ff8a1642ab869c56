// The natives of the scripts' "Object" that read its hit zones and ask
// what it sees: the number and default of its zones, the zone nearest a
// point or hit at it, a zone's name, position and activity, line of sight
// to a target now or from a point, and the aim at a target's zone. A zone
// index is either -1 (none) or below the zone count; any other answers
// false, -1, null or the zero vector and changes nothing. Called on an
// instance that stands for no AI object, a native answers the same.
#pragma once

#include "math/qlr_vector.h"
#include "script/qlr_scriptmodule.h"
#include "script/qlr_scriptnative.h"

class Object;

namespace tideai {

class ObjectSightNatives {
public:
    static bool IsHitZoneActive(Object& self, int zone);
    static int GetNumHitZones(Object& self);
    static int GetDefaultHitZone(Object& self);
    static int PickHitZoneByProximity(Object& self, const qlr::Vector3& point);
    static int FindHitZoneForHitAt(Object& self, const qlr::Vector3& point);
    static const char* GetHitZoneName(Object& self, int zone);
    static qlr::Vector3 GetHitZonePosition(Object& self, int zone);
    static bool IsTargetInLOS(Object& self, qlr::Instance* target);
    static bool WillTargetBeInLOS(Object& self, const qlr::Vector3& from, qlr::Instance* target);
    static void ForceLoSUpdate(Object& self, int what);
    static bool ForceHitZone(Object& self, qlr::Instance* target, int zone);

    // Links one of them as the method of the class.
    template <auto Entry> static qlr::Funct* Link(qlr::ScriptModule* module, const char* cls, const char* name)
    {
        return LinkEntry(module, cls, name, Entry);
    }

private:
    template <class R, class... A>
    static qlr::Funct* LinkEntry(qlr::ScriptModule* module, const char* cls, const char* name,
                                 R (*entry)(Object&, A...))
    {
        return module->LinkNativeMethod(cls, name, qlr::NativeCall::Make(&Thunk<R, A...>::Call, entry),
                                        qlr::native::SignatureOf<R, A...>());
    }
    template <class R, class... A> struct Thunk {
        static void Call(const qlr::NativeCall& call, qlr::Instance* self, qlr::IVariable** args,
                         qlr::Variable* result)
        {
            auto f = call.Target<R (*)(Object&, A...)>();
            Object* object = Self(self);
            if (!object)
                return;
            qlr::native::Dispatch<R, A...>(
                [f, object](auto&&... a) -> R { return f(*object, std::forward<decltype(a)>(a)...); }, args,
                result, std::index_sequence_for<A...>{});
        }
    };
    static Object* Self(qlr::Instance* self);
};

} // namespace tideai
