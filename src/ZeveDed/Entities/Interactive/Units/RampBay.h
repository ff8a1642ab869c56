// The bay of a ground vehicle (the Roridu): a deployment opens the door and
// lets the vehicle drive out (into the water when the hold lies below the
// bay's lowest height); a docking draws the vehicle to the bay's lowest
// height under the anchor while it turns to the bay's heading, closes the
// door and holds it.
#pragma once

#include "ZeveDed/Entities/Interactive/Units/HangarBay.h"

namespace game {

class RampBay : public HangarBay {
public:
    using HangarBay::HangarBay;

    bool StepSettle() override;
    bool StepHold() override;
    bool StepDeployOpen() override;
    bool StepDeployRelease() override;
    bool StepDeployRun(float dt) override;
    bool StepDeployEnd() override { return true; }
    bool StepDockOpen() override;
    bool StepDockWait(float dt) override;
    bool StepDockRun(float dt) override;
    bool StepDockClose() override;

    int GetKind() const override { return KindRamp; }
    void SetForceLOD(bool on) override;
    void BeginDeploy(InteractiveEntity* unit) override;
    void SetUnitSolid(bool on) override;
    bool IsRamp() const override { return true; }
    qlr::Vector3 GetApproachPoint() override;
    void DockInstantly(InteractiveEntity* unit) override;
    void DeployInstantly(const qlr::Vector3& point, float heading) override;
    bool CarriesUnits() const override { return true; }

protected:
    // The loud ramp raises events and radio messages; the quiet one none.
    virtual bool IsLoud() const { return true; }
    // The hold point raised to ZLimit when that lies above it.
    qlr::Vector3 GetRaisedHoldPoint() const;
    // The vehicle goes into the water unless it is in it.
    void EnterWater(InteractiveEntity* unit);
};

} // namespace game
