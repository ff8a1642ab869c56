#include "script/qlr_scriptthread.h"

#include <new>

#include "script/qlr_scriptcontext.h"

namespace qlr {

namespace {

// Parameters a native receives at most.
constexpr uint kMaxArguments = 16;

} // namespace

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
    return &frame;
}

ScriptThread* ScriptContext::CreateThread(bool mayWait)
{
    ScriptThread* thread = m_pFreeThreads;
    if (thread) {
        m_pFreeThreads = thread->m_pNext;
    } else {
        void* block = AllocMem(static_cast<uint>(sizeof(ScriptThread)), nullptr, "qlr_scriptthread", 590);
        if (!block)
            return nullptr;
        thread = new (block) ScriptThread();
    }
    thread->m_pNext = nullptr;
    thread->m_pOwner = nullptr;
    thread->m_pOwnerNext = nullptr;
    thread->m_pOwnerBack = nullptr;
    thread->m_iDepth = 0;
    thread->m_iDataCount = 0;
    thread->m_pContext = this;
    thread->m_State = mayWait ? ScriptThread::ST_THREAD : ScriptThread::ST_MAIN;
    thread->m_pPrevCurrent = m_pCurrentThread;
    m_pCurrentThread = thread;
    return thread;
}

void ScriptContext::CleanupThreads()
{
    // Every record once: the free and waiting lists, and the current thread
    // with the ones it was started from.
    Set<ScriptThread*> records;
    for (ScriptThread* t = m_pFreeThreads; t; t = t->m_pNext)
        records.Insert(t);
    for (ScriptThread* t = m_pWaitingThreads; t; t = t->m_pNext)
        records.Insert(t);
    for (ScriptThread* t = m_pCurrentThread; t && records.Find(t) < 0; t = t->m_pPrevCurrent)
        records.Insert(t);
    m_pFreeThreads = m_pWaitingThreads = m_pCurrentThread = nullptr;
    for (ScriptThread* t : records)
        FreeMem(t);
}

void ScriptContext::Run(ScriptThread* thread, VMStack* frame, int stopDepth)
{
    if (!thread || !frame)
        return;
    if (frame->instance)
        SetThis(frame->instance);
    while (thread->m_iDepth > stopDepth) {
        VMStack* top = &thread->m_Frames[thread->m_iDepth];
        Funct* function = top->function;
        if (function && !function->IsFlagSet(FF_BODY) && function->GetNative().IsBound()) {
            // A bound native runs with its parameters as arguments; `this`
            // comes back as it was.
            IVariable* args[kMaxArguments] = {};
            const uint n = function->GetNumParameters() < kMaxArguments ? function->GetNumParameters() : kMaxArguments;
            for (uint i = 0; i < n; ++i)
                args[i] = &function->GetVariable(i)->value;
            void* self = m_pThis->value.p;
            function->CallNative(top->instance, args, function->GetReturnVariable());
            m_pThis->value.SetPtr(self);
        } else {
            Error("Script code cannot run: no interpreter");
        }
        thread->m_iDataCount = static_cast<int>(top->dataPosition);
        --thread->m_iDepth;
        if (thread->m_iDepth >= 1)
            SetThis(thread->m_Frames[thread->m_iDepth].instance);
    }
}

} // namespace qlr
