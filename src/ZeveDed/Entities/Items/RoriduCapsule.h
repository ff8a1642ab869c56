// The capsule on a Roridu: a gear that opens in a second of its opening
// animation. A plain capsule launches its projectile once it is open and
// stays open, spent. A hacking capsule asks the game's command centre to
// accept a capture by its holder instead; while the capture runs it holds
// a beam from its arm to the point of the building's activator and turns
// its arm toward it, until its holder releases it: spent, it stays open,
// otherwise it closes again and forgets the building.
#pragma once

#include <cstdint>

#include "ZeveDed/Entities/Items/GearAncestor.h"
#include "common/qlr_bitfield.h"
#include "math/qlr_matrix.h"
#include "models/qlr_meshanimator.h"
#include "world/qlr_entityref.h"

namespace qlr {
class Animation;
class MeshObjectAnimatedInstance;
} // namespace qlr

namespace game {

class Projectile;

class RoriduCapsule : public GearAncestor {
public:
    enum CapsuleState : std::int32_t { CLOSED = 0, OPENING = 1, WORKING = 2, CLOSING = 3, SPENT = 4 };
    static constexpr std::uint8_t CAPSULE_ARM_IDLE = 0x1;
    static constexpr std::uint8_t CAPSULE_SHOWN = 0x2;
    static constexpr std::uint8_t CAPSULE_ARM_READY = 0x4;
    static constexpr std::uint8_t CAPSULE_HACKING = 0x8;
    static constexpr std::uint8_t CAPSULE_SPENT = 0x10;
    static constexpr std::uint8_t CAPSULE_BEAM = 0x20;
    // The beam's Projectile row.
    static constexpr int BEAM_ROW = 13844;
    // The capsule's bones in the game's bone-name table: "hack_rotate",
    // "hack_arm", "hack_beam".
    static constexpr unsigned ROTATE_BONE = 18;
    static constexpr unsigned ARM_BONE = 19;
    static constexpr unsigned BEAM_BONE = 20;
    // The command centre's state word while it stands.
    static constexpr int CENTRE_STANDING = 2;
    // Degrees a second the arm turns back and lifts once the capsule is
    // spent, its turn rate toward the target (of the difference, a second)
    // and the highest lift.
    static constexpr float ARM_RATE = 10.0f;
    static constexpr float ARM_MAX_LIFT = 45.0f;
    // The beam starts this far along the beam bone's first axis.
    static constexpr float BEAM_OFFSET = 32.0f;
    // The visual instance's flags set by PrepareGear and after a load.
    static constexpr qlr::uint PREPARED_INSTANCE_FLAGS = 513;
    static constexpr qlr::uint LOADED_INSTANCE_FLAG = 0x200;

    RoriduCapsule(const qlr::Class* cls, const qlr::EntitySource* source);
    ~RoriduCapsule() override;
    RoriduCapsule(const RoriduCapsule&) = delete;
    RoriduCapsule& operator=(const RoriduCapsule&) = delete;

    // ---- what RoriduCapsule overrides
    using GearAncestor::Serialize;
    // The gear record, the state, the six flags, the opening, a reserved
    // 0, the arm's turn and lift, the hack point, the building and the
    // arm's rest frames.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    // The animation let go, the gear's clean-up, then the beam shut down.
    void CleanUp() override;
    // The gear's; hacking when its Equipment row hacks.
    void SetItem(int id, bool fill) override;
    // A closed capsule starts opening.
    void SetTrigger(bool fire, bool byAI, bool forced) override;
    // The beam stopped and deleted; spent, the capsule stays open with no
    // charges, otherwise it keeps one charge and closes from fully open.
    void ReleaseTrigger(bool spent) override;
    // The gear's step, the opening or closing by the frame's seconds, and
    // the beam held from the arm to the hack point.
    void Simulate(bool byPlayer) override;
    bool IsGearActive() override { return !HasCapsuleFlag(CAPSULE_SPENT); }
    // Opening or open and working.
    bool IsDeployed() override { return m_capsuleState == OPENING || m_capsuleState == WORKING; }
    // The opening animation loaded; flags 513 on the visual instance.
    void PrepareGear() override;
    // The building to hack, and the point its beam aims at.
    void SetGearTarget(GameEntity* target) override;
    // Flags 0x1 and 0x2 set or cleared, then the part's.
    void Activate() override;
    void Deactivate() override;
    // Fully open: a plain capsule fires and is spent, a hacking one asks
    // for the capture; closed again: the building forgotten.
    void OnGearOpened() override;
    void OnGearClosed() override;

