#include "core/qlr_threadmanager.h"

namespace qlr {

CThreadManager::CThreadManager(uint ringSize, uint stackSize)
    : CThread(stackSize), m_Queue(ringSize), m_Semaphore(0, static_cast<int>(ringSize) + 1), m_Progress(false, true)
{
}

CThreadManager::~CThreadManager()
{
    WaitForIdle();
    {
        ScopedLock lock(&m_Lock);
        m_iStop.exchange(1);
        m_Semaphore.Release(1);
        while (IsRunning())
            CThread::Sleep(0);
    }
}

uint CThreadManager::Enqueue(CThreadJob* job)
{
    ScopedLock lock(&m_SubmitLock);
    uint ticket = 0;
    QueueItem* item;
    while (!(item = m_Queue.Enqueue(ticket)))
        CThread::WaitForSingle(m_Progress, plat::INFINITE);
    Queued(item, job);
    return ticket;
}

uint CThreadManager::TrySubmit(CThreadJob* job)
{
    if (!m_SubmitLock.TryEnter())
        return NO_TICKET;
    uint ticket = 0;
    QueueItem* item = m_Queue.Enqueue(ticket);
    if (item)
        Queued(item, job);
    m_SubmitLock.Leave();
    return item ? ticket : NO_TICKET;
}

void CThreadManager::Queued(QueueItem* item, CThreadJob* job)
{
    item->job = job;
    item->state.store(QueueItem::QUEUED);
    m_Semaphore.Release(1);
}

void CThreadManager::Run()
{
    for (;;) {
        CThread::WaitForSingle(m_Semaphore, plat::INFINITE);
        if (m_iStop.load())
            break;
        QueueItem& item = m_Queue.At(m_Queue.Read());
        item.state.store(QueueItem::RUNNING);
        item.result = item.job->Run();
        delete item.job;
        item.job = nullptr;
        RemoveLast();
    }
}

void CThreadManager::RemoveLast()
{
    ScopedLock lock(&m_Lock);
    uint finished = m_Queue.Read();
    m_Queue.AdvanceRead();
    m_Queue.At(finished).state.store(QueueItem::DONE);
    m_Progress.Set();
}

QueueItem* CThreadManager::RemoveLastAndDequeue()
{
    RemoveLast();
    return m_Queue.Dequeue();
}

int CThreadManager::WaitFor(uint ticket)
{
    if (ticket == NO_TICKET)
        return 0;
    QueueItem& item = m_Queue.At(ticket);
    for (;;) {
        // Once a later ticket has taken the same item, this ticket's result is
        // gone. The distance of the counters tells it exactly (modulo 2^32).
        if (m_Queue.Write() - ticket > m_Queue.GetSize())
            return -1;
        if (item.state.load() == QueueItem::DONE)
            return item.result;
        CThread::WaitForSingle(m_Progress, plat::INFINITE);
    }
}

void CThreadManager::WaitForIdle()
{
    uint mask = m_Queue.GetSize() - 1;
    while ((m_Queue.Read() & mask) != (m_Queue.Write() & mask))
        CThread::WaitForSingle(m_Progress, plat::INFINITE);
}

} // namespace qlr
