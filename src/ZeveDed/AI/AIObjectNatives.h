// The natives of the scripts' AI "Object" beyond its class object's own:
// its agent type, entity and life, and the operations of the handler that
// plans for it (AIObjectAccess). Link binds them in the module that
// declares the class; LinkMethod binds a further one answered by a
// function that takes the object first. A native that does not bind is
// logged. Only a module whose "Object" is bound to the AI objects
// (AIObjectClass) may have them linked.
#pragma once

#include <utility>

#include "core/qlr_logseam.h"
#include "script/qlr_scriptmodule.h"
#include "script/qlr_scriptnative.h"

namespace game {

class EntityAI;

class AIObjectNatives {
public:
    static void Link(qlr::ScriptModule* module);

    template <class R, class... A>
    static void LinkMethod(qlr::ScriptModule* module, const char* name, R (*entry)(EntityAI&, A...))
    {
        if (!module->LinkNativeMethod("Object", name, qlr::NativeCall::Make(&Thunk<R, A...>::Call, entry),
                                      qlr::native::SignatureOf<R, A...>()))
            qlr::LogSeamF(3, "Cannot link native Object.%s", name);
    }

private:
    template <class R, class... A> struct Thunk {
        static void Call(const qlr::NativeCall& call, qlr::Instance* self, qlr::IVariable** args,
                         qlr::Variable* result)
        {
            auto f = call.Target<R (*)(EntityAI&, A...)>();
            // Called on anything but a game AI object, a native does
            // nothing and answers the empty value.
            EntityAI* object = Self(self);
            if (!object)
                return;
            EntityAI& ai = *object;
            qlr::native::Dispatch<R, A...>(
                [f, &ai](auto&&... a) -> R { return f(ai, std::forward<decltype(a)>(a)...); }, args, result,
                std::index_sequence_for<A...>{});
        }
    };

public:
    // The game AI object a script "Object" stands for: the game's own AI
    // object, or the one of the unit whose AI library object it is (the
    // behaviours' hooks and the sphere queries hand those out); null for
    // any other instance.
    static EntityAI* Self(qlr::Instance* self);
};

} // namespace game