    // ---- what RoriduCapsule adds
    // The game entity's, and the shown flag kept.
    void SetEditorFlag(bool show) override;
    // The two engage hooks: the arm's rest frames kept and the arm ready,
    // and no longer ready.
    void Engage();
    void Disengage();

    // ---- state
    std::int32_t GetCapsuleState() const { return m_capsuleState; }
    std::uint8_t GetCapsuleFlags() const { return m_capsuleFlags; }
    bool HasCapsuleFlag(std::uint8_t bit) const { return (m_capsuleFlags & bit) != 0; }
    float GetOpening() const { return m_opening; }
    float GetArmTurn() const { return m_armTurn; }
    float GetArmLift() const { return m_armLift; }
    const qlr::Vector3& GetHackPoint() const { return m_hackPoint; }
    GameEntity* GetHackTarget() const;
    Projectile* GetBeam() const;
    const qlr::Matrix43& GetArmRest(unsigned bone) const { return m_armRest[bone]; }
    qlr::Animation* GetAnimation() const { return m_animation; }
    // The arm's step of this frame (its two bones, 0 "hack_rotate" and 1
    // "hack_arm") over the frame the animation gave the bone.
    qlr::Matrix43 PoseArmBone(unsigned bone, const qlr::Matrix43& animated, float dt);

protected:
    bool ReadPartTail(qlr::SerializeInputAdapter& in) override;
    void TakePartTail() override;

private:
    // The arm's bones, posed each frame while the arm is not idle.
    class ArmAnimator : public qlr::MeshObjectAnimator {
    public:
        explicit ArmAnimator(RoriduCapsule& capsule) : m_capsule(capsule) {}
        void TransformNode(const qlr::MeshObject* model, qlr::uint node, qlr::Matrix43& out, const qlr::QKey& key,
                           const qlr::Matrix43& parent) override;

    private:
        RoriduCapsule& m_capsule;
    };

    void SetCapsuleFlag(std::uint8_t bit, bool on)
    {
        m_capsuleFlags = static_cast<std::uint8_t>(on ? (m_capsuleFlags | bit) : (m_capsuleFlags & ~bit));
    }
    void LoadAnimation();
    void ReleaseAnimation();
    // The beam spawned toward the hack point and the arm animated.
    void StartBeam();
    void DeleteBeam();
    void InstallArm();
    void RemoveArm();
    // The node of the table's bone in the instance's model; -1 without.
    static int NodeOf(const qlr::MeshObjectAnimatedInstance& instance, unsigned entry);
    // Where the beam starts: 32 units along the beam bone's first axis
    // from its origin (the capsule's own frame without the bone).
    qlr::Vector3 BeamStart() const;

    ArmAnimator m_armAnimator;
    std::int32_t m_capsuleState = CLOSED;
    qlr::Animation* m_animation = nullptr;
    std::uint8_t m_capsuleFlags = CAPSULE_ARM_IDLE;
    float m_opening = 0.0f;
    float m_armTurn = 0.0f;
    float m_armLift = 0.0f;
    qlr::Vector3 m_hackPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::EntityRef m_hackTarget;
    qlr::Matrix43 m_armRest[2];
    qlr::EntityRef m_beam;

    // The record's own fields as read, before they are taken.
    struct SavedCapsule {
        std::int32_t state = CLOSED;
        std::uint8_t flags = CAPSULE_ARM_IDLE;
        float opening = 0.0f;
        float armTurn = 0.0f;
        float armLift = 0.0f;
        qlr::Vector3 hackPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
        void* hackTarget = nullptr;
        qlr::Matrix43 rest[2];
    };
    SavedCapsule m_savedCapsule;
};

} // namespace game
