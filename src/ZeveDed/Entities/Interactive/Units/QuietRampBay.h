// A ramp bay that raises no events and says nothing on the radio: its
// vehicle keeps a fixed set of engine events while it leaves, it is held in
// the water at the bay's lowest height, and it can be neither docked nor
// deployed at once.
#pragma once

#include "ZeveDed/Entities/Interactive/Units/RampBay.h"

namespace game {

class QuietRampBay : public RampBay {
public:
    using RampBay::RampBay;

    // The engine events the leaving vehicle keeps: frame, visibility, post
    // frame, sound end, tick, simulate, physics move and contact.
    static constexpr unsigned DeployEvents = 0xcc0801c0u;

    bool StepHold() override;
    bool StepDeployOpen() override;
    bool StepDeployRelease() override;
    bool StepDockWait(float dt) override;

    int GetKind() const override { return KindQuietRamp; }
    void SetForceLOD(bool) override {}
    void BeginDeploy(InteractiveEntity* unit) override;
    bool IsRamp() const override { return false; }
    void DockInstantly(InteractiveEntity*) override {}
    void DeployInstantly(const qlr::Vector3&, float) override {}

protected:
    bool IsLoud() const override { return false; }
};

} // namespace game
