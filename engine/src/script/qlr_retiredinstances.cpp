#include "script/qlr_retiredinstances.h"

#include <algorithm>
#include <memory>
#include <new>

#include "script/qlr_scriptcontext.h"

namespace qlr {

bool RetiredInstances::Add(Instance* instance)
{
    return instance && m_Fresh.Insert(instance) >= 0;
}

Instance* RetiredInstances::Take()
{
    if (m_Free.Count() == 0 && m_Fresh.Count() != 0)
        Look();
    return m_Free.Count() ? m_Free.RemoveAt(m_Free.Count() - 1) : nullptr;
}

Instance* RetiredInstances::TakeAny()
{
    for (Array<Instance*>* list : {&m_Free, &m_Named, &m_Fresh}) {
        if (list->Count())
            return list->RemoveAt(list->Count() - 1);
    }
    return nullptr;
}

void RetiredInstances::Look()
{
    // Only when none is known to be free: what is named now is looked at
    // again with those kept later.
    const uint count = m_Fresh.Count() + m_Named.Count();
    std::unique_ptr<Instance*[]> candidates(new (std::nothrow) Instance*[count]);
    std::unique_ptr<bool[]> reached(new (std::nothrow) bool[count]());
    Array<Instance*> named;
    Array<Instance*> free;
    if (!candidates || !reached || !named.SetCapacity(count) || !free.SetCapacity(count))
        return; // memory refused: nothing is taken up this time
    uint n = 0;
    for (Instance* instance : m_Fresh)
        candidates[n++] = instance;
    for (Instance* instance : m_Named)
        candidates[n++] = instance;
    std::sort(candidates.get(), candidates.get() + count);
    // Without scripts nothing names them.
    if (ScriptContext* context = ScriptContext::m_pCurrent)
        context->FindReachable(candidates.get(), count, reached.get());
    for (uint i = 0; i < count; ++i)
        (reached[i] ? named : free).Insert(candidates[i]);
    m_Free.Swap(free);
    m_Named.Swap(named);
    m_Fresh.Clear();
}

} // namespace qlr
