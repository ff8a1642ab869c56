// A worker thread's pass gate, for headless runs that must repeat exactly.
// While the gates are closed (SetClosed, one switch for the process, held
// beside the schedulers' clock), a thread that guards its passes with a gate
// runs a pass only when the thread that owns the AI update grants it one
// (RunPass), and that thread waits until the pass has ended: the AI
// threads' work then happens at fixed points of the update, one thread at a
// time, whatever the machine's load. Open (the default), Enter returns at
// once and the threads run as they like.
#pragma once

#include <atomic>

class NavPassGate {
public:
    // Closed: passes run only when granted. Opening lets waiting threads on.
    static void SetClosed(bool closed);
    static bool IsClosed() { return s_closed.load(); }

    // The worker, before a pass: returns at once while the gates are open;
    // closed, once a pass is granted. False when the gate was interrupted
    // (the thread is to stop): no pass runs then.
    bool Enter();
    // The worker, after the pass that Enter let through.
    void Leave();
    // The owner: grants one pass and returns once it has ended (at once
    // when the gate is interrupted). The caller wakes the thread first; it
    // must be running.
    void RunPass();
    // Lets the thread through for good (a stop request), and any owner
    // waiting for its pass on; Reset closes it to the thread again.
    void Interrupt();
    void Reset();
    // Passes granted and ended so far.
    unsigned GetGrantedPasses() const { return m_granted.load(); }

private:
    static std::atomic<bool> s_closed;
    std::atomic<unsigned> m_granted{0};
    std::atomic<unsigned> m_done{0};
    std::atomic<bool> m_interrupted{false};
    // The pass that Enter let through was a granted one.
    bool m_inGrantedPass = false;
};
