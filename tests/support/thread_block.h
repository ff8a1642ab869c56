// Waiting for another thread to block, without a clock: a test that shows a
// thread cannot get past a held lock, a full queue or a walk in progress
// waits until the kernel reports that thread asleep (its state in
// /proc/self/task/<id>/stat) while it has not finished, in place of sleeping
// for a while and checking that nothing happened.
#pragma once
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

// The calling thread's kernel id.
inline pid_t CurrentThreadTid()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

// True once the thread `tid` sleeps in the kernel (state S or D) while
// `finished` is still false; false as soon as `finished` is true. The thread
// sets `finished` after the call that is to block.
inline bool WaitUntilBlocked(pid_t tid, const std::atomic<bool>& finished)
{
    const std::string path = "/proc/self/task/" + std::to_string(tid) + "/stat";
    while (!finished.load()) {
        std::ifstream in(path);
        std::string stat;
        std::getline(in, stat);
        // "<tid> (<name>) <state> ...": the name may hold blanks and brackets.
        const std::string::size_type close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size()) {
            const char state = stat[close + 2];
            if (state == 'S' || state == 'D')
                return !finished.load();
        }
        std::this_thread::yield();
    }
    return false;
}
