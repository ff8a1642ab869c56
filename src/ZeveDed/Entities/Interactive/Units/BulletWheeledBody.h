// The wheeled body over the engine's Bullet raycast vehicle, which the
// physics world owns; the body only borrows it.
#pragma once

#include "ZeveDed/Entities/Interactive/Units/WheeledBody.h"

namespace game {

class BulletWheeledBody : public WheeledBody {
public:
    explicit BulletWheeledBody(qlr::BulletVehicleController* vehicle) : m_vehicle(vehicle) {}

    qlr::BulletVehicleController* GetController() const { return m_vehicle; }
    unsigned GetNumWheels() const override { return m_vehicle->GetNumWheels(); }
    bool GetWheelContact(unsigned index, qlr::WheelContactInfo& info) const override
    {
        return m_vehicle->GetWheelContact(index, info);
    }
    void ApplyEngineForce(unsigned index, float force) override { m_vehicle->ApplyEngineForce(index, force); }
    void SetBrake(unsigned index, float brake) override { m_vehicle->SetBrake(index, brake); }
    void SetSteering(unsigned index, float angle) override { m_vehicle->SetSteering(index, angle); }
    float GetSteering(unsigned index) const override { return m_vehicle->GetSteering(index); }
    float GetSpeed() const override { return m_vehicle->GetSpeed(); }
    float GetWheelAngle(unsigned index) const override { return m_vehicle->GetWheelAngle(index); }
    // The engine answers physics units, which are metres.
    float GetWheelSuspensionLength(unsigned index) const override
    {
        return m_vehicle->GetWheelSuspensionLength(index);
    }
    qlr::Vector3 GetWheelEndPosition(unsigned index) const override { return m_vehicle->GetWheelEndPosition(index); }

private:
    qlr::BulletVehicleController* m_vehicle;
};

} // namespace game
