// The default action of a soldier: it holds its game unit and its owner
// from the moment a plan takes it, and writes no request.
#pragma once

#include "AILib/UnitAI/UnitAction.h"

class Object;

namespace tideai {
class AIUnitFace;
}

class SoldierIdleAction : public UnitAction {
public:
    static constexpr int kKind = 0;

    SoldierIdleAction() : UnitAction(kKind) {}

    void OnAdded() override;
    bool IsDone() override { return false; }
    bool IsActive() override { return true; }
    void Update(float) override {}
    std::unique_ptr<UnitAction> Clone() const override { return std::make_unique<SoldierIdleAction>(); }
    const char* GetTypeName() const override { return "SoldierIdleAction"; }

    tideai::AIUnitFace* GetUnit() const { return m_unit; }
    Object* GetSoldier() const { return m_soldier; }

private:
    tideai::AIUnitFace* m_unit = nullptr;
    Object* m_soldier = nullptr;
};
