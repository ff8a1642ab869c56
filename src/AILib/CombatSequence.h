// A small scripted state holder (script class "CombatSequence" and the
// classes derived from it): a parent AI object (the creation argument, an
// Object*), a target and a point to move to, for the script's own use.
// Setting another target runs the target-changed hook (the target-reset
// hook for none); setting the same one runs nothing. Both hooks do nothing
// here. The sequence holds a reference on its target. Main thread only.
#pragma once

#include "AILib/ObjectRef.h"
#include "math/qlr_vector.h"
#include "script/qlr_instance.h"

class Object;

class CombatSequence : public qlr::Instance {
public:
    explicit CombatSequence(const void* arg);
    CombatSequence(const CombatSequence&) = delete;
    CombatSequence& operator=(const CombatSequence&) = delete;

    virtual void OnTargetChanged() {}
    virtual void OnTargetReset() {}
    virtual void GetMovementTarget(qlr::Vector3& out) const { out = m_movementTarget; }

    Object* GetParent() const { return m_parent; }
    void SetParent(Object* parent) { m_parent = parent; }
    Object* GetTarget() const { return m_target.Get(); }
    void SetTarget(Object* target);
    void SetMovementTarget(const qlr::Vector3& point) { m_movementTarget = point; }

    // ---- script natives (receiver: this sequence)
    Object* NativeGetParent() { return m_parent; }
    void NativeSetParent(qlr::Instance* parent);
    Object* NativeGetTarget() { return GetTarget(); }
    void NativeSetTarget(qlr::Instance* target);
    void NativeSetMovementTarget(const qlr::Vector3& point) { SetMovementTarget(point); }

private:
    Object* m_parent;
    ObjectRef m_target;
    qlr::Vector3 m_movementTarget{0.0f, 0.0f, 0.0f};
};
