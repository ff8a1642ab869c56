// Leave the carrier: the first update asks the carrier of the unit's
// player to deploy the unit's slot, once; the unit's own undocking test
// finishes the action.
#pragma once

#include "ZeveDed/Entities/Actions/UnitAction.h"

namespace game {

class UndockAction : public UnitAction {
public:
    UndockAction() : UnitAction(4) {}

    bool IsFinished() override;
    bool IsRunning() override { return true; }
    void Update() override;
    std::unique_ptr<UnitAction> Clone() const override { return std::make_unique<UndockAction>(); }
    void Read(qlr::SerializeInputAdapter& in) override;
    void Write(qlr::SerializeOutputAdapter& out) const override;
    const char* GetClassName() const override { return "UndockAction"; }
    bool CollectWaypoints(std::vector<qlr::Vector3>&) override { return false; }
    qlr::Vector3 GetTargetPosition() override { return qlr::Vector3(0.0f, 0.0f, 0.0f); }

    bool IsPending() const { return m_pending; }

private:
    bool m_pending = true;
};

} // namespace game
