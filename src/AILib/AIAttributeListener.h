// What a unit perceives of the attributes of hostile objects: those whose
// published range currently reaches it (kept up to date by the attribute
// registry) and those that pulsed while it was in their range. A unit
// never lists its own attributes, nor those of friendly or neutral
// players. The listener joins the AI manager's attribute registry as it
// is made and leaves it as it goes. The owner is not owned and outlives
// it; the sets are ordered by the attributes' serials.
#pragma once

#include <set>

#include "AILib/AIAttribute.h"
#include "core/qlr_handleserial.h"

class Object;

class AIAttributeListener {
public:
    struct BySerial {
        bool operator()(const AIAttribute* a, const AIAttribute* b) const { return a->GetSerial() < b->GetSerial(); }
    };
    using AttributeSet = std::set<AIAttribute*, BySerial>;

    // The units pass 640.
    AIAttributeListener(float radius, Object* owner);
    ~AIAttributeListener();
    AIAttributeListener(const AIAttributeListener&) = delete;
    AIAttributeListener& operator=(const AIAttributeListener&) = delete;

    // Both owners alive, their players hostile, and the attribute's point
    // within its published range of the listener's owner (3D, inclusive).
    bool Covers(const AIAttribute& attribute) const;
    void Enter(AIAttribute* attribute);
    void Leave(AIAttribute* attribute);
    void Hear(AIAttribute* attribute);
    // Out of both sets.
    void Forget(AIAttribute* attribute);

    float GetRadius() const { return m_radius; }
    Object* GetOwner() const { return m_owner; }
    unsigned GetSerial() const { return m_serial.Get(); }
    const AttributeSet& GetHeard() const { return m_heard; }
    const AttributeSet& GetInRange() const { return m_inRange; }

private:
    // Another object's attribute, of a hostile player.
    bool Concerns(const AIAttribute& attribute) const;

    float m_radius;
    Object* m_owner;
    AttributeSet m_heard;
    AttributeSet m_inRange;
    qlr::HandleSerial m_serial;
};
