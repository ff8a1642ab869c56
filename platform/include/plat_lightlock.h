// A lock for short sections that are seldom contended, usable from static
// initialisation on (constant-initialised).
//
// Taking it when it is free is one atomic compare-exchange, and while no
// thread waits, leaving it is a plain store followed by a look at the
// waiters' count: an uncontended Enter/Leave pair costs one atomic
// instruction where a system mutex costs two. A thread that finds the lock
// held spins a little, then counts itself among the waiters and waits as in
// a futex mutex (marking the lock contended, sleeping, and taking it marked
// when woken); while anyone waits, Leave exchanges the word and wakes a
// sleeper when the lock was marked. The first waiter of a run of contention
// makes every running thread of the process pass a full memory barrier (the
// kernel's membarrier) before it looks at the lock again, and then marks the
// count ready: a Leave that read a count of zero before the barrier had made
// its store visible by then, and every later Leave sees the count. Later
// waiters of the same run find the mark and need no barrier. Where the
// kernel has no such barrier, waiting threads yield instead of sleeping.
//
// Enter is recursive: the holder is remembered (without an atomic
// instruction), and a thread that finds the lock held by itself counts one
// more level, left by one more Leave. TryEnter is not: it answers false
// while any thread holds the lock, the caller's own included; TryEnterAgain
// is.
#pragma once
#include <atomic>
#include <cstdint>
#include <pthread.h>

namespace plat {

class LightLock {
public:
    constexpr LightLock() = default;
    LightLock(const LightLock&) = delete;
    LightLock& operator=(const LightLock&) = delete;

    void Enter()
    {
        uint32_t expected = FREE;
        if (!m_State.compare_exchange_strong(expected, HELD, std::memory_order_acquire, std::memory_order_relaxed)) {
            // Held: by this thread (one level more), or by another.
            if (m_Holder.load(std::memory_order_relaxed) == Self()) {
                ++m_Depth;
                return;
            }
            EnterContended();
        }
        m_Holder.store(Self(), std::memory_order_relaxed);
    }
    bool TryEnter()
    {
        uint32_t expected = FREE;
        if (!m_State.compare_exchange_strong(expected, HELD, std::memory_order_acquire, std::memory_order_relaxed))
            return false;
        m_Holder.store(Self(), std::memory_order_relaxed);
        return true;
    }
    // TryEnter for a recursive user: the holder takes one more level, as
    // Enter would, where TryEnter answers false.
    bool TryEnterAgain()
    {
        if (TryEnter())
            return true;
        if (m_Holder.load(std::memory_order_relaxed) != Self())
            return false;
        ++m_Depth;
        return true;
    }
    void Leave()
    {
        if (m_Depth) {
            --m_Depth;
            return;
        }
        m_Holder.store(0, std::memory_order_relaxed);
        if (m_Waiters.load(std::memory_order_relaxed) != 0) {
            LeaveContended();
            return;
        }
        m_State.store(FREE, std::memory_order_release);
        // Paired with the waiters' process-wide barrier: only the compiler
        // must keep the load below the store.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        if (m_Waiters.load(std::memory_order_relaxed) != 0)
            WakeOne(); // a waiter came meanwhile
    }

private:
    static constexpr uint32_t FREE = 0;
    static constexpr uint32_t HELD = 1;
    static constexpr uint32_t CONTENDED = 2; // held, and a thread may sleep on it

    // A number that tells the calling thread from every other running one.
    static uintptr_t Self()
    {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__aarch64__))
        return reinterpret_cast<uintptr_t>(__builtin_thread_pointer());
#else
        return reinterpret_cast<uintptr_t>(pthread_self());
#endif
    }

    // Takes the lock after the first try failed; the caller records itself.
    void EnterContended();
    void LeaveContended();
    // A waiter leaves the count.
    void Unwait();
    void WakeOne();

    std::atomic<uint32_t> m_State{FREE};
    // Twice the number of waiters, plus 1 once the barrier of the current
    // run of contention is done; 0 when nobody waits.
    std::atomic<uint32_t> m_Waiters{0};
    // The thread that holds the lock (0 while none does), and the levels it
    // took again; only the holder writes them.
    std::atomic<uintptr_t> m_Holder{0};
    uint32_t m_Depth = 0;
};

} // namespace plat
