// A decoy flare: a physics body thrown out of its launcher with a random
// scatter, trailing a particle effect, that draws guided missiles away. It
// lists itself with the impact manager as it is made (and, on the server,
// registers its network object) and leaves the list whenever it goes;
// guided rockets ask the manager for the nearest listed decoy. It flies by
// physics and detonates on contact, near its target, when its trace meets
// another side's entity or when its time runs out.
#pragma once

#include <cstdint>
#include <limits>

#include "ZeveDed/Entities/Projectiles/Projectile.h"
#include "ZeveDed/Impacts/ImpactDecoy.h"

namespace qlr {
class Contact;
class PhysicsController;
} // namespace qlr

namespace game {

class UnitOwner;

class ProjectileDecoy : public Projectile, public ImpactDecoy {
public:
    // The body every decoy is thrown as.
    static constexpr float BODY_MASS = 100.0f;
    static constexpr qlr::uint BODY_LAYERS = 512;
    // The trace ahead of the decoy each frame.
    static constexpr qlr::uint TRACE_FLAGS = 1394;
    static constexpr qlr::uint TRACE_LAYER = 2;
    static constexpr qlr::uint TRACE_OPTION = 512;
    // Closer than this to its target, a decoy that stops closing in goes off.
    static constexpr float PROXIMITY = 128.0f;
    // The half-width of the random offset kept from a target's position.
    static constexpr float TARGET_SCATTER = 32.0f;
    // The trail stops with these flags and burns out on its own.
    static constexpr qlr::uint TRAIL_STOP_FLAGS = 0xc000;
    // The save block's player index of no player.
    static constexpr std::uint8_t NO_PLAYER = 255;

    // Visible and active, not solid, with contact, frame and init events;
    // then it registers (InitFromSource).
    ProjectileDecoy(const qlr::Class* cls, const qlr::EntitySource* source);
    ~ProjectileDecoy() override;

    // ---- the state
    unsigned short GetNetObjectId() const { return m_netObjectId; }
    UnitOwner* GetOwnerPlayer() const { return m_ownerPlayer; }
    GameEntity* GetTrail() const;
    const qlr::Vector3& GetTargetOffset() const { return m_targetOffset; }
    bool IsSteering() const { return m_steering != 0; }
    float GetAge() const { return m_age; }
    float GetLastTargetDistance() const { return m_lastTargetDistance; }
    float GetDecoyStrength() const override { return m_strength; }

    // ---- the game entity's operations
    // On the server, the decoy's network object (of the class's network
    // id); then its entry in the impact manager's list of decoys.
    void InitFromSource(const qlr::EntitySource* source) override;
    // The frame step: a pending detonation goes off at the decoy's own
    // position; otherwise the decoy ages, traces ahead, detonates by its
    // rules or steers, and keeps its trail.
    void EOnFrame(qlr::Entity* other, int extra) override;
    // Any touch detonates the decoy at its next frame.
    void EOnContact(qlr::Entity* other, const qlr::Contact* contact) override;
    // Leaves the impact manager's list of decoys (always, whatever state
    // the game is in), lets the visual object and the body go, stops the
    // trail and, on the server, destroys the network object.
    void CleanUp() override;
    // The owner's player, the script native GetPlayer's answer.
    qlr::Instance* GetPlayer() override;
    void SetPlayer(qlr::Instance* player) override;

    // ---- the projectile's operations
    // Takes the record (without a weapon) and the impact record, faces
    // along the launcher's facing one unit ahead of the muzzle, shows the
    // row's model and is thrown: a body of mass 100 with one scatter
    // impulse, whose two random draws are made in the order x, y.
    void Launch(const LaunchRecord& launch, const ProjectileImpactInfo* info) override;
    // The random target offset (x, then y), the end point pushed out to
    // three times its distance, and the owner's player.
    void OnLaunched() override;
    // Whatever it meets, the decoy goes.
    void Impact(GameEntity* hit, qlr::Vector3 position, qlr::Vector3 direction, qlr::Vector3 normal,
                int surface) override;

    // ---- the save block
    using Projectile::Serialize;
    // The projectile's block, then the owner player's index (255 for
    // none), the steering, the age, the last distance to the target, the
    // strength, the target offset and whether a body is thrown, with its
    // linear and angular velocity.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    // Reads the decoy's block whole before it takes any of it: a block cut
    // short, out of step (a value of another kind where one is due) or
    // with a value that is no number is logged and leaves the decoy's own
    // state as it was. A decoy that had a body is thrown again as at
    // launch, scatter impulse and all, and then takes the saved velocities.
    void Serialize(qlr::SerializeInputAdapter& in) override;

private:
    // The body thrown with the row's scatter (two draws of the game's
    // generator); null when the world makes none.
    qlr::PhysicsController* Throw();
    // The model of the impact record's Object row (none for its dummy row).
    void ShowModel();
    void UpdateTrail();

    unsigned short m_netObjectId = 0xFFFF;
    UnitOwner* m_ownerPlayer = nullptr;
    qlr::EntityRef m_trail;
    qlr::Vector3 m_targetOffset = qlr::Vector3(0.0f, 0.0f, 0.0f);
    std::uint8_t m_steering = 1;
    float m_age = 0.0f;
    float m_lastTargetDistance = std::numeric_limits<float>::max();
    float m_strength = 1.0f;
};

} // namespace game
