// The skeletal animation of one character, on the animated mesh instance of
// the entity its owner names. Slot 0 is the full-body override others start
// (while it plays, movement and aim updates do nothing), slot 1 the
// upper-body overlay of gestures and hit reactions on the bone group
// "gesture", slot 2 the base layer (idle, walk, run, strafe, kneel). On top,
// the aim yaw, aim pitch and lean are split in thirds over the bones
// "spine", "spine2" and "spine3" as additional global transforms, so the
// upper body points the weapon while the legs keep their animation.
#pragma once

#include <cstdint>

#include "UnitAnimController.h"
#include "common/qlr_bitfield.h"
#include "math/qlr_vector.h"

namespace qlr {
class Animation;
class AnimRef;
class Entity;
class MeshObjectAnimatedInstance;
} // namespace qlr

namespace game {

// Rows of the base animation table: 1 to 23 relaxed, 24 to 46 combat; in
// combat stance a requested relaxed row r (0 < r < 24) plays r + 23.
enum BaseAnimType : int {
    BASEANIM_IDLE0 = 0,
    BASEANIM_IDLE = 1,
    BASEANIM_FWALK = 2,
    BASEANIM_BWALK = 3,
    BASEANIM_STRAFE_L = 4,
    BASEANIM_STRAFE_R = 5,
    BASEANIM_FRUN = 6,
    BASEANIM_BRUN = 7,
    BASEANIM_RUN_STRAFE_L = 8,
    BASEANIM_RUN_STRAFE_R = 9,
    BASEANIM_KNEEL_IN = 13,
    BASEANIM_KNEEL_OUT = 14,
    BASEANIM_KNEEL = 15,
    BASEANIM_COMBAT_IDLE = 24,
    BASEANIM_COMBAT_KNEEL_OUT = 37,
    BASEANIM_COUNT = 47,
};
constexpr int BASEANIM_COMBAT_OFFSET = 23;

enum GestureId : int {
    GESTURE_NONE = 0,
    GESTURE_RELOAD_MAG = 1,
    GESTURE_SIGNAL_DANGER = 2,
    GESTURE_SIGNAL_ENGAGE = 3,
    GESTURE_SIGNAL_STOP = 4,
    GESTURE_COUNT = 5,
};

// Rows 1 to 11 relaxed, 12 to 22 the same in combat; odd rows of a group
// (but the gun's) face the front, the next row the back.
enum PainAnimId : int {
    PAIN_NONE = 0,
    PAIN_ABDOMEN = 1,
    PAIN_CHEST = 3,
    PAIN_HEAD = 5,
    PAIN_SHOULDER_L = 7,
    PAIN_SHOULDER_R = 9,
    PAIN_GUN = 11,
    PAIN_COMBAT_OFFSET = 11,
    PAIN_COUNT = 23,
};

enum MovementFlags : std::uint32_t {
    MOVE_FORWARD = 0x1,
    MOVE_BACKWARD = 0x2,
    MOVE_STRAFE_LEFT = 0x4,
    MOVE_STRAFE_RIGHT = 0x8,
    MOVE_CROUCH = 0x10,
    MOVE_WALK = 0x40,
    MOVE_LEAN_LEFT = 0x100,
    MOVE_LEAN_RIGHT = 0x200,
};

enum AimFlags : std::uint32_t {
    AIM_COMBAT = 0x80,
    AIM_ON = 0x1000, // in the flags of one UpdateAim call: aim for that call
};

class CharacterAnimController : public UnitAnimController {
public:
    // Slot flags the controller starts its animations with.
    static constexpr std::uint32_t SLOT_ONCE = 17; // play once, empty the slot at the end
    static constexpr std::uint32_t SLOT_STOP = 1;

    // The result of one heading or pitch solve: the turn in degrees that
    // points the muzzle at the target (the halves turned and what remains)
    // and the rounds spent (at most MAX_SOLVE_ROUNDS).
    struct AimSolve {
        float error = 0.0f;
        int rounds = 0;
    };
    static constexpr int MAX_SOLVE_ROUNDS = 20;

    // The animation set and the reload animation (played on the weapon's
    // own mesh during "reload_mag", may be null or empty) are loaded by name.
    CharacterAnimController(UnitAnimOwner* owner, const char* animset, const char* reloadAnimation);
    ~CharacterAnimController() override;

