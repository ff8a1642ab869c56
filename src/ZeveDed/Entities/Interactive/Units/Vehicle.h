// The base of every unit that is a machine: the telemetry link to the
// owner's carrier (a vehicle out of range longer than its reaction time is
// lost, announced and destroyed after a timeout unless it comes back), the
// signal quality the heads-up display's noise follows, the fuel warning
// level, the sound curves of the engine sounds with their debug graph, and
// the placement by an animation's transform channel during cutscenes.
#pragma once

#include "ZeveDed/Entities/Interactive/Units/SoundCurve.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"

struct CVehicleTemplate;

namespace qlr {
class Animation;
class PhysActorController;
}

namespace game {

class Vehicle : public Unit {
public:
    // Bit 0 of the telemetry flags: in range.
    static constexpr std::uint8_t InTelemetry = 0x1;
    // Radio messages of the telemetry link.
    static constexpr int RadioOutOfTelemetry = 32;
    static constexpr int RadioBackToTelemetry = 33;
    // Seconds a vehicle of anyone but the local player lasts once lost.
    static constexpr float OtherDestructTime = 6.0f;
    // A placement that moves further than this jumps (no velocity).
    static constexpr float JumpDistance = 320.0f;

    Vehicle(const qlr::Class* cls, const qlr::EntitySource* source);
    ~Vehicle() override;

    // The model's box (grown by 192 ahead and 32 to the sides and up and
    // down) in the world: the box of its corners under the entity matrix;
    // the engine's box without a model.
    qlr::AAB GetUserBoundBox() override;
    // While the vehicle is placed by an animation, its actor controller
    // (when it has one) wakes the body and puts it at the placement.
    void EOnSimulate(qlr::Entity* other, float dt) override;
    // The vehicle owns the controller (null: none); placements give it
    // their matrix as its target.
    void SetActorController(qlr::PhysActorController* controller);
    qlr::PhysActorController* GetActorController() const { return m_actorController; }

    using Unit::Serialize;
    // The unit's record, then the countdown and the loss time.
    void Serialize(qlr::SerializeOutputAdapter& out) override;

    const CVehicleTemplate* GetVehicleRow() const;
    // The storage record calls it each tick while its answer differs from
    // HasTelemetry.
    void UpdateTelemetry(bool inRange);
    bool HasTelemetry() const { return (m_telemetryFlags & InTelemetry) != 0; }
    // Counts a lost vehicle's countdown down by the game's time slice; at 0
    // the vehicle takes all its health.
    void UpdateDestructCountdown();
    float GetDestructTime() const { return m_destructTime; }
    float GetTelemetryLossTime() const { return m_telemetryLossTime; }
    // The signal quality (0 to 1) for the heads-up display.
    float GetVisibilityFactor();
    // FuelWarning percent as a share; 0 without a vehicle row.
    float GetFuelWarning() const;

    void BeginAnimatedMotion() override;
    void EndAnimatedMotion() override;
    bool IsAnimatedMotion() const { return m_animatedMotion; }
    // A vehicle is placed, not animated: nothing is played.
    bool PlayAnimation(const PlacementTrack&, qlr::Animation*, float, float, float) override { return true; }
    float AdvanceAnimation(const PlacementTrack& track, qlr::Animation* animation, float ignored, float t) override;
    void SetAnimationTime(const PlacementTrack& track, qlr::Animation* animation, float t) override;
    void PlaceByAnimation(const PlacementTrack& track, const qlr::Animation* animation, float t, bool advancing);
    // The second animated channel during placement (the Roridu answers).
    virtual void ApplyAnimationChannel(const qlr::Matrix43&, bool) {}

    // The curve of the named sound of the unit's sound set (a new curve
    // without the set or the sound).
    SoundCurve ReadSoundCurve(const char* name);
    // The debug graph: a point of the unit square in front of the camera
    // matrix, and a curve's volume and frequency drawn as lines.
    static qlr::Vector3 GraphPoint(float x, float y, const qlr::Matrix43& camera, float depth);
    static void DrawSoundCurve(const SoundCurve& curve, qlr::uint colour, const qlr::Matrix43& camera);
    // The same in front of the game's controlled camera entity; nothing
    // without one.
    static void DrawSoundCurve(const SoundCurve& curve, qlr::uint colour);
    // The graph's frame and the engine level's line in front of the game's
    // controlled camera entity, whose matrix `camera` gets; false (nothing
    // drawn) without one.
    static bool DrawEngineGraphFrame(float level, qlr::Matrix43& camera);

protected:
    bool ReadClassRecord(qlr::SerializeInputAdapter& in) override;
    void TakeClassRecord() override;

    qlr::PhysActorController* m_actorController = nullptr;
    bool m_animatedMotion = false;
    qlr::Vector3 m_animationLastPosition = qlr::Vector3(0.0f, 0.0f, 0.0f);
    std::uint8_t m_telemetryFlags = InTelemetry;
    float m_telemetryLossTime = 0.0f;
    float m_destructTime = 0.0f;
    // Read with the record, taken when it proved sound.
    float m_readDestructTime = 0.0f;
    float m_readLossTime = 0.0f;
};

} // namespace game
