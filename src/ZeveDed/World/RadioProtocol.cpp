#include "ZeveDed/World/RadioProtocol.h"

#include "core/qlr_logseam.h"

bool RadioProtocol::QueueMessage(int id)
{
    if (m_queue.size() >= MaxQueued) {
        qlr::LogSeamF(3, "!!! Radio: queue full (%u messages), message %d dropped", MaxQueued, id);
        return false;
    }
    m_queue.push_back(id);
    return true;
}

int RadioProtocol::TakeNext()
{
    if (m_queue.empty())
        return -1;
    const int id = m_queue.front();
    m_queue.pop_front();
    return id;
}
