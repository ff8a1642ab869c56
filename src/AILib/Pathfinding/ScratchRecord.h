// One scratch object of the scratch-list pool with its in-use word and the
// key of the call site that made it. The record owns the object and
// destroys it with itself; all records of one key hold the same kind.
#pragma once

#include <atomic>

class ScratchRecord {
public:
    using Destroy = void (*)(void* object);

    // Made claimed: the borrower that needed it holds it.
    ScratchRecord(int key, void* object, Destroy destroy) : m_key(key), m_object(object), m_destroy(destroy) {}
    ~ScratchRecord() { m_destroy(m_object); }
    ScratchRecord(const ScratchRecord&) = delete;
    ScratchRecord& operator=(const ScratchRecord&) = delete;

    // True when this call took the record from free to claimed.
    bool TryClaim() { return m_inUse.exchange(1) == 0; }
    void Release() { m_inUse.exchange(0); }
    bool IsInUse() const { return m_inUse.load() != 0; }

    int GetKey() const { return m_key; }
    // What kind of object it holds: the destroy routine is one per kind.
    Destroy GetKind() const { return m_destroy; }
    template <class T> T& Get() { return *static_cast<T*>(m_object); }

private:
    std::atomic<int> m_inUse{1};
    const int m_key;
    void* const m_object;
    const Destroy m_destroy;
};
