// The natives of the scripts' "AIWeapon": each runs the weapon record's
// method of the same name. Called on an instance that is no weapon record
// (a script's own instance of the class), a native does nothing and
// answers nothing.
#pragma once

#include <utility>

#include "AILib/AIWeapon.h"
#include "script/qlr_scriptmodule.h"
#include "script/qlr_scriptnative.h"

namespace tideai {

class AIWeaponNatives {
public:
    // Links the record's method as the method of the class.
    template <auto Method> static qlr::Funct* Link(qlr::ScriptModule* module, const char* cls, const char* name)
    {
        return LinkMethod(module, cls, name, Method);
    }

private:
    template <class R, class... A>
    static qlr::Funct* LinkMethod(qlr::ScriptModule* module, const char* cls, const char* name,
                                  R (AIWeapon::*method)(A...))
    {
        using M = R (AIWeapon::*)(A...);
        return module->LinkNativeMethod(cls, name, qlr::NativeCall::Make(&Thunk<M, R, A...>::Call, method),
                                        qlr::native::SignatureOf<R, A...>());
    }
    template <class R, class... A>
    static qlr::Funct* LinkMethod(qlr::ScriptModule* module, const char* cls, const char* name,
                                  R (AIWeapon::*method)(A...) const)
    {
        using M = R (AIWeapon::*)(A...) const;
        return module->LinkNativeMethod(cls, name, qlr::NativeCall::Make(&Thunk<M, R, A...>::Call, method),
                                        qlr::native::SignatureOf<R, A...>());
    }
    template <class M, class R, class... A> struct Thunk {
        static void Call(const qlr::NativeCall& call, qlr::Instance* self, qlr::IVariable** args,
                         qlr::Variable* result)
        {
            M method = call.Target<M>();
            auto* weapon = dynamic_cast<AIWeapon*>(self);
            if (!weapon)
                return;
            qlr::native::Dispatch<R, A...>(
                [weapon, method](auto&&... a) -> R { return (weapon->*method)(std::forward<decltype(a)>(a)...); },
                args, result, std::index_sequence_for<A...>{});
        }
    };
};

} // namespace tideai
