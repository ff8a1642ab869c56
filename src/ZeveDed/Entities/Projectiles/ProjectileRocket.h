// Every projectile that flies by itself over several frames: guided
// missiles and unguided rockets, ballistic shells, torpedoes that drop into
// the sea and run at a carrier, the carrier's hammerhead and the energy
// orb. One class serves them all; the kind picks the flight law of each
// frame (RocketFlight.cpp): 1 and 9 guided, 14 turn-in (then 1), 2 and 3
// the arc, 4 and 11 ballistic, 5 and 13 physics (13 turns torpedo in the
// water), 12 the torpedo run. A rocket ends by deleting itself after its
// impact or its own detonation.
#pragma once

#include <cstdint>
#include <memory>

#include "ZeveDed/Entities/Projectiles/Projectile.h"
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"
#include "world/qlr_entityref.h"

namespace qlr {
class Contact;
class MTrace;
} // namespace qlr

namespace game {

class WakeEmitter;

class ProjectileRocket : public Projectile {
public:
    // Bits of the rocket's own flag word.
    static constexpr std::uint8_t HOMING = 0x1;
    static constexpr std::uint8_t SAILING = 0x2;
    static constexpr std::uint8_t CONTACT_HANDLED = 0x4;
    static constexpr std::uint8_t NOTIFY_ENABLED = 0x8;
    // The trace flags of the path traces: rockets stop at the water
    // surface (0x100), torpedoes run through it; the surface probe's.
    static constexpr unsigned ROCKET_TRACE = 1394;
    static constexpr unsigned TORPEDO_TRACE = 1138;
    static constexpr unsigned PROBE_TRACE = 288;
    static constexpr unsigned TRACE_LAYER = 2;
    static constexpr unsigned TRACE_OPTION = 512;
    // What the laws use as they stand.
    static constexpr float PROXIMITY = 128.0f;
    static constexpr float MIN_GUIDE_DISTANCE = 1024.0f;
    static constexpr float HOMING_SCALE = 3.33f;
    static constexpr float BLEND_LOW = 0.33f;
    static constexpr float BLEND_HIGH = 1.33f;
    static constexpr float STRAIGHT_REACH = 32000.0f;
    static constexpr float PROBE_HEIGHT = 256.0f;
    static constexpr float CONTACT_PROBE = 128.0f;
    static constexpr float DIVE_TIME = 3.0f;
    static constexpr float DIVE_DEPTH = 64.0f;
    static constexpr float TORPEDO_GAIN = 10.0f;
    static constexpr float ORB_REACH = 800.0f;
    static constexpr float ORB_ARC = 0.44f;
    static constexpr float DECOY_REACH = 8192.0f;
    static constexpr float TARGET_SCATTER = 32.0f;
    static constexpr float GRAVITY = 9.81f;
    static constexpr float UNITS_PER_METRE = 32.0f;
    static constexpr float PI = 3.1415927f;
    // The surface kind a trace reports for water.
    static constexpr int WATER_SURFACE = 5;
    // The save block's player number for none.
    static constexpr std::uint8_t NO_PLAYER = 0xFF;
    // How the looping flight and sail sounds play.
    static constexpr unsigned LOOP_SOUND_FLAGS = 0x80000;
    // The trail's stop: it lets what it emitted play out.
    static constexpr unsigned TRAIL_STOP_FLAGS = 0xc000;

    // Visible, not solid, with tick, frame and init events.
    ProjectileRocket(const qlr::Class* cls, const qlr::EntitySource* source);
    ~ProjectileRocket() override;

