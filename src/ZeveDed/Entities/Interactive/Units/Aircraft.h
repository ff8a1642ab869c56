// The base of the flying units (the Rizir and the drone): the engine's two
// looping sounds "low" and "high" shaped by their curves over the engine
// load, the flag the AI pilot reads to adjust the flight level, a debug
// graph of the sound curves, and the two control laws both flyers share:
// the translation law (thrust in the heading frame, limited by speed, with
// an altitude band) and the attitude law (torques towards a commanded
// heading and elevation, roll levelling and rate damping), with the rate
// functions they are built from.
//
// Template distances and speeds are metres (times 32 before use); angles
// are degrees; the angle triple is the entity's (heading, elevation, roll),
// a positive elevation being nose down.
#pragma once

#include "AILib/AircraftPilotFace.h"
#include "AILib/PilotMaker.h"
#include "ZeveDed/Entities/Interactive/Units/Vehicle.h"

struct CAirVehicleTemplate;

namespace game {

class Aircraft : public Vehicle, public AircraftPilotFace, public PilotMaker {
public:
    // The force gain of the thrust of both flyers.
    static constexpr float ForceGain = 50.0f;
    // The view target types the player controller is given.
    static constexpr int ViewWreck = 2;
    static constexpr int ViewAircraft = 3;

    // What the translation law takes each step: the pitch-compensated
    // throttle, the strafe input, the thrust factor k, the afterburner (the
    // Rizir's: on or off; the drone's: the time left), the heading frame H
    // (rows: axes) and the body's velocity in world and heading frame.
    struct ThrustInput {
        float throttle = 0.0f;
        float strafe = 0.0f;
        float factor = 1.0f;
        float afterburner = 0.0f;
        bool rizirForm = true;
        qlr::Matrix33 frame = qlr::Matrix33::Identity();
        qlr::Vector3 local = qlr::Vector3(0.0f, 0.0f, 0.0f);
        float height = 0.0f;
    };

    Aircraft(const qlr::Class* cls, const qlr::EntitySource* source);

    using Vehicle::Serialize;
    // The vehicle's record, then f32 engineLoad and bool
    // autoAdjustFlightLevel.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void OnDelete() override;
    void ApplyModel(const CComponentTemplate* model, std::uint32_t flags) override;
    void EnterControl() override;

    // The air row of the unit's vehicle row; null without one.
    virtual const CAirVehicleTemplate* GetAirRow() const;
    // Stops both engine sounds that play.
    virtual void StopSounds();
    // 2 for a wreck, else 3.
    int GetNetKind() const { return IsWreck() ? 2 : 3; }
    bool IsWreck() const { return (m_traits & Wreck) != 0; }
    // Each frame of the flyer: the engine sounds follow engineLoad.
    void UpdateEngineSound();
    // The sound curves drawn for 50 frames in front of the game's view.
    virtual void DrawDebug();

    void AutoAdjustFlightLevel(bool on) override { m_autoAdjustFlightLevel = on; }
    bool GetAutoAdjustFlightLevel() const { return m_autoAdjustFlightLevel; }
    float GetEngineLoad() const { return m_engineLoad; }
    void SetEngineLoad(float load) { m_engineLoad = load; }
    const SoundCurve& GetEngineCurveLow() const { return m_engineCurveLow; }
    const SoundCurve& GetEngineCurveHigh() const { return m_engineCurveHigh; }
    qlr::uint GetEngineSoundLow() const { return m_engineSoundLow; }
    qlr::uint GetEngineSoundHigh() const { return m_engineSoundHigh; }

    // ---- the AI's flight
    // What the AI pilot wants of the flyer this frame: the velocity, the
    // direction to face, whether it has somewhere to go, and the direction
    // of motion. The pilots of the unit's motion channel answer while they
    // have a goal; otherwise the aircraft services fly the AI object's own
    // orders.
    struct PilotWish {
        qlr::Vector3 velocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
        qlr::Vector3 facing = qlr::Vector3(0.0f, 0.0f, 0.0f);
        bool hasTarget = false;
        qlr::Vector3 motion = qlr::Vector3(0.0f, 0.0f, 0.0f);
        bool fromPilots = false;
    };
    PilotWish GetPilotWish(EntityAI* ai) const;
    // The flight pilots' chain for the AI object, on the aircraft motion
    // controller.
    std::unique_ptr<MotionController> MakeMotionController(Object& object) override;
    std::unique_ptr<MotionModifier> MakePilot(PilotKind kind, Object& object) override;
    // Flyers are agents of the air (4).
    int GetNavigationAgentType() const override { return 4; }
    // The pilots' view of the flyer.
    bool IsRizir() const override { return false; }
    bool AutoAdjustsFlightLevel() const override { return m_autoAdjustFlightLevel; }
    qlr::Vector3 GetPilotTranslation() const override { return GetOrigin(); }
    std::size_t GetPilotWeaponCount() const override;
    const AIWeapon* GetPilotWeapon(std::size_t index) const override;
    bool GetPilotCarrier(qlr::Vector3& translation, float& telemetryRange) const override;

