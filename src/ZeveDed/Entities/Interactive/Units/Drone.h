// The drone: a small aircraft flown by its AI. An ordinary drone follows
// the velocity its AI asks for and spins about its vertical axis; a carrier
// drone (style 6642) keeps its nose, pitched down, along its motion and
// turns two rotors. A drone that its AI does not steer holds the altitude
// band and damps its motion. A drone that touches an entity of another
// owner destroys itself.
#pragma once

#include <cstdint>

#include "ZeveDed/Entities/Interactive/Units/Aircraft.h"
#include "ZeveDed/Entities/Interactive/Units/DroneAnimator.h"

namespace game {

class Drone : public Aircraft {
public:
    // Bits of droneFlags.
    static constexpr std::uint8_t Active = 0x01;
    static constexpr std::uint8_t PositionSent = 0x02;
    // The style of the carrier's own drones.
    static constexpr int CarrierDroneStyle = 6642;
    static constexpr int TemplateList = 5828;
    // The spin of an ordinary AI-driven drone (degrees per second about z).
    static constexpr float Spin = 32.0f;
    // At or below this squared speed a drone without a wanted velocity stops.
    static constexpr float StopSpeedSquared = 0.1f;
    // The engine load: its rest value, the speed that adds 1, its largest
    // addition, and the rates below and above the rest band.
    static constexpr float RestLoad = 0.33f;
    static constexpr float LoadSpeed = 700.0f;
    static constexpr float RestRate = 3.0f;
    static constexpr float MovingRate = 0.25f;
    // The post-process material of the drone's view.
    static constexpr const char* ViewMaterial = "postprocess/smartgamma_Drone";
    // The rotor bones of a carrier drone's model.
    static constexpr const char* RotorBones[2] = {"rotor1", "rotor2"};

    Drone(const qlr::Class* cls, const qlr::EntitySource* source);
    ~Drone() override;

    // ---- the console values "ai_droneFM" (the force that turns the motion
    // towards the wanted one, 1), "ai_droneDamp" (the linear damping of a
    // drone that its AI lets drift, 10) and "drone_down" (the carrier
    // drone's nose-down angle in degrees, 10); false for any other name or
    // a value that is not finite.
    static bool SetConsoleValue(const char* name, float value);
    static float GetConsoleValue(const char* name);

    // ---- the engine's, the root's and the unit's operations
    using Aircraft::Serialize;
    // The aircraft's record, then bool active, f32 rotorPhase, throttle,
    // the reserved value, throttleTarget, strafe and the Vector3 angles.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void EOnVisible(qlr::Entity* other, int extra) override;
    void EOnFrame(qlr::Entity* other, int extra) override;
    void EOnSimulate(qlr::Entity* other, float dt) override;
    void EOnPhysicsMove(qlr::Entity* other, int extra) override;
    void EOnContact(qlr::Entity* other, const qlr::Contact* contact) override;
    void OnDelete() override;
    void InitFromSource(const qlr::EntitySource* source) override;
    GameEntity* GetTopEntity() override { return this; }
    void EnterControl() override;
    void CreatePhysics(int layer) override;
    bool IsNotOwnedBy(qlr::Instance* player) override;
    bool PrepareAI(bool clientMode) override;
    // Avoids standing objects within 5 s; the collision monitor probes for
    // obstacles and the flight box ahead.
    std::unique_ptr<tideai::CollisionRecord> MakeCollisionRecord() const override;
    void DestroyAI() override;
    void AutoPilot(bool on) override;
    void ApplyModel(const CComponentTemplate* model, std::uint32_t flags) override;
    void OnAutoPilotChanged(bool on) override;
    void SetFireTrigger(float, bool) override {}
    void OnControlTaken() override;
    void OnControlReleased() override;
    qlr::Matrix43 GetViewMatrix(const CCameraTemplate& row, const qlr::Matrix43& base) override;
    int GetTemplateListId() override { return TemplateList; }
    bool IsDrone() override { return true; }
    void Kill() override;

    // ---- the drone's own
    bool IsCarrierDrone() const;
    bool IsActive() const { return (m_droneFlags & Active) != 0; }
    bool IsPositionSent() const { return (m_droneFlags & PositionSent) != 0; }
    float GetRotorPhase() const { return m_rotorPhase; }
    float GetThrottle() const { return m_throttle; }
    float GetThrottleTarget() const { return m_throttleTarget; }
    float GetStrafe() const { return m_strafe; }
    const qlr::Vector3& GetStepAngles() const { return m_angles; }
    bool HasAIFilter() const { return m_aiFilter != nullptr; }
    bool HasAISensor() const { return m_aiSensor != nullptr; }
    // The force and torque the last flight step applied (zero when none).
    const qlr::Vector3& GetLastForce() const { return m_lastForce; }
    const qlr::Vector3& GetLastTorque() const { return m_lastTorque; }

protected:
    bool ReadClassRecord(qlr::SerializeInputAdapter& in) override;
    void TakeClassRecord() override;
    void TranslationStep(float dt);
    void RotationStep(float dt);
    void UpdateEngineLoad(float dt);
    // The game's lists and the carrier forget the drone.
    void DropFromCarrier();
    void InstallRotorAnimator();
    void RemoveRotorAnimator();
    void SetDroneFlag(std::uint8_t bit, bool on)
    {
        m_droneFlags = std::uint8_t(on ? (m_droneFlags | bit) : (m_droneFlags & ~bit));
    }

    DroneAnimator m_rotorAnimator;
    void* m_aiSensor = nullptr;
    void* m_aiFilter = nullptr;
    std::uint8_t m_droneFlags = Active;
    float m_rotorPhase = 0.0f;
    float m_throttle = 0.0f;
    float m_reserved = 0.0f;
    float m_throttleTarget = 0.0f;
    float m_strafe = 0.0f;
    qlr::Vector3 m_angles = qlr::Vector3(0.0f, 0.0f, 0.0f);
    bool m_animatorInstalled = false;
    qlr::Vector3 m_lastForce = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_lastTorque = qlr::Vector3(0.0f, 0.0f, 0.0f);

private:
    struct Record {
        bool active = true;
        float values[5] = {};
        qlr::Vector3 angles = qlr::Vector3(0.0f, 0.0f, 0.0f);
    };
    Record m_read;
};

} // namespace game
