// Waits a while: done once the duration (AI time, milliseconds) has passed
// since the wait was taken into a plan. A restored or copied wait may keep
// its start instead.
#pragma once

#include "AILib/UnitAI/UnitAction.h"

class WaitAction : public UnitAction {
public:
    static constexpr int kKind = 0;

    WaitAction() : WaitAction(0.0f) {}
    explicit WaitAction(float duration) : UnitAction(kKind), m_duration(duration) {}

    void OnAdded() override;
    bool IsDone() override;
    bool IsActive() override { return !IsDone(); }
    void Update(float) override {}
    std::unique_ptr<UnitAction> Clone() const override;
    void Read(qlr::SerializeInputAdapter& in) override;
    void Write(qlr::SerializeOutputAdapter& out) const override;
    const char* GetTypeName() const override { return "WaitAction"; }

    float GetStartTime() const { return m_startTime; }
    float GetDuration() const { return m_duration; }
    bool KeepsStart() const { return m_keepStart; }

private:
    float m_startTime = 0.0f;
    float m_duration;
    bool m_keepStart = false;
};