    // ---- the rate functions of the flight code
    // +1 or -1 by the sign bit (-0 gives -1).
    static float Sign(float x);
    // A thrust a along a velocity component v fades to 0 as |v| reaches
    // vmax; a thrust against the motion is never reduced. A vmax that is
    // not positive (or not finite) allows no thrust along the motion.
    static float LimitThrustBySpeed(float a, float v, float vmax);
    // current moved towards target by at most rate * dt, never past it (a
    // step that is not positive leaves it).
    static float Approach(float current, float target, float dt, float rate);
    // current + (target - current) * k, kept between the two.
    static float Blend(float current, float target, float k);
    // The change of velocity the drag -velocity * damper makes in a step of
    // dt seconds on a physics body of the mass, taken as an implicit step
    // and given to the body as a velocity, not a force: the body's forces
    // add up over the physics ticks of a frame, a change of velocity does
    // not. Within a step the drag slows the body at most to rest and never
    // turns it, whatever the damper, mass, step and frame. A damper that is
    // not positive (or not finite), a body without mass or a step that is
    // not positive gives none.
    static qlr::Vector3 DragVelocityChange(const qlr::Vector3& velocity, float damper, float mass, float dt);
    // The heading of (x, y) in [0, 360); 0 for the zero vector.
    static float HeadingOf(float x, float y);
    // a - b in [-180, 180); 0 when either is not finite.
    static float AngleDelta(float a, float b);

    // ---- the control laws
    // The rotation of heading h and elevation e with roll 0 (rows: axes).
    static qlr::Matrix33 HeadingFrame(const qlr::Vector3& angles);
    // A vector in the frame's axes.
    static qlr::Vector3 InFrame(const qlr::Matrix33& frame, const qlr::Vector3& v);
    // The altitude band's command at height z: +1 at or below its bottom,
    // -1 at or above its top, 0 inside.
    static float BandCommand(const CAirVehicleTemplate& row, float z);
    // The elevation a direction points at (HeadingOf its horizontal length
    // and its descent).
    static float ElevationOf(const qlr::Vector3& d);
    // The throttle with reverse factor and pitch compensation (zForward:
    // the z part of the unit's forward axis).
    static float CompensatedThrottle(const CAirVehicleTemplate& row, float throttle, float zForward);
    // The vertical force (before the gain) of the band's direction dz.
    static float VerticalForce(const CAirVehicleTemplate& row, float dz, float vz, float speedLimit);
    // The thrust F in the world (gain included); at or above the top of
    // the band a thrust that climbs loses its z part.
    static qlr::Vector3 Thrust(const CAirVehicleTemplate& row, const ThrustInput& in);
    // The attitude torque in the world of a body of that matrix (rows:
    // axes), angular velocity and angle triple, for the yaw and pitch
    // commands.
    static qlr::Vector3 AttitudeTorque(float bodyCoef, const qlr::Matrix43& matrix, const qlr::Vector3& spin,
                                       const qlr::Vector3& angles, float yaw, float pitch);
    // A row whose speed limit or speed is 0 is warned once (per row and
    // column); the count of warnings so far.
    static void WarnRowOnce(const CAirVehicleTemplate* row, const char* column);
    static unsigned GetRowWarnings();

protected:
    bool ReadClassRecord(qlr::SerializeInputAdapter& in) override;
    void TakeClassRecord() override;
    // Starts the named looping sound of the sound set at volume 0; its
    // handle (0 when not playing, -1 without such a sound).
    virtual qlr::uint StartEngineSound(const char* name);

    float m_engineLoad = 0.0f;
    qlr::uint m_engineSoundLow = 0;
    qlr::uint m_engineSoundHigh = 0;
    SoundCurve m_engineCurveLow;
    SoundCurve m_engineCurveHigh;
    bool m_autoAdjustFlightLevel = true;

private:
    float m_readEngineLoad = 0.0f;
    bool m_readAutoAdjust = true;
};

} // namespace game
