// The base of every projectile of the game (rockets, torpedoes and shells,
// bullets, lasers, decoys, tracers): a non-interactive entity that keeps the
// impact record of its Projectile row, its kind, a copy of the launch record
// it was fired with and three references that read as empty once their
// entity is gone (the target, the entity that fired, the part that fired).
// It declares the operations the projectile kinds answer, with their
// defaults; it is born only through SpawnProjectile, turns a trace into an
// impact, builds the hit a direct hit hands to the hit processing, saves its
// block (never its target) and answers the network messages of its object.
#pragma once

#include <cstdint>

#include "ZeveDed/Entities/NonInteractiveEntity.h"
#include "ZeveDed/Entities/Projectiles/LaunchRecord.h"
#include "math/qlr_vector.h"
#include "world/qlr_entityref.h"

class ProjectileImpactInfo;
struct CPerishTemplate;

namespace qlr {
class BaseTrace;
class Class;
class PacketSerializeInputAdapter;
class PacketSerializeOutputAdapter;
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {

struct HitInfo;

class Projectile : public NonInteractiveEntity {
public:
    // Bits of the flag byte.
    static constexpr std::uint8_t OWNER_FLAG = 0x1;
    static constexpr std::uint8_t DETONATE_PENDING = 0x2;
    static constexpr std::uint8_t WATER_ENTRY_PENDING = 0x4;
    // Surface tables have this many kinds; a trace's kind at or above it
    // counts as 0.
    static constexpr int SURFACE_KINDS = 18;
    // The two Projectile rows whose lifetime is the weapon's time to hit
    // with a random share of 1280 units of their flight around it.
    static constexpr int TIMED_ROW_A = 10319;
    static constexpr int TIMED_ROW_B = 11725;
    static constexpr float TIMED_SPREAD = 1280.0f;

    Projectile(const qlr::Class* cls, const qlr::EntitySource* source);
    ~Projectile() override;

    // ---- coming into being
    // The projectile of a Projectile row fired by owner with weapon at
    // target: the row's impact record from the impact manager, whose script
    // class's class object spawns it. Null for a row the manager does not
    // know or whose Type names no class.
    static Projectile* SpawnProjectile(GameEntity* owner, GameEntity* weapon, GameEntity* target, int projectileId,
                                       const LaunchRecord& launch);
    // The spawn routine of the rockets and decoys, for the class object of
    // cls: an instance of the class through the framework's script module;
    // the owner (with the owner flag), the weapon, the target and the
    // target check; Launch; the target check again; OnLaunched. Null when
    // no instance of a projectile class can be made.
    static Projectile* SpawnAs(qlr::Class* cls, GameEntity* owner, GameEntity* weapon, GameEntity* target,
                               const LaunchRecord& launch, const ProjectileImpactInfo* info);
    // A new instance of the projectile class cls through the framework's
    // script module; null (nothing left behind) when none can be made.
    static Projectile* NewInstance(qlr::Class* cls);
    // A guided rocket's lifetime at launch: for the rows 10319 and 11725
    // fired by a weapon that has a target or an aim point (not zero), the
    // weapon's time to hit the aim point plus a share drawn from the game's
    // generator, uniform in [-1280 / Speed, 1280 / Speed) (none for a row
    // without speed); the row's TimeLimit otherwise (also for a launching
    // part that is no weapon).
    static float LaunchLifetime(const ProjectileImpactInfo& info, GameEntity* weapon, bool hasTarget,
                                const qlr::Vector3& aimPoint);

    // ---- the references and the state
    GameEntity* GetOwner() const;
    GameEntity* GetWeapon() const;
    GameEntity* GetTarget() const;
    // The owner flag follows the owner: set for an owner that is a unit
    // whose hit flag is clear.
    void SetOwner(GameEntity* owner);
    void SetWeapon(GameEntity* weapon);
    // The target is kept only when it belongs to another player than the
    // owner (an owner that is gone has none); answers whether it was kept.
    bool SetTarget(GameEntity* target);
    // The target check on the target held.
    void CheckTarget();
    const ProjectileImpactInfo* GetInfo() const { return m_info; }
    std::uint8_t GetKind() const { return m_kind; }
    const LaunchRecord& GetLaunchData() const { return m_launchData; }
    std::uint8_t GetFlags() const { return m_flags; }
    bool HasOwnerFlag() const { return (m_flags & OWNER_FLAG) != 0; }
    bool IsDetonatePending() const { return (m_flags & DETONATE_PENDING) != 0; }
    bool IsWaterEntryPending() const { return (m_flags & WATER_ENTRY_PENDING) != 0; }

    // ---- what every kind shares
    // Impact with the trace's hit (its entity, position, normal, its
    // surface kind, 18 and above as 0); without a trace, with no entity at
    // the projectile's own position, the normal up and surface 0.
    void ImpactFromTrace(const qlr::Vector3& direction, const qlr::BaseTrace* trace);
    // The spread of the weapon that fired against the target (none without
    // one); 0 when that weapon is gone or no weapon.
    float GetWeaponSpread();
    // The hit of a direct hit: the owner as attacker (with its player), the
    // entity hit, the weapon, the impact record as source and its Impact
    // row's surface table and sound set, the launch record's damage value,
    // the slot given (bullets and lasers pass their trace's) and flag bit 2
    // from the owner flag.
    HitInfo MakeHit(GameEntity* hit, const qlr::Vector3& position, const qlr::Vector3& direction,
                    const qlr::Vector3& normal, int surface, int slot = -1) const;
    // The hit handed to the impact manager's hit processing (nothing
    // without one).
    static void ProcessHit(HitInfo& hit);

    // ---- the operations every kind answers, in this order
    virtual void Launch(const LaunchRecord& /*launch*/, const ProjectileImpactInfo* /*info*/) {}
    // The holder's step of a continuous projectile fed by a weapon: the
    // weapon's time step times its fire rate.
    virtual void AdvanceStream(GameEntity* /*holder*/, float /*amount*/) {}
    virtual void AddShot(const LaunchRecord& /*launch*/) {}
    virtual void SetBeam(const qlr::Vector3& /*start*/, const qlr::Vector3& /*end*/) {}
    virtual bool Stop() { return false; }
    virtual bool IsContinuous() { return false; }
    virtual void OnLaunched() {}
    virtual void Impact(GameEntity* /*hit*/, qlr::Vector3 /*position*/, qlr::Vector3 /*direction*/,
                        qlr::Vector3 /*normal*/, int /*surface*/)
    {
    }
    virtual void StartSail() {}
    // The script native Projectile.SetTargetRepairZone.
    virtual void SetTargetRepairZone(int /*zone*/) {}
    virtual void StopNotify() {}
    virtual bool IsActive() { return false; }

    // ---- the game entity's operations
    bool HasEditableData() override { return true; }
    // The release: lets the visual object go and destroys the physics
    // body; a deleted projectile runs it.
    void CleanUp() override;
    void OnDelete() override;
    void DestroyPhysics() override;
    // Takes the damage and changes nothing.
    int Damage(float /*amount*/, GameEntity* /*source*/) override { return 1; }
    // The Perish row of the Component row the impact record's Object names.
    const CPerishTemplate* GetPerish() const override;
    // Destroy deletes the projectile.
    void Remove() override;

    // ---- the save block
    using NonInteractiveEntity::Serialize;
    // Owner and weapon as instance references, the game entity's record,
    // the Projectile row id (u32), the kind (u8), the launch record's four
    // vectors and its damage value, then the owner flag, the pending
    // detonation and the pending water entry.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    // Reads the block whole before it takes any of it: a block that cannot
    // be read is logged once and leaves the projectile as it was. The
    // target is cleared. A block whose row the impact manager does not know
    // is taken, and the projectile stops its frame and tick events and
    // deletes itself through the deferred calls, with a warning.
    void Serialize(qlr::SerializeInputAdapter& in) override;

    // ---- the network object
    // The creation and update: the matrix as a quaternion and a vector.
    void OnCreate(unsigned short id, qlr::PacketSerializeOutputAdapter* writer) override;
    void OnUpdate(unsigned short id, qlr::PacketSerializeOutputAdapter* writer) override;
    // Each reads one quaternion and vector and changes nothing. A message
    // is taken only by a client from its host: one from another peer, one
    // cut short, one carrying more than its entry or one with a value that
    // is not a number is refused whole (false) and counted.
    bool OnCreate(unsigned short id, qlr::PacketSerializeInputAdapter* reader) override;
    bool OnMessage(qlr::uint peer, unsigned short id, qlr::PacketSerializeInputAdapter* reader) override;
    // Nothing is written or changed; the reading one refuses (and counts) a
    // notice that did not come from the host.
    void OnDestroy(unsigned short id, qlr::PacketSerializeOutputAdapter* writer) override;
    bool OnDestroy(unsigned short id, qlr::PacketSerializeInputAdapter* reader) override;
    unsigned GetDroppedMessages() const { return m_droppedMessages; }

protected:
    const ProjectileImpactInfo* m_info = nullptr;
    std::uint8_t m_kind = 0;
    LaunchRecord m_launchData;
    qlr::EntityRef m_target;
    qlr::EntityRef m_owner;
    qlr::EntityRef m_weapon;
    std::uint8_t m_flags = 0;

private:
    // The quaternion and vector of one message; false (counted) for one
    // that is to be refused. next is the tag what follows it in the packet
    // may start with.
    bool ReadPlacement(qlr::PacketSerializeInputAdapter* reader, unsigned char next);
    unsigned m_droppedMessages = 0;
};

} // namespace game
