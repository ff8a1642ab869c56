// Something that makes an AI object perceptible to hostile units within a
// range (its value): a weapon's noise (kind 0) or a unit's presence (kind
// 1). A kind-1 attribute publishes a new range at once; a kind-0 one only
// when it pulses, and it pulses at most once per 1000 ms of the AI's world
// time. A pulse is heard by every listener it reaches. A registered
// attribute is re-evaluated by the AI manager's attribute registry, a few
// per AI update, against every listener.
//
// It is at its fixed point when one is set (any component 0.001 or more
// in magnitude), else at its owner's position. The owner is not owned and
// outlives it. Listeners and the registry know it by its serial, and it
// leaves them as it goes (while an AI manager exists).
#pragma once

#include "core/qlr_handleserial.h"
#include "math/qlr_vector.h"

class Object;

class AIAttribute {
public:
    static constexpr int kWeapon = 0;
    static constexpr int kUnit = 1;
    // The shortest time between two pulses (ms).
    static constexpr float kPulseInterval = 1000.0f;

    AIAttribute(int kind, Object* owner);
    ~AIAttribute();
    AIAttribute(const AIAttribute&) = delete;
    AIAttribute& operator=(const AIAttribute&) = delete;

    int GetKind() const { return m_kind; }
    float GetValue() const { return m_value; }
    void SetValue(float value);
    void SetPoint(const qlr::Vector3& point) { m_point = point; }
    qlr::Vector3 GetPoint() const;
    Object* GetOwner() const { return m_owner; }
    unsigned GetSerial() const { return m_serial.Get(); }
    // The range listeners are tested against.
    float GetPublishedRange() const { return m_published; }
    float GetLastPulse() const { return m_lastPulse; }
    bool IsRegistered() const { return m_registered; }

    // Into or out of the AI manager's attribute registry (nothing without
    // a manager).
    void Register();
    void Unregister();
    // Publishes the value and tells every listener in range, unless the
    // last pulse is less than 1000 ms old.
    void Pulse();

private:
    int m_kind;
    float m_value = 0.0f;
    float m_lastPulse = 0.0f;
    Object* m_owner;
    float m_published = 0.0f;
    bool m_registered = false;
    qlr::Vector3 m_point{0.0f, 0.0f, 0.0f};
    qlr::HandleSerial m_serial;
};
