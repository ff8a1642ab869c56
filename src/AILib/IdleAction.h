// The default action of a unit without orders: it holds the point where it
// became current (the owner counts as idle meanwhile) as the centre of an
// action area without limit. Never done.
#pragma once

#include "AILib/UnitAI/UnitAction.h"

class IdleAction : public UnitAction {
public:
    static constexpr int kKind = 0;

    IdleAction() : UnitAction(kKind) {}

    bool IsDone() override { return false; }
    bool IsActive() override { return true; }
    void Update(float timeSlice) override;
    void Start() override;
    void Stop() override;
    std::unique_ptr<UnitAction> Clone() const override;
    void Read(qlr::SerializeInputAdapter& in) override;
    void Write(qlr::SerializeOutputAdapter& out) const override;
    const char* GetTypeName() const override { return "IdleAction"; }

    const qlr::Vector3& GetIdlePoint() const { return m_idlePoint; }

protected:
    qlr::Vector3 m_idlePoint{0.0f, 0.0f, 0.0f};
};
