// Job threads: a worker that runs jobs one after another from a ring queue.
#pragma once
#include <atomic>

#include "common/qlr_memoryallocator.h"
#include "core/qlr_thread.h"

namespace qlr {

class QLR_API CThreadJob {
public:
    QLR_SMALLBLOCK_OPERATORS

    virtual int Run() = 0;
    virtual ~CThreadJob() = default;
};

struct QueueItem {
    enum State : int { FREE = 0, QUEUED = 1, RUNNING = 2, DONE = 3 };
    std::atomic<int> state;
    CThreadJob* job;
    int result;
};

// A ring of 2^n items addressed by ever-growing counters: the item of counter
// c is items[c mod size], its generation c >> shift.
template <class T> class CCyclicQueue {
public:
    explicit CCyclicQueue(uint size) : m_iSize(size), m_iShift(0)
    {
        while ((1u << m_iShift) < size)
            ++m_iShift;
        m_pItems = static_cast<T*>(MemoryManager::Alloc(sizeof(T) * size));
        for (uint i = 0; i < size; ++i)
            new (&m_pItems[i]) T{};
    }
    ~CCyclicQueue()
    {
        for (uint i = 0; i < m_iSize; ++i)
            m_pItems[i].~T();
        MemoryManager::Free(m_pItems);
    }
    CCyclicQueue(const CCyclicQueue&) = delete;
    CCyclicQueue& operator=(const CCyclicQueue&) = delete;

    uint NumItems() const
    {
        int n = static_cast<int>(Write() & (m_iSize - 1)) - static_cast<int>(Read() & (m_iSize - 1));
        return static_cast<uint>(n < 0 ? n + static_cast<int>(m_iSize) : n);
    }
    bool IsEmpty() const { return NumItems() == 0; }
    bool IsFull() const { return NumItems() >= m_iSize - 2; }
    // True while the write counter's generation is at most one ahead of g
    // (compared modulo 2^32).
    bool IsValid(uint generation) const { return (Write() >> m_iShift) - generation <= 1; }

    T* Enqueue()
    {
        uint ticket;
        return Enqueue(ticket);
    }
    T* Enqueue(uint& ticket)
    {
        if (IsFull())
            return nullptr;
        ticket = m_iWrite.fetch_add(1);
        return &m_pItems[ticket & (m_iSize - 1)];
    }
    T* Dequeue()
    {
        uint read = Read();
        if ((read & (m_iSize - 1)) == (Write() & (m_iSize - 1)))
            return nullptr;
        return &m_pItems[read & (m_iSize - 1)];
    }

    T& At(uint counter) { return m_pItems[counter & (m_iSize - 1)]; }
    uint Read() const { return m_iRead.load(); }
    uint Write() const { return m_iWrite.load(); }
    uint AdvanceRead() { return m_iRead.fetch_add(1) + 1; }
    uint GetSize() const { return m_iSize; }
    uint GetShift() const { return m_iShift; }

private:
    T* m_pItems;
    std::atomic<uint> m_iRead{0};
    std::atomic<uint> m_iWrite{0};
    uint m_iSize;
    uint m_iShift;
};

class QLR_API CThreadManager : public CThread {
public:
    static constexpr uint NO_TICKET = 0xFFFFFFFFu;

    // The ring size must be a power of two.
    CThreadManager(uint ringSize, uint stackSize = DEFAULT_STACK_SIZE);
    ~CThreadManager() override;

    bool Start(uint processor, const char* name) { return CThread::Start(processor, name, 0); }

    // Queues a job (the manager owns it from here on) and answers its ticket;
    // blocks while the ring is full. Any thread may submit: submitters take
    // their turns.
    uint Submit(CThreadJob* job) { return Enqueue(job); }
    // Queues the job only when that needs no wait: not while the ring is full
    // or another thread is submitting. NO_TICKET when it was not queued; the
    // job then stays the caller's.
    uint TrySubmit(CThreadJob* job);
    // The job's result; -1 when it can no longer be told; 0 for NO_TICKET.
    int WaitFor(uint ticket);
    // Returns when every submitted job has finished.
    void WaitForIdle();

    uint GetRingSize() const { return m_Queue.GetSize(); }

protected:
    void Run() override;
    uint Enqueue(CThreadJob* job);
    // Fills the item of a ticket just taken and wakes the worker.
    void Queued(QueueItem* item, CThreadJob* job);
    QueueItem* Dequeue() { return m_Queue.Dequeue(); }
    void RemoveLast();
    QueueItem* RemoveLastAndDequeue();

private:
    CCyclicQueue<QueueItem> m_Queue;
    CSemaphore m_Semaphore;
    std::atomic<int> m_iStop{0};
    CEvent m_Progress;
    CriticalSection m_Lock;
    // Held while a job is put into the ring: the worker trusts every item
    // before the semaphore's count to be filled.
    CriticalSection m_SubmitLock;
};

} // namespace qlr
