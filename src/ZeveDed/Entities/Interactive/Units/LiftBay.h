// The bay of an aircraft (the Rizir): a deployment lifts the unit from its
// hold out through the opened door and lets it fly; a docking waits with
// the door open, draws the aircraft in over a time that grows with its
// distance and turn, closes the door and holds it.
#pragma once

#include "ZeveDed/Entities/Interactive/Units/HangarBay.h"

namespace game {

class LiftBay : public HangarBay {
public:
    using HangarBay::HangarBay;

    bool StepSettle() override;
    bool StepHold() override;
    bool StepDeployOpen() override;
    bool StepDeployRelease() override;
    bool StepDeployRun(float dt) override;
    bool StepDeployEnd() override;
    bool StepDockOpen() override;
    bool StepDockWait(float dt) override;
    bool StepDockRun(float dt) override;
    bool StepDockClose() override;

    int GetKind() const override { return KindLift; }
    void SetForceLOD(bool on) override;
    void SetLiftPose(bool raised) override;
    void BeginDeploy(InteractiveEntity* unit) override;
    void SetUnitSolid(bool on) override;
    bool IsLift() const override { return true; }
    qlr::Vector3 GetApproachPoint() override;
    void DockInstantly(InteractiveEntity* unit) override;
    void DeployInstantly(const qlr::Vector3& point, float heading) override;
    bool CarriesUnits() const override { return true; }

    // The factor of the docking time: the distance's and the turn's
    // factors joined as the sides of a right triangle.
    static float DockTimeFactor(float distance, float turn);

private:
    // The unit rests in the bay: placed at the anchor, lift down.
    void PoseDown();
};

} // namespace game
