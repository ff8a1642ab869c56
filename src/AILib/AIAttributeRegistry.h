// The AI manager's registry of AI attributes and their listeners. Each AI
// update re-evaluates at most 11 attributes, each against every listener,
// resuming where the previous update stopped and starting over once it
// passed the last one, so that the work per update stays bounded whatever
// the number of attributes. Both sets are ordered by the attributes' and
// listeners' serials; neither is owned.
#pragma once

#include <cstddef>
#include <set>

#include "AILib/AIAttributeListener.h"
#include "AILib/AIAttributeRegistryFace.h"

namespace tideai {

class AIAttributeRegistry : public AIAttributeRegistryFace {
public:
    static constexpr std::size_t kPerUpdate = 11;

    struct ListenerBySerial {
        bool operator()(const AIAttributeListener* a, const AIAttributeListener* b) const;
    };

    // The registry of the AI manager there is now; null without one (or
    // when the manager was given another kind of registry).
    static AIAttributeRegistry* Current();

    void Pass() override { Update(); }
    void Update();

    void AddAttribute(AIAttribute* attribute) { m_attributes.insert(attribute); }
    // Every listener forgets it, and it leaves the set.
    void RemoveAttribute(AIAttribute* attribute);
    void AddListener(AIAttributeListener* listener) { m_listeners.insert(listener); }
    void RemoveListener(AIAttributeListener* listener) { m_listeners.erase(listener); }
    // Every listener it covers hears it.
    void NotifyPulse(AIAttribute* attribute);

    const AIAttributeListener::AttributeSet& GetAttributes() const { return m_attributes; }
    std::size_t GetListenerCount() const { return m_listeners.size(); }
    std::size_t GetCursor() const { return m_cursor; }

private:
    AIAttributeListener::AttributeSet m_attributes;
    std::set<AIAttributeListener*, ListenerBySerial> m_listeners;
    std::size_t m_cursor = 0;
};

} // namespace tideai
