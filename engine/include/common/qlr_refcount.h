// Bases of shared, flushable and non-copyable engine objects.
#pragma once
#include <atomic>

#include "common/qlr_memory.h"

namespace qlr {

// An intrusive, thread-safe reference count. A new object starts at 1: the
// creator holds the first reference.
class QLR_API RefCountObject {
public:
    QLR_MEMORY_OPERATORS

    int AddRef() { return m_iRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }
    // Drops a reference without ever destroying the object.
    int Unref() { return m_iRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    // Drops a reference and destroys the object when none is left.
    virtual int Release()
    {
        int count = m_iRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (count == 0)
            delete this;
        return count;
    }
    int RefCount() const { return m_iRefCount.load(std::memory_order_relaxed); }

protected:
    RefCountObject() : m_iRefCount(1) {}
    RefCountObject(const RefCountObject& other) : m_iRefCount(other.RefCount()) {}
    RefCountObject& operator=(const RefCountObject& other)
    {
        m_iRefCount.store(other.RefCount(), std::memory_order_relaxed);
        return *this;
    }
    virtual ~RefCountObject() = default;

private:
    std::atomic<int> m_iRefCount;
};

// Releases a held reference and clears the pointer; 0 for a null pointer.
template <class T> int ReleaseRef(T*& object)
{
    if (!object)
        return 0;
    int count = static_cast<RefCountObject*>(object)->Release();
    object = nullptr;
    return count;
}

// A node in the memory manager's list of caches that can give memory back.
// A derived class that registers itself must unregister in its destructor.
class QLR_API FlushableObject {
public:
    QLR_MEMORY_OPERATORS

    FlushableObject() = default;
    FlushableObject(const FlushableObject&) = default;
    FlushableObject& operator=(const FlushableObject&) = default;
    virtual ~FlushableObject() = default;

    virtual void Flush(uint level) = 0;

    FlushableObject* GetNextFlushableObject() const { return m_pNext; }
    void SetNextFlushableObject(FlushableObject* next) { m_pNext = next; }
    FlushableObject* GetPreviousFlushableObject() const { return m_pPrevious; }
    void SetPreviousFlushableObject(FlushableObject* previous) { m_pPrevious = previous; }

private:
    FlushableObject* m_pNext = nullptr;
    FlushableObject* m_pPrevious = nullptr;
};

// An empty base that makes a class non-copyable.
class QLR_API CDisableCopy {
public:
    CDisableCopy() = default;

private:
    CDisableCopy(const CDisableCopy&) = delete;
    CDisableCopy& operator=(const CDisableCopy&) = delete;
};

} // namespace qlr
