// A one-tick step of the order code: its update hands the unit to the
// game's notice that it is ready (a carrier to its player, an aircraft or
// vehicle to the player's ready handler); done after that update.
#pragma once

#include "AILib/UnitAI/UnitAction.h"

class UnitReadyAction : public UnitAction {
public:
    static constexpr int kKind = 0;

    UnitReadyAction() : UnitAction(kKind) {}

    bool IsDone() override { return m_done; }
    bool IsActive() override { return true; }
    void Update(float timeSlice) override;
    std::unique_ptr<UnitAction> Clone() const override { return std::make_unique<UnitReadyAction>(); }
    void Read(qlr::SerializeInputAdapter& in) override;
    void Write(qlr::SerializeOutputAdapter& out) const override;
    const char* GetTypeName() const override { return "UnitReadyAction"; }

private:
    bool m_done = false;
};
