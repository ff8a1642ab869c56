#include "AILib/AIAttributeRegistry.h"

#include <iterator>
#include <vector>

#include "AILib/AIManager.h"

namespace tideai {

bool AIAttributeRegistry::ListenerBySerial::operator()(const AIAttributeListener* a,
                                                       const AIAttributeListener* b) const
{
    return a->GetSerial() < b->GetSerial();
}

AIAttributeRegistry* AIAttributeRegistry::Current()
{
    AIManager* manager = AIManager::GetInstance();
    return manager ? manager->GetAttributeRegistry() : nullptr;
}

void AIAttributeRegistry::Update()
{
    if (m_cursor >= m_attributes.size())
        m_cursor = 0;
    auto it = std::next(m_attributes.begin(), static_cast<std::ptrdiff_t>(m_cursor));
    for (std::size_t handled = 0; handled < kPerUpdate && it != m_attributes.end(); ++handled, ++it) {
        AIAttribute* attribute = *it;
        for (AIAttributeListener* listener : m_listeners) {
            if (listener->Covers(*attribute))
                listener->Enter(attribute);
            else
                listener->Leave(attribute);
        }
        ++m_cursor;
    }
    if (it == m_attributes.end())
        m_cursor = 0;
}

void AIAttributeRegistry::RemoveAttribute(AIAttribute* attribute)
{
    for (AIAttributeListener* listener : m_listeners)
        listener->Forget(attribute);
    m_attributes.erase(attribute);
}

void AIAttributeRegistry::NotifyPulse(AIAttribute* attribute)
{
    for (AIAttributeListener* listener : m_listeners)
        if (listener->Covers(*attribute))
            listener->Hear(attribute);
}

} // namespace tideai
