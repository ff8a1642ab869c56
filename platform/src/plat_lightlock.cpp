#include "plat_lightlock.h"

#include <linux/futex.h>
#include <linux/membarrier.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace plat {

namespace {

// Rounds of spinning before a waiting thread sleeps: a held lock guards a
// few dozen instructions, so it is usually free again within them.
constexpr int SPINS = 32;

inline void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Whether the process-wide barrier is there (registered once per process).
bool ProcessBarrierAvailable()
{
    static const bool available = [] {
        const long commands = syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
        return commands >= 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) &&
               syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    }();
    return available;
}

uint32_t* Word(std::atomic<uint32_t>& value)
{
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
                  "the futex word is the atomic itself");
    return reinterpret_cast<uint32_t*>(&value);
}

} // namespace

void LightLock::EnterContended()
{
    for (int spin = 0; spin < SPINS; ++spin) {
        Pause();
        if (m_State.load(std::memory_order_relaxed) == FREE && TryEnter())
            return;
    }
    if (!ProcessBarrierAvailable()) {
        while (!TryEnter())
            sched_yield();
        return;
    }
    constexpr uint32_t ONE = 2, READY = 1;
    const uint32_t before = m_Waiters.fetch_add(ONE, std::memory_order_seq_cst);
    if (!(before & READY)) {
        if (syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) != 0) {
            // Not expected once registered; never sleep without the barrier.
            Unwait();
            while (!TryEnter())
                sched_yield();
            return;
        }
        m_Waiters.fetch_or(READY, std::memory_order_seq_cst);
    }
    // A futex mutex from here on: the lock is taken marked contended, since
    // other waiters may sleep on it.
    uint32_t state = FREE;
    if (!m_State.compare_exchange_strong(state, CONTENDED, std::memory_order_acquire, std::memory_order_relaxed)) {
        if (state != CONTENDED)
            state = m_State.exchange(CONTENDED, std::memory_order_acquire);
        while (state != FREE) {
            syscall(SYS_futex, Word(m_State), FUTEX_WAIT_PRIVATE, CONTENDED, nullptr, nullptr, 0);
            state = m_State.exchange(CONTENDED, std::memory_order_acquire);
        }
    }
    Unwait();
}

void LightLock::LeaveContended()
{
    if (m_State.exchange(FREE, std::memory_order_release) == CONTENDED)
        WakeOne();
}

void LightLock::Unwait()
{
    // The last waiter of a run clears the mark with the count: the next run
    // starts with a barrier of its own.
    uint32_t current = m_Waiters.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = current - 2;
        if (next < 2)
            next = 0;
    } while (!m_Waiters.compare_exchange_weak(current, next, std::memory_order_seq_cst, std::memory_order_relaxed));
}

void LightLock::WakeOne()
{
    syscall(SYS_futex, Word(m_State), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

} // namespace plat