    // ---- the projectile's operations
    // Takes the record and the row: kind 12 starts as 13 (a body that
    // falls until it meets water), the weapon is kept only by kinds 1, 9
    // and 4; the rocket faces its launch direction at Origin + Direction,
    // shows the row's model and trail, plays "flight" and takes its
    // lifetime.
    void Launch(const LaunchRecord& launch, const ProjectileImpactInfo* info) override;
    // The body of the physics kinds (4, 5, 13), the target offset, the
    // guided rocket's end point pushed out, the owner's player, and the
    // hammerhead's registration with its player.
    void OnLaunched() override;
    // The direct hit to the hit processing (inside the game's world), then
    // the rocket goes.
    void Impact(GameEntity* hit, qlr::Vector3 position, qlr::Vector3 direction, qlr::Vector3 normal,
                int surface) override;
    // A torpedo that reaches water: the body goes, the run starts from
    // where it is (kind 12) with the water entry's effect, trail and wake,
    // the campaign's "OnTorpedoActivated" and the "sail" sound.
    void StartSail() override;
    // Aims a torpedo at the repair zone of that index of the enemy's
    // carrier (logged and left as it was without one).
    void SetTargetRepairZone(int zone) override;
    // The target answered its warning: no more warnings.
    void StopNotify() override { m_rocketFlags &= static_cast<std::uint8_t>(~NOTIFY_ENABLED); }
    // The seconds left to the hammerhead's impact; 0 for other kinds.
    float GetRemainingArcTime() const;

    // ---- one frame, one tick, one contact
    // The frame step with the world's time slice.
    void EOnFrame(qlr::Entity* other, int extra) override;
    // A guided rocket (kind 1) without a decoy looks for the nearest one.
    void EOnTick(qlr::Entity* other, int extra) override;
    void EOnContact(qlr::Entity* other, const qlr::Contact* contact) override;
    // The frame step for dt seconds: a pending water entry or detonation,
    // the flight law, the surface probe, age and expiry, the trail and the
    // target's warnings. False once the rocket has ended.
    bool Step(float dt);
    // The contact step at a contact point.
    void OnContactAt(const qlr::Vector3& point);

    // ---- the game entity's operations
    void InitFromSource(const qlr::EntitySource* /*source*/) override {}
    // The hammerhead takes any damage; every other kind expires at its
    // next frame step.
    int Damage(float amount, GameEntity* source) override;
    void DestroyPhysics() override;
    // The owner's player, kept in a field of the rocket's own.
    void SetPlayer(qlr::Instance* player) override { m_ownerPlayer = player; }
    qlr::Instance* GetPlayer() override { return m_ownerPlayer; }
    // The sound set of the row.
    void* GetSoundSet() override;
    // The release: the hammerhead leaves its player, the wake, the sound,
    // the body and the trail go (the trail finishes on its own).
    void CleanUp() override;

    // ---- the save block, after the projectile's
    using Projectile::Serialize;
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;

