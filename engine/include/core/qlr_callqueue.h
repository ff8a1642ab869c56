// Deferred calls run later in the order they were added, each tied to a key
// (usually the object the call concerns).
#pragma once
#include "common/qlr_containers.h"

namespace qlr {

// One deferred piece of work. The queue that accepts it owns it and deletes
// it after running or discarding it.
class QLR_API ActionBase {
public:
    QLR_MEMORY_OPERATORS

    virtual ~ActionBase() = default;
    virtual void Call() = 0;
};

class QLR_API CallQueue {
public:
    QLR_MEMORY_OPERATORS

    CallQueue() = default;
    // A queue owns its actions: a copy would delete them a second time.
    CallQueue(const CallQueue&) = delete;
    CallQueue& operator=(const CallQueue&) = delete;
    virtual ~CallQueue();

    // Queues action for key. With last true no further call for that key is
    // accepted until the queue has run; a call for such a closed key, or
    // one the queue has no room for, is deleted unrun and false returned.
    virtual bool AddCall(ActionBase* action, void* key, bool last);

    // Runs every pending call in order, including calls added meanwhile, then
    // reopens all keys.
    void Execute();
    // Withdraws (deletes unrun) the calls of one key.
    void FlushCalls(void* key);
    void FlushAllCalls();

    uint GetCallCount() const { return m_Calls.Count(); }

private:
    enum { KEY_CLOSED = 1 };

    Array<Pair<void*, ActionBase*>> m_Calls; // in order of addition
    Set<Pair<void*, uint>> m_Keys;           // flags of every key with calls
};

} // namespace qlr
