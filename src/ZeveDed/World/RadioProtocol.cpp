#include "ZeveDed/World/RadioProtocol.h"

#include <algorithm>
#include <functional>

#include "core/qlr_logseam.h"

bool RadioProtocol::DefineMessage(int kind, int id, const char* text, float idle)
{
    if (id < 0 || id > MaxMessageId) {
        qlr::LogSeamF(4, "!!! RadioProtocol Message count exceeded.");
        return false;
    }
    Definition& definition = m_definitions[id];
    if (definition.defined) {
        qlr::LogSeamF(3, "!!! RadioProtocol Message [%d] initialized twice.", id);
        return false;
    }
    if (!(idle >= 0.0f)) {
        qlr::LogSeamF(3, "!!! RadioProtocol [fIdle == %0.2f].", double(idle));
        idle = 0.0f;
    }
    definition.defined = true;
    definition.kind = kind;
    definition.text = text ? text : "";
    definition.idle = idle;
    return true;
}

const RadioProtocol::Definition* RadioProtocol::GetDefinition(int id) const
{
    if (id < 0 || id > MaxMessageId || !m_definitions[id].defined)
        return nullptr;
    return &m_definitions[id];
}

bool RadioProtocol::Matches(const Announcement& announcement, int a, int b)
{
    return (a == Any || announcement.message == a) && (b == Any || announcement.unit == b);
}

bool RadioProtocol::Queue(int id, int unit, std::vector<int> parts)
{
    for (Announcement& queued : m_queue)
        if (queued.message == id && queued.unit == unit) {
            if (!parts.empty())
                queued.parts = std::move(parts);
            return true;
        }
    const Definition* definition = GetDefinition(id);
    if (definition && (definition->kind == KindSingle || definition->kind == KindMultiple)) {
        // Nothing of the queue has started playing: all of it gives way.
        m_queue.clear();
    }
    if (m_queue.size() >= MaxQueued) {
        qlr::LogSeamF(3, "!!! Radio: queue full (%u messages), message %d dropped", MaxQueued, id);
        return false;
    }
    m_queue.push_back(Announcement{id, unit, std::move(parts)});
    return true;
}

bool RadioProtocol::QueueMessage(int id)
{
    return Queue(id, NoUnit, {});
}

bool RadioProtocol::QueueUnitMessage(int id, int unit)
{
    return Queue(id, unit, {});
}

bool RadioProtocol::ContainsAnnouncement(int a, int b) const
{
    return std::any_of(m_queue.begin(), m_queue.end(),
                       [a, b](const Announcement& announcement) { return Matches(announcement, a, b); });
}

void RadioProtocol::CancelAnnouncements(int a, int b)
{
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                 [a, b](const Announcement& announcement) { return Matches(announcement, a, b); }),
                  m_queue.end());
}

bool RadioProtocol::CreateMultipleAnnouncement(int a, int b)
{
    std::vector<int> units;
    for (const Announcement& queued : m_queue)
        if (Matches(queued, a, Any) && queued.unit != NoUnit && units.size() < MaxCompositeUnits)
            units.push_back(queued.unit);
    if (units.empty())
        return false;
    std::sort(units.begin(), units.end(), std::greater<int>());
    std::vector<int> parts;
    parts.push_back(b);
    parts.insert(parts.end(), units.begin(), units.end());
    parts.push_back(UnitsMessage);
    return Queue(UnitsMessage, NoUnit, std::move(parts));
}

int RadioProtocol::TakeNext()
{
    if (m_queue.empty())
        return -1;
    const int id = m_queue.front().message;
    m_queue.pop_front();
    return id;
}

std::deque<int> RadioProtocol::GetQueue() const
{
    std::deque<int> ids;
    for (const Announcement& queued : m_queue)
        ids.push_back(queued.message);
    return ids;
}