    // ---- what the rocket holds
    std::uint8_t GetRocketFlags() const { return m_rocketFlags; }
    bool IsHoming() const { return (m_rocketFlags & HOMING) != 0; }
    bool IsSailing() const { return (m_rocketFlags & SAILING) != 0; }
    bool IsNotifyEnabled() const { return (m_rocketFlags & NOTIFY_ENABLED) != 0; }
    int GetArcPhase() const { return m_arcPhase; }
    float GetAge() const { return m_age; }
    float GetLifetime() const { return m_lifetime; }
    float GetLastTargetDistance() const { return m_lastTargetDistance; }
    float GetPathLength() const { return m_pathLength; }
    float GetPathProgress() const { return m_pathProgress; }
    float GetNotifyTimer() const { return m_notifyTimer; }
    float GetFlightTime() const { return m_flightTime; }
    float GetVerticalSpeed() const { return m_verticalSpeed; }
    float GetSeaLevel() const { return m_seaLevel; }
    float GetTorpedoSpeed() const { return m_launchData.TorpedoSpeed; }
    const qlr::Vector3& GetExtra() const { return m_extra; }
    const qlr::Vector3& GetTargetOffset() const { return m_targetOffset; }
    const qlr::Vector3& GetRepairZonePoint() const { return m_repairZonePoint; }
    const qlr::Vector3& GetHorizontalVelocity() const { return m_horizontalVelocity; }
    const qlr::Matrix43& GetLaunchMatrix() const { return m_launchMatrix; }
    const WakeEmitter* GetWake() const { return m_wake.get(); }
    qlr::Entity* GetTrail() const { return m_trail.Get(); }
    qlr::Entity* GetDecoy() const { return m_decoy.Get(); }
    bool IsFlightSoundPlaying() const;
    // The handle of the looping "flight" or "sail" sound.
    qlr::uint GetFlightSound() const { return m_flightSound; }
    // The direction the rocket flies: Extra for kind 4, else its forward
    // axis.
    qlr::Vector3 GetFlightDirection() const;

private:
    // ---- the flight laws (RocketFlight.cpp); each moves the rocket for
    // one frame and answers false once it has ended
    bool FlyGuided(float dt);
    bool FlyTurnIn(float dt);
    bool FlyArc(float dt);
    bool FlyBallistic(float dt);
    bool FlyPhysics();
    bool RunTorpedo(float dt);
    // The ballistic launch of kind 4 from Origin and EndPoint.
    void DeriveBallisticLaunch();
    // The sum of the arc's four segment lengths.
    float ArcPathLength() const;
    // The guidance point of a guided rocket and of a torpedo.
    qlr::Vector3 GuidedPoint();
    qlr::Vector3 TorpedoPoint() const;
    // The point of the target when there is one (its position with the
    // offset); EndPoint otherwise.
    qlr::Vector3 TargetOrEndPoint() const;
    // The step vector of the homing blend toward point (torpedo: its own
    // share); direction may be renewed when guidance ends.
    qlr::Vector3 HomingStep(const qlr::Vector3& point, qlr::Vector3& direction, float step, bool torpedo);
    // A path trace from `from` to `to` with the trace flags; answers whether
    // it counts as a hit (fraction below 1).
    bool TracePath(const qlr::Vector3& from, const qlr::Vector3& to, unsigned flags, qlr::MTrace& trace) const;
    // Whether a hit of a path trace is taken: an entity whose owner is
    // another than the rocket's owner; one without an entity only by
    // rockets.
    bool AcceptsHit(const qlr::MTrace& trace, bool torpedo) const;
    // Places the rocket at position + step, facing along step.
    void MoveAlong(const qlr::Vector3& step);
    // Detonates the arc flight's end and deletes the rocket.
    void DetonateArc();

    // ---- the parts the rocket owns or plays
    void CreateTrail();
    // The trail takes the rocket's place of this frame and its particles
    // are told of it.
    void UpdateTrail();
    void ReleaseTrail();
    void PlayLoop(const char* name);
    void StopLoop();
    void CreateBody(const qlr::Vector3& linear, const qlr::Vector3& angular, bool setAngular);
    void ShowModel();
    // The aim point of the lifetime (zero vector: none).
    qlr::Vector3 LifetimeAimPoint();
    // The water level of the rocket's world (0 without water); false
    // without a water surface.
    bool WaterLevel(float& level) const;
    // The game's number of a player (NO_PLAYER for none) and back.
    static std::uint8_t PlayerNumber(qlr::Instance* player);
    static qlr::Instance* PlayerOfNumber(std::uint8_t number);

    qlr::Instance* m_ownerPlayer = nullptr;
    int m_arcPhase = 0;
    std::uint8_t m_rocketFlags = NOTIFY_ENABLED;
    float m_age = 0.0f;
    float m_lifetime = 0.0f;
    float m_lastTargetDistance;
    float m_pathLength = 0.0f;
    float m_pathProgress = 0.0f;
    float m_notifyTimer = 0.0f;
    float m_flightTime = 0.0f;
    float m_verticalSpeed = 0.0f;
    float m_seaLevel = 0.0f;
    qlr::Vector3 m_extra = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_targetOffset = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_repairZonePoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_horizontalVelocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Matrix43 m_launchMatrix = qlr::Matrix43(true);
    std::unique_ptr<WakeEmitter> m_wake;
    unsigned m_flightSound;
    // Both read as empty once their entity is gone.
    qlr::EntityRef m_trail;
    qlr::EntityRef m_decoy;
    // Set while a decoy was taken: one that went or left the list is
    // dropped at the next guidance.
    bool m_chasingDecoy = false;
    // The hammerhead's registration with its player, undone at release.
    qlr::Instance* m_hammerheadPlayer = nullptr;
};

} // namespace game
