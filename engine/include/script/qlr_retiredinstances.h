// Instances of one kind that ended while scripts may still name them, kept
// for the next instance of that kind: their memory stays, as a script may
// call a method on one it kept and the interpreter reads the object's class
// before any native runs. One is taken up again only once no script of the
// current context names it (ScriptContext::FindReachable), so that the
// handle a script kept to the old one never reaches the new one. Those kept
// since the last look are looked at together, when one is asked for and
// none is known to be free. Not locked: the owner keeps it under its own
// lock.
#pragma once
#include "common/qlr_containers.h"
#include "script/qlr_instance.h"

namespace qlr {

class QLR_API RetiredInstances {
public:
    // False, with nothing kept, when the list cannot grow.
    bool Add(Instance* instance);
    // One kept that no script names, taken out; null when every one kept
    // is still named.
    Instance* Take();
    // Takes out any one kept, named or not (for its owner's end); null when
    // none is kept.
    Instance* TakeAny();
    uint Count() const { return m_Fresh.Count() + m_Named.Count() + m_Free.Count(); }

private:
    void Look();

    Array<Instance*> m_Fresh; // kept since the last look
    Array<Instance*> m_Named; // named by a script at the last look
    Array<Instance*> m_Free;  // named by none at the last look: none can name them again
};

} // namespace qlr
