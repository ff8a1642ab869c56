#include "script/qlr_scriptthread.h"

#include <new>

#include "script/qlr_scriptcontext.h"

namespace qlr {

VMStack* ScriptThread::PushStack(Funct* function, Instance* instance)
{
    if (m_iDepth >= MAX_FRAMES - 1)
        return nullptr;
    VMStack& frame = m_Frames[++m_iDepth];
    frame.ip = function ? function->GetCode() : nullptr;
    frame.function = function;
    frame.instance = instance;
    frame.mask = 0;
    frame.dataPosition = static_cast<uint>(m_iDataCount);
    frame.dataFloor = frame.dataPosition;
    frame.rip = nullptr;
    frame.runId = 0;
    frame.resume = nullptr;
    return &frame;
}

void ScriptThread::ReleaseProtected(int depth)
{
    if (m_iProtected == 0)
        return;
    while (m_iProtected > 0 && m_Protected[m_iProtected - 1].depth >= depth) {
        const Protected& kept = m_Protected[--m_iProtected];
        if (kept.kind == VT_STRING && m_pContext)
            m_pContext->FreeString(reinterpret_cast<const char*>(kept.words[0]));
    }
}

void ScriptThread::Unlink()
{
    if (!m_pOwnerBack)
        return;
    if (m_pOwnerNext)
        m_pOwnerNext->m_pOwnerBack = m_pOwnerBack;
    *m_pOwnerBack = m_pOwnerNext;
    m_pOwnerBack = nullptr;
    m_pOwnerNext = nullptr;
}

void ScriptThread::SetOwner(std::uintptr_t key, Instance* owner, ScriptThread** listHead)
{
    Unlink();
    m_OwnerKey = key;
    m_pOwner = owner;
    if (!listHead)
        return;
    m_pOwnerNext = *listHead;
    if (m_pOwnerNext)
        m_pOwnerNext->m_pOwnerBack = &m_pOwnerNext;
    m_pOwnerBack = listHead;
    *listHead = this;
}

void ScriptThread::ReleaseData(uint from)
{
    if (static_cast<int>(from) >= m_iDataCount)
        return;
    ScriptContext* context = m_pContext;
    VisitDataWords<VT_STRING>(static_cast<int>(from), [context](std::uintptr_t word) {
        const auto* text = reinterpret_cast<const char*>(word);
        if (context && text && text != context->GetEmptyString() && !context->IsStatic(text))
            context->FreeMem(const_cast<char*>(text));
    });
    if (static_cast<int>(from) < m_iDataCount)
        m_iDataCount = static_cast<int>(from);
}

void ScriptThread::ClearReferences(const Instance* instance)
{
    const auto held = reinterpret_cast<std::uintptr_t>(instance);
    VisitInstanceWords([held](std::uintptr_t& word) {
        if (word == held)
            word = 0;
    });
}

uint ScriptThread::MatchSaves(uint position, uint end, uint mask) const
{
    // The order the call saves registers in.
    static constexpr struct {
        uint kind, shift;
    } kOrder[] = {{VT_INT, SAVE_INT_SHIFT},
                  {VT_FLOAT, SAVE_FLOAT_SHIFT},
                  {VT_CLASS, SAVE_CLASS_SHIFT},
                  {VT_STRING, SAVE_STRING_SHIFT},
                  {VT_VECTOR, SAVE_VECTOR_SHIFT}};
    uint at = position;
    for (const auto& k : kOrder) {
        const uint size = k.kind == VT_VECTOR ? 4u : 2u;
        for (uint n = (mask >> k.shift) & 0xF; n > 0; --n, at += size)
            if (at + size > end || m_Data[at] != k.kind)
                return ~0u;
    }
    return at - position;
}

void ScriptThread::Kill()
{
    m_State = ST_FINISHED;
    // A running thread's data is still in use; it goes when the run is over
    // and the context recycles the thread.
    if (m_iRuns == 0) {
        ReleaseData();
        ReleaseProtected();
    }
    Unlink();
}

// ---------------------------------------------------------------------------
// The context's threads

ScriptThread* ScriptContext::CreateThread(bool mayWait)
{
    ScriptThread* thread = AllocThread();
    if (!thread)
        return nullptr;
    thread->m_State = mayWait ? ScriptThread::ST_THREAD : ScriptThread::ST_MAIN;
    thread->m_pPrevCurrent = m_pCurrentThread;
    m_pCurrentThread = thread;
    return thread;
}

ScriptThread* ScriptContext::AllocThread()
{
    ScriptThread* thread = m_pFreeThreads;
    if (thread) {
        m_pFreeThreads = thread->m_pNext;
    } else {
        void* block = AllocMem(static_cast<uint>(sizeof(ScriptThread)), nullptr, "qlr_scriptthread", 590);
        if (!block)
            return nullptr;
        thread = new (block) ScriptThread();
        if (m_ThreadRecords.Insert(thread) < 0) {
            FreeMem(block);
            return nullptr;
        }
    }
    thread->m_pNext = nullptr;
    thread->m_pOwner = nullptr;
    thread->m_pOwnerNext = nullptr;
    thread->m_pOwnerBack = nullptr;
    if (thread->m_iProtected)
        thread->ReleaseProtected();
    thread->m_iDepth = 0;
    thread->m_iDataCount = 0;
    thread->m_iRuns = 0;
    thread->m_pContext = this;
    thread->m_State = ScriptThread::ST_THREAD;
    thread->m_pPrevCurrent = nullptr;
    thread->m_iUse = ++m_iThreadUses;
    return thread;
}

bool ScriptContext::QuitThread()
{
    ScriptThread* thread = m_pCurrentThread;
    if (!thread)
        return true;
    m_pCurrentThread = thread->m_pPrevCurrent;
    if (thread->m_State == ScriptThread::ST_SLEEPING || thread->m_State == ScriptThread::ST_WAITING)
        return false;
    if (thread->m_iRuns == 0 && thread->m_iDataCount == 0 && thread->m_iProtected == 0 && !thread->m_pOwnerBack) {
        // Nothing kept: what Kill would do comes down to the state.
        thread->m_State = ScriptThread::ST_FINISHED;
    } else {
        thread->Kill();
    }
    thread->m_pNext = m_pFreeThreads;
    m_pFreeThreads = thread;
    return true;
}

void ScriptContext::StopThread()
{
    ScriptThread* thread = m_pCurrentThread;
    if (!thread)
        return;
    thread->m_pNext = m_pWaitingThreads;
    m_pWaitingThreads = thread;
}

void ScriptContext::FlushThreads()
{
    for (ScriptThread** link = &m_pWaitingThreads; *link;) {
        ScriptThread* thread = *link;
        if (thread->m_State != ScriptThread::ST_FINISHED) {
            link = &thread->m_pNext;
            continue;
        }
        *link = thread->m_pNext;
        thread->ReleaseData();
        thread->Unlink();
        thread->m_pNext = m_pFreeThreads;
        m_pFreeThreads = thread;
    }
}

void ScriptContext::ProcessThreads(float timeStep, std::uintptr_t key)
{
    ScriptThread* current = m_pCurrentThread;
    m_Stats.threadsRun = 0;
    ScriptThread* list = m_pWaitingThreads;
    m_pWaitingThreads = nullptr;
    while (ScriptThread* thread = list) {
        list = thread->m_pNext;
        if (thread->m_OwnerKey != key) {
            thread->m_pNext = m_pWaitingThreads;
            m_pWaitingThreads = thread;
            continue;
        }
        ++m_Stats.threadsRun;
        switch (thread->m_State) {
        case ScriptThread::ST_SLEEPING:
            thread->m_fSleepTime -= timeStep;
            if (thread->m_fSleepTime > 0.0f) {
                thread->m_pNext = m_pWaitingThreads;
                m_pWaitingThreads = thread;
                continue;
            }
            break;
        case ScriptThread::ST_WAITING:
            break;
        case ScriptThread::ST_FINISHED:
            // Set finished without Kill: its texts and list link go now.
            thread->ReleaseData();
            thread->Unlink();
            thread->m_pNext = m_pFreeThreads;
            m_pFreeThreads = thread;
            continue;
        default:
            // Running threads are not expected here: dropped.
            thread->m_pNext = nullptr;
            continue;
        }
        thread->m_pNext = nullptr;
        thread->m_State = ScriptThread::ST_THREAD;
        thread->m_pPrevCurrent = current;
        m_pCurrentThread = thread;
        if (thread->m_iDepth >= 1)
            Run(thread, thread->GetStack(thread->m_iDepth), thread->m_iResumeDepth);
        // A thread that waits again, the usual case, only stops being the
        // current one (as QuitThread has it), without a call.
        if (ScriptThread* now = m_pCurrentThread;
            now && (now->m_State == ScriptThread::ST_SLEEPING || now->m_State == ScriptThread::ST_WAITING))
            m_pCurrentThread = now->m_pPrevCurrent;
        else
            QuitThread();
    }
    m_pCurrentThread = current;
}

void ScriptContext::CleanupThreads()
{
    // Every record once, in a list or not.
    m_pFreeThreads = m_pWaitingThreads = m_pCurrentThread = nullptr;
    for (ScriptThread* t : m_ThreadRecords) {
        t->ReleaseData();
        t->ReleaseProtected();
        FreeMem(t);
    }
    m_ThreadRecords.Clear();
}

} // namespace qlr
