// A one-tick step of the order code: done after its first update.
#pragma once

#include "AILib/UnitAI/UnitAction.h"

class UnitSelectAction : public UnitAction {
public:
    static constexpr int kKind = 0;

    UnitSelectAction() : UnitAction(kKind) {}

    bool IsDone() override { return m_done; }
    bool IsActive() override { return true; }
    void Update(float) override { m_done = true; }
    std::unique_ptr<UnitAction> Clone() const override { return std::make_unique<UnitSelectAction>(); }
    void Read(qlr::SerializeInputAdapter& in) override;
    void Write(qlr::SerializeOutputAdapter& out) const override;
    const char* GetTypeName() const override { return "UnitSelectAction"; }

private:
    bool m_done = false;
};
