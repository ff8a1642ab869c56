#include "core/qlr_callqueue.h"

namespace qlr {

CallQueue::~CallQueue()
{
    for (uint i = 0; i < m_Calls.Count(); ++i)
        delete m_Calls[i].value;
}

bool CallQueue::AddCall(ActionBase* action, void* key, bool last)
{
    Pair<void*, uint> probe(key, last ? KEY_CLOSED : 0);
    int at = m_Keys.Find(probe);
    if (at < 0) {
        m_Keys.Insert(probe);
    } else {
        uint& flags = m_Keys[static_cast<uint>(at)].value;
        if (flags & KEY_CLOSED) {
            delete action;
            return false;
        }
        if (last)
            flags |= KEY_CLOSED;
    }
    if (m_Calls.Insert(Pair<void*, ActionBase*>(key, action)) < 0) {
        delete action; // no room to queue it: it is dropped like a refused call
        return false;
    }
    return true;
}

void CallQueue::Execute()
{
    // An action may add or withdraw calls while it runs: take one at a time.
    while (m_Calls.Count() > 0) {
        ActionBase* action = m_Calls.RemoveAt(0).value;
        action->Call();
        delete action;
    }
    m_Calls.Clear();
    m_Keys.Clear();
}

void CallQueue::FlushCalls(void* key)
{
    if (!m_Keys.Remove(Pair<void*, uint>(key, 0)))
        return;
    for (uint i = m_Calls.Count(); i-- > 0;) {
        if (m_Calls[i].key == key)
            delete m_Calls.RemoveAt(i).value;
    }
}

void CallQueue::FlushAllCalls()
{
    m_Keys.Clear();
    for (uint i = 0; i < m_Calls.Count(); ++i)
        delete m_Calls[i].value;
    m_Calls.Clear();
}

} // namespace qlr