    void UpdateAim(const void* first, const void* second, std::uint32_t flags, float fourth,
                   const qlr::Vector3& target, float maxPitch) override;
    void UpdateMovement(const qlr::Vector3& direction, float speed, float pitch, std::uint32_t flags, float maxPitch,
                        bool armed) override;
    // Replaces the whole aim word: the combat stance or nothing.
    void SetCombatMode(bool on) override { m_aimFlags = on ? AIM_COMBAT : 0u; }
    void Notify(int) override {}
    void PlayGesture(int gesture) override;
    void PlayHitReaction(const qlr::Vector3& hitDirection, float ignored, int boneIndex) override;
    // speed, pitch, direction and aim word, in that order.
    void WriteState(qlr::PacketSerializeOutputAdapter& out) override;
    // Takes the state only when the whole of it reads cleanly; values out
    // of their ranges are brought back into them.
    void ReadState(qlr::PacketSerializeInputAdapter& in) override;
    float GetLeanAngle() const override { return m_lean; }
    bool IsAimReady() const override { return (m_state & STATE_AIMING) != 0 && m_aimDelay <= 0.0f; }
    qlr::Animset* GetAnimset() const override { return m_animset; }
    void Reset() override;

    // ---- what the unit and its AI read
    int GetBaseType() const { return m_baseType; }
    int GetVariant() const { return m_variant; }
    int GetGesture() const { return m_gesture; }
    int GetPainAnim() const { return m_painAnim; }
    std::uint32_t GetAimFlags() const { return m_aimFlags; }
    bool IsKneeling() const { return (m_state & STATE_KNEELING) != 0; }
    float GetYaw() const { return m_yaw; }
    float GetPitch() const { return m_pitch; }
    float GetSpeed() const { return m_speed; }
    float GetNetPitch() const { return m_netPitch; }
    const qlr::Vector3& GetNetDirection() const { return m_netDirection; }

    // The names of the tables' rows ("" for none and for rows out of range).
    static const char* BaseAnimName(int row);
    static const char* GestureName(int id);
    static const char* PainAnimName(int id);
    // The base row a set of movement flags requests.
    static int RequestedRow(std::uint32_t flags);

    // Turns a muzzle about the pivot in the horizontal plane until it points
    // at the target within 1 degree, each round by half the remaining
    // heading difference.
    static AimSolve SolveHeading(const qlr::Vector3& pivot, qlr::Vector3& muzzle, const qlr::Vector3& direction,
                                 const qlr::Vector3& target);
    // The same in the vertical plane through the muzzle and the target.
    static AimSolve SolvePitch(const qlr::Vector3& pivot, const qlr::Vector3& muzzle, const qlr::Vector3& direction,
                               const qlr::Vector3& target);

    // The console values "ai_aimLatency" (how long a reversal of the turn
    // waits, milliseconds, 60) and "ai_charAimSpd" (turn rate per degree of
    // error, 45); false for any other name or a value that is not finite.
    static bool SetConsoleValue(const char* name, float value);
    static float GetConsoleValue(const char* name);

private:
    static constexpr std::uint8_t STATE_ARMED = 0x01;
    static constexpr std::uint8_t STATE_KNEELING = 0x02;
    static constexpr std::uint8_t STATE_TRANSITION = 0x08;
    static constexpr std::uint8_t STATE_BUILT = 0x20;
    static constexpr std::uint8_t STATE_AIMING = 0x40;

    qlr::Entity* Entity() const;
    qlr::MeshObjectAnimatedInstance* Instance() const;
    bool SlotPlaying(std::uint32_t mask) const;
    // The base layer; yaw and pitch give the spine twist of this path.
    void UpdateBase(int row, float yaw, float pitch, float maxPitch, bool armed);
    void StartBase(int row, bool oneShot, bool armed);
    void ClearFinishedOverlay();
    void AdvanceWeapon(float dt);
    // Clamps the angles (and the lean) into their ranges and turns the
    // spine bones by a third of them each.
    void ApplySpineTwist(float& yaw, float& pitch, float maxPitch);
    void PlayOverlay(const qlr::AnimRef* ref);
    void ResolveHitBones();

    qlr::Animset* m_animset = nullptr; // counted
    int m_baseType = 0;
    int m_variant = -1;
    float m_timeInAnim = 0.0f;
    float m_idleVariationDelay = 0.0f;
    std::uint32_t m_aimFlags = 0;
    std::uint8_t m_state = 0;
    int m_gesture = GESTURE_NONE;
    const qlr::BitField64<128>* m_gestureBones = nullptr;
    qlr::Animation* m_reloadAnimation = nullptr; // counted
    int m_painAnim = PAIN_NONE;
    float m_yaw = 0.0f;
    float m_pitch = 0.0f;
    std::uint32_t m_aimingAttribute = 0xFFFFFFFFu;
    float m_lean = 0.0f;
    float m_speed = 0.0f;
    float m_netPitch = 0.0f;
    float m_turnDirection = 0.0f;
    float m_reversalStart = -1.0f;
    qlr::Vector3 m_netDirection{true};
    float m_aimDelay = 0.0f;

    std::uint32_t m_spineBones[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    // Extern bone indices of the hit groups, resolved on the first hit.
    bool m_hitBonesResolved = false;
    std::uint32_t m_hitBones[15] = {};
};

} // namespace game
