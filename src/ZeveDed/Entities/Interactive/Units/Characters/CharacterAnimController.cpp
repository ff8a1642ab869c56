#include "CharacterAnimController.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "UnitAnimOwner.h"
#include "AILib/CharacterAnimationPilot.h"
#include "ZeveDed/Entities/AngleFunctions.h"
#include "core/qlr_logseam.h"
#include "math/qlr_matrix.h"
#include "math/qlr_random.h"
#include "models/qlr_animation.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_animset.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "resources/qlr_resourcemanager.h"
#include "world/qlr_entity.h"
#include "world/qlr_worldvisual.h"

namespace game {

namespace {

// The base animations by row are the AI's character animation table.
static_assert(BASEANIM_COUNT == CharacterAnimationPilot::kAnimCount);
const char* BaseName(int row)
{
    return CharacterAnimationPilot::GetAnimName(row);
}

const char* const kGestureNames[GESTURE_COUNT] = {"", "reload_mag", "signal_danger", "signal_engage", "signal_stop"};

const char* const kPainNames[PAIN_COUNT] = {
    "",
    "relax_pain_f_abdomen",
    "relax_pain_b_abdomen",
    "relax_pain_f_chest",
    "relax_pain_b_chest",
    "relax_pain_f_head",
    "relax_pain_b_head",
    "relax_pain_f_shoulderL",
    "relax_pain_b_shoulderL",
    "relax_pain_f_shoulderR",
    "relax_pain_b_shoulderR",
    "relax_pain_gun",
    "combat_pain_f_abdomen",
    "combat_pain_b_abdomen",
    "combat_pain_f_chest",
    "combat_pain_b_chest",
    "combat_pain_f_head",
    "combat_pain_b_head",
    "combat_pain_f_shoulderL",
    "combat_pain_b_shoulderL",
    "combat_pain_f_shoulderR",
    "combat_pain_b_shoulderR",
    "combat_pain_gun",
};

// The hit groups in the order they are tried: their bones (in the order of
// CharacterAnimController::m_hitBones) and first pain row.
struct HitGroup {
    int firstBone;
    int bones;
    int painRow;
};
const char* const kHitBoneNames[15] = {
    "spine",        "spine1",        "spine2",      "neck",      "head",          "leftshoulderblade", "leftshoulder",
    "leftarm",      "leftforearm",   "rightshoulderblade", "rightshoulder", "rightarm", "rightforearm", "lefthand",
    "righthand",
};
const HitGroup kHitGroups[] = {
    {0, 2, PAIN_ABDOMEN}, {2, 1, PAIN_CHEST}, {3, 2, PAIN_HEAD}, {5, 4, PAIN_SHOULDER_L}, {9, 4, PAIN_SHOULDER_R},
    {13, 2, PAIN_GUN},
};

const char* const kSpineBones[3] = {"spine", "spine2", "spine3"};

constexpr float kMaxYaw = 60.0f;
constexpr float kMinLean = -45.0f;
constexpr float kMaxMoveLean = 30.0f;
constexpr float kMaxLean = 45.0f;
constexpr float kLeanRate = 60.0f;   // degrees a second
constexpr float kHeldTurn = 2.0f;    // degrees, while a reversal waits
constexpr float kTwistShare = 0.3333f;

float g_aimLatency = 60.0f; // "ai_aimLatency", milliseconds
float g_aimSpeed = 45.0f;   // "ai_charAimSpd"

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// A value that is not finite becomes `fallback`, a finite one is clamped.
float Sane(float v, float lo, float hi, float fallback = 0.0f)
{
    return std::isfinite(v) ? Clamp(v, lo, hi) : fallback;
}

float HeadingOf(float x, float y)
{
    return qlr::RadToDeg(std::atan2(y, x));
}

// The sign the turn takes: the sign bit decides (-0 turns negative).
float SignOf(float v)
{
    return std::signbit(v) ? -1.0f : 1.0f;
}

float UniformRandom()
{
    return static_cast<float>(qlr::NextRandom()) / 32768.0f; // [0, 1)
}

int RandomBelow(int n)
{
    return n > 0 ? qlr::NextRandom() % n : 0;
}

const qlr::Vector3 kNoTarget(true);

} // namespace

const char* CharacterAnimController::BaseAnimName(int row)
{
    const char* name = BaseName(row);
    return name ? name : "";
}

const char* CharacterAnimController::GestureName(int id)
{
    return id >= 0 && id < GESTURE_COUNT ? kGestureNames[id] : "";
}

const char* CharacterAnimController::PainAnimName(int id)
{
    return id >= 0 && id < PAIN_COUNT ? kPainNames[id] : "";
}

int CharacterAnimController::RequestedRow(std::uint32_t flags)
{
    const bool back = (flags & MOVE_BACKWARD) != 0, forward = (flags & MOVE_FORWARD) != 0;
    const bool left = (flags & MOVE_STRAFE_LEFT) != 0, right = (flags & MOVE_STRAFE_RIGHT) != 0;
    const bool crouch = (flags & MOVE_CROUCH) != 0;
    if (flags & MOVE_WALK) {
        // Walking, crouch wins over a direction.
        if (crouch)
            return BASEANIM_KNEEL;
        if (back)
            return BASEANIM_BWALK;
        if (forward)
            return BASEANIM_FWALK;
        if (left)
            return BASEANIM_STRAFE_L;
        if (right)
            return BASEANIM_STRAFE_R;
        return BASEANIM_IDLE;
    }
    if (back)
        return BASEANIM_BRUN;
    if (forward)
        return BASEANIM_FRUN;
    if (left)
        return BASEANIM_RUN_STRAFE_L;
    if (right)
        return BASEANIM_RUN_STRAFE_R;
    return crouch ? BASEANIM_KNEEL : BASEANIM_IDLE;
}

bool CharacterAnimController::SetConsoleValue(const char* name, float value)
{
    if (!name || !std::isfinite(value))
        return false;
    if (std::strcmp(name, "ai_aimLatency") == 0)
        g_aimLatency = value;
    else if (std::strcmp(name, "ai_charAimSpd") == 0)
        g_aimSpeed = value;
    else
        return false;
    return true;
}

float CharacterAnimController::GetConsoleValue(const char* name)
{
    if (name && std::strcmp(name, "ai_aimLatency") == 0)
        return g_aimLatency;
    if (name && std::strcmp(name, "ai_charAimSpd") == 0)
        return g_aimSpeed;
    return 0.0f;
}

CharacterAnimController::CharacterAnimController(UnitAnimOwner* owner, const char* animset,
                                                 const char* reloadAnimation)
    : UnitAnimController(owner)
{
    m_state = STATE_BUILT;
    if (!animset || !*animset) {
        qlr::LogSeamF(3, "No animset supplied! (%s:%d)", "CharacterAnimController.cpp", __LINE__);
        animset = "";
    }
    if (qlr::g_pResources && *animset) {
        qlr::VObjectResource* object = qlr::g_pResources->GetVObject(qlr::CStr(animset), 0);
        m_animset = qlr::Animset::SafeCast(object);
        if (!m_animset && object)
            object->Release();
    }
    if (m_animset && m_animset->GetAnimsetDef())
        m_aimingAttribute = m_animset->GetAnimsetDef()->GetAttributeIndex(qlr::CStr("ASF_AIMING"));
    if (qlr::g_pAnimationSystem) {
        if (const qlr::BoneGroupDef* group = qlr::g_pAnimationSystem->GetBoneGroup(qlr::CStr("gesture")))
            m_gestureBones = &group->GetMask();
        for (int i = 0; i < 3; ++i)
            m_spineBones[i] = qlr::g_pAnimationSystem->GetBoneExternIndex(qlr::CStr(kSpineBones[i]));
    }
    if (reloadAnimation && *reloadAnimation && qlr::g_pResources) {
        qlr::VObjectResource* object = qlr::g_pResources->GetVObject(qlr::CStr(reloadAnimation), 0);
        m_reloadAnimation = qlr::Animation::SafeCast(object);
        if (!m_reloadAnimation && object)
            object->Release();
    }
}

CharacterAnimController::~CharacterAnimController()
{
    if (m_animset)
        m_animset->Release();
    if (m_reloadAnimation)
        m_reloadAnimation->Release();
}

qlr::Entity* CharacterAnimController::Entity() const
{
    return m_owner ? m_owner->GetAnimEntity() : nullptr;
}

qlr::MeshObjectAnimatedInstance* CharacterAnimController::Instance() const
{
    qlr::Entity* entity = Entity();
    return entity ? qlr::MeshObjectAnimatedInstance::SafeCast(entity->GetInstance()) : nullptr;
}

bool CharacterAnimController::SlotPlaying(std::uint32_t mask) const
{
    const qlr::MeshObjectAnimatedInstance* instance = Instance();
    return instance && instance->IsAnimSlotPlaying(mask) != 0;
}

void CharacterAnimController::UpdateMovement(const qlr::Vector3& direction, float speed, float pitch,
                                             std::uint32_t flags, float maxPitch, bool armed)
{
    m_speed = speed;
    m_netPitch = pitch;
    m_netDirection = direction;
    const int row = RequestedRow(flags);
    const float target = (flags & MOVE_LEAN_LEFT) ? kMinLean : ((flags & MOVE_LEAN_RIGHT) ? kMaxMoveLean : 0.0f);
    const float gap = std::fabs(target - m_lean);
    if (gap > 0.1f) {
        const float dt = m_owner ? m_owner->GetAnimTimeSlice() : 0.0f;
        const float step = std::fmin(gap, kLeanRate * (std::isfinite(dt) ? dt : 0.0f));
        m_lean = Clamp(m_lean + (target > m_lean ? step : -step), kMinLean, kMaxMoveLean);
    }
    // The movement's own twist: no yaw, the pitch it was given.
    UpdateBase(row, 0.0f, pitch, maxPitch, armed);
}

void CharacterAnimController::ClearFinishedOverlay()
{
    if (m_gesture != GESTURE_NONE) {
        if (!SlotPlaying(2))
            m_gesture = GESTURE_NONE;
    } else if (m_painAnim != PAIN_NONE && !SlotPlaying(2)) {
        m_painAnim = PAIN_NONE;
    }
}

void CharacterAnimController::AdvanceWeapon(float dt)
{
    if (m_gesture != GESTURE_RELOAD_MAG || !m_owner)
        return;
    qlr::Entity* weapon = m_owner->GetWeaponEntity();
    qlr::MeshObjectAnimatedInstance* shown =
        weapon ? qlr::MeshObjectAnimatedInstance::SafeCast(weapon->GetInstance()) : nullptr;
    if (shown)
        qlr::WorldVisual::Of(weapon->GetVObject())->UpdateAnim(weapon, shown, dt, 0, nullptr);
}

void CharacterAnimController::UpdateBase(int row, float yaw, float pitch, float maxPitch, bool armed)
{
    qlr::Entity* entity = Entity();
    qlr::MeshObjectAnimatedInstance* instance = Instance();
    if (!instance || instance->IsAnimSlotPlaying(1))
        return;
    float dt = m_owner->GetAnimTimeSlice();
    if (!std::isfinite(dt) || dt < 0.0f)
        dt = 0.0f;

    // Kneeling: in, held, out; each transition plays once to its end.
    bool oneShot = false;
    const int requested = row;
    if (m_state & STATE_KNEELING)
        row = BASEANIM_KNEEL;
    if (row == BASEANIM_KNEEL) {
        if (!(m_state & STATE_KNEELING)) {
            m_state |= STATE_KNEELING | STATE_TRANSITION;
            row = BASEANIM_KNEEL_IN;
            oneShot = true;
        } else if (m_state & STATE_TRANSITION) {
            if (instance->IsAnimSlotPlaying(4)) {
                row = m_baseType;
                oneShot = true;
            } else {
                m_state &= static_cast<std::uint8_t>(~STATE_TRANSITION);
                if (m_baseType == BASEANIM_KNEEL_OUT || m_baseType == BASEANIM_COMBAT_KNEEL_OUT) {
                    m_state &= static_cast<std::uint8_t>(~STATE_KNEELING);
                    row = requested; // up again: the request as made
                }
            }
        }
        if ((m_state & STATE_KNEELING) && !(m_state & STATE_TRANSITION) && requested != BASEANIM_KNEEL) {
            row = BASEANIM_KNEEL_OUT;
            m_state |= STATE_TRANSITION;
            oneShot = true;
        }
    }

    ClearFinishedOverlay();

    if ((m_aimFlags & AIM_COMBAT) && row > 0 && row < BASEANIM_COMBAT_IDLE)
        row += BASEANIM_COMBAT_OFFSET;

    bool restart = !instance->IsAnimSlotPlaying(4);
    if (m_baseType == BASEANIM_COMBAT_IDLE) {
        oneShot = true;
        if (armed)
            m_timeInAnim = 0.0f;
        if (m_variant == 0 && m_idleVariationDelay <= m_timeInAnim)
            restart = true;
    }
    m_aimDelay = std::fmax(m_aimDelay - dt, 0.0f);

    const bool wasArmed = (m_state & STATE_ARMED) != 0;
    if (m_baseType != 0 && m_baseType == row && armed == wasArmed && !restart)
        m_timeInAnim += dt;
    else
        StartBase(row, oneShot, armed);

    // The animation paces the AI's movement.
    qlr::AnimMovement movement;
    qlr::WorldVisual::Of(entity->GetVObject())->UpdateAnim(entity, instance, dt, 0, &movement);
    if (m_state & STATE_KNEELING) {
        m_owner->SetAnimMoveSpeed(0.0f, true);
    } else {
        const float moved = qlr::Vector3(movement.x, movement.y, movement.z).Length();
        m_owner->SetAnimMoveSpeed(dt > 0.0f && std::isfinite(moved) ? moved / dt : 0.0f, false);
    }
    AdvanceWeapon(dt);
    ApplySpineTwist(yaw, pitch, maxPitch);
    m_state = static_cast<std::uint8_t>(armed ? (m_state | STATE_ARMED) : (m_state & ~STATE_ARMED));
}

void CharacterAnimController::StartBase(int row, bool oneShot, bool armed)
{
    const int previous = m_baseType;
    int count = m_animset ? m_animset->GetNumAnims(qlr::CStr(BaseName(row))) : 0;
    if (count <= 0) {
        row = 0;
        count = 1;
    }
    int variant;
    if (row == BASEANIM_COMBAT_IDLE) {
        const bool fresh = (previous != 0 && previous != BASEANIM_COMBAT_IDLE) ||
                           armed != ((m_state & STATE_ARMED) != 0) || m_variant != 0 || count == 1;
        if (fresh) {
            variant = 0;
            oneShot = false;
        } else {
            variant = 1 + RandomBelow(count - 1);
            oneShot = true;
        }
    } else {
        variant = RandomBelow(count);
    }
    m_variant = variant;
    m_timeInAnim = 0.0f;
    m_idleVariationDelay = variant != 0 ? 0.0f : 8.0f + 17.0f * UniformRandom();

    const qlr::AnimRef* ref = m_animset ? m_animset->GetAnimation(qlr::CStr(BaseName(row)), variant) : nullptr;
    qlr::Animation* animation = ref ? ref->GetAnimation() : nullptr;
    if (animation) {
        const float blendIn = std::fmax(ref->GetBlendIn(), 0.0f);
        const float blendOut = ref->GetBlendOut() >= 0.0f ? ref->GetBlendOut() : (oneShot ? 5.0f : 0.0f);
        const float rate = ref->GetFPS() > 0.0f ? ref->GetFPS() : 30.0f;
        const qlr::CStr value = m_aimingAttribute != 0xFFFFFFFFu ? ref->GetAttributeValue(m_aimingAttribute)
                                                                  : qlr::CStr();
        const bool aiming = value.cstr() && std::atoi(value.cstr()) == 1;
        if (aiming && !(m_state & STATE_AIMING))
            m_aimDelay = blendIn;
        m_state = static_cast<std::uint8_t>(aiming ? (m_state | STATE_AIMING) : (m_state & ~STATE_AIMING));
        Instance()->SetAnimSlot(Entity(), 2, animation, ref, blendIn, blendOut, nullptr, rate,
                                oneShot ? SLOT_ONCE : 0u);
    }
    m_baseType = row;
}

void CharacterAnimController::ApplySpineTwist(float& yaw, float& pitch, float maxPitch)
{
    if (!std::isfinite(maxPitch))
        maxPitch = 0.0f;
    maxPitch = std::fabs(maxPitch);
    yaw = Sane(yaw, -kMaxYaw, kMaxYaw);
    pitch = Sane(pitch, -maxPitch, maxPitch);
    m_lean = Sane(m_lean, -kMaxLean, kMaxLean);
    qlr::MeshObjectAnimatedInstance* instance = Instance();
    if (!instance)
        return;
    qlr::Matrix43 twist(true);
    twist.SetMatrix33(
        qlr::Matrix33::FromAngles(m_lean * kTwistShare, pitch * kTwistShare, yaw * kTwistShare, 1.0f));
    for (std::uint32_t bone : m_spineBones)
        if (bone != 0xFFFFFFFFu)
            instance->SetAdditionalGlobalTransform(Entity(), bone, twist);
}

CharacterAnimController::AimSolve CharacterAnimController::SolveHeading(const qlr::Vector3& pivot,
                                                                        qlr::Vector3& muzzle,
                                                                        const qlr::Vector3& direction,
                                                                        const qlr::Vector3& target)
{
    AimSolve solve;
    const float limit = std::cos(qlr::DegToRad(1.0f));
    float heading = HeadingOf(direction.x, direction.y);
    float error = AngleDifference(HeadingOf(target.x - muzzle.x, target.y - muzzle.y), heading);
    float turned = 0.0f;
    while (solve.rounds < MAX_SOLVE_ROUNDS && std::cos(qlr::DegToRad(error)) < limit) {
        const float half = error * 0.5f;
        const float c = std::cos(qlr::DegToRad(half)), s = std::sin(qlr::DegToRad(half));
        const float x = muzzle.x - pivot.x, y = muzzle.y - pivot.y;
        muzzle.x = pivot.x + x * c - y * s;
        muzzle.y = pivot.y + x * s + y * c;
        heading += half;
        turned += half;
        error = AngleDifference(HeadingOf(target.x - muzzle.x, target.y - muzzle.y), heading);
        ++solve.rounds;
    }
    solve.error = std::isfinite(turned + error) ? turned + error : 0.0f;
    return solve;
}

CharacterAnimController::AimSolve CharacterAnimController::SolvePitch(const qlr::Vector3& pivot,
                                                                      const qlr::Vector3& muzzle,
                                                                      const qlr::Vector3& direction,
                                                                      const qlr::Vector3& target)
{
    AimSolve solve;
    // The plane holds the vertical and the horizontal way to the target.
    qlr::Vector3 across(target.x - muzzle.x, target.y - muzzle.y, 0.0f);
    if (across.Normalize() <= 0.0f) {
        across = qlr::Vector3(direction.x, direction.y, 0.0f);
        if (across.Normalize() <= 0.0f)
            across = qlr::Vector3(1.0f, 0.0f, 0.0f);
    }
    const qlr::Vector3 offset = muzzle - pivot;
    float u = qlr::Vector3::Dot(offset, across), w = offset.z;
    const qlr::Vector3 aim = target - pivot;
    const float tu = qlr::Vector3::Dot(aim, across), tw = aim.z;
    const float flat = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    float pitch = qlr::RadToDeg(std::atan2(direction.z, flat));
    float error = qlr::RadToDeg(std::atan2(tw - w, tu - u)) - pitch;
    float turned = 0.0f;
    while (solve.rounds < MAX_SOLVE_ROUNDS && std::fabs(error) > 1.0f) {
        const float half = error * 0.5f;
        const float c = std::cos(qlr::DegToRad(half)), s = std::sin(qlr::DegToRad(half));
        const float nu = u * c - w * s;
        w = u * s + w * c;
        u = nu;
        pitch += half;
        turned += half;
        error = qlr::RadToDeg(std::atan2(tw - w, tu - u)) - pitch;
        ++solve.rounds;
    }
    solve.error = std::isfinite(turned + error) ? turned + error : 0.0f;
    return solve;
}

void CharacterAnimController::UpdateAim(const void*, const void*, std::uint32_t flags, float,
                                        const qlr::Vector3& target, float maxPitch)
{
    m_aimFlags |= flags;
    qlr::Vector3 muzzle(true), rear(true), front(true);
    float dt = m_owner ? m_owner->GetAnimTimeSlice() : 0.0f;
    if (!std::isfinite(dt) || dt < 0.0f)
        dt = 0.0f;
    const bool finiteTarget = std::isfinite(target.x) && std::isfinite(target.y) && std::isfinite(target.z);
    if (target == kNoTarget || !finiteTarget || !Entity() || !m_owner->GetAimPart(muzzle, rear, front)) {
        m_yaw = 0.0f;
        m_pitch = 0.0f;
    } else {
        qlr::Vector3 direction = front - rear;
        direction.Normalize();
        qlr::Vector3 pivot = Entity()->GetOrigin();
        qlr::MeshObjectAnimatedInstance* instance = Instance();
        const auto* mesh = instance ? dynamic_cast<const qlr::MeshObject*>(instance->GetVObject()) : nullptr;
        const int node = mesh && m_spineBones[0] != 0xFFFFFFFFu
                             ? mesh->GetSkeleton().InternNodeIndex(m_spineBones[0])
                             : -1;
        if (node >= 0 && static_cast<qlr::uint>(node) < instance->GetNumNodes())
            pivot = Entity()->IGetMatrix().TransformPoint(instance->GetNodeTransform(node).m[3]);

        const AimSolve yaw = SolveHeading(pivot, muzzle, direction, target);
        // Turn latency: a reversal of the committed turn waits, turning the
        // old way by a small step meanwhile.
        float turn = SignOf(yaw.error);
        float size = std::fabs(yaw.error);
        if (turn == m_turnDirection) {
            m_reversalStart = -1.0f;
        } else {
            const float now = m_owner->GetAnimWorldClock();
            bool hold = true;
            if (m_reversalStart < 0.0f) {
                m_reversalStart = std::isfinite(now) ? std::fmax(now, 0.0f) : 0.0f;
            } else if (now - m_reversalStart > g_aimLatency) {
                m_turnDirection = turn;
                m_reversalStart = -1.0f;
                hold = false;
            }
            if (hold) {
                turn = m_turnDirection;
                size = kHeldTurn;
            }
        }
        m_yaw += turn * std::fmin(size * g_aimSpeed * dt, size);

        // The muzzle turned by the yaw solve points along the target's
        // heading; pitch takes no latency.
        const qlr::Vector3 turned(target.x - muzzle.x, target.y - muzzle.y, 0.0f);
        const float flat = std::sqrt(direction.x * direction.x + direction.y * direction.y);
        qlr::Vector3 solved = turned.Normalized() * flat;
        solved.z = direction.z;
        const AimSolve pitch = SolvePitch(pivot, muzzle, solved, target);
        const float error = std::fabs(pitch.error);
        m_pitch -= SignOf(pitch.error) * std::fmin(error * g_aimSpeed * dt, error);
    }

    if (SlotPlaying(1))
        return;
    ClearFinishedOverlay();
    AdvanceWeapon(dt);
    if (!(flags & AIM_ON)) {
        m_lean = 0.0f;
        m_pitch = 0.0f;
        m_yaw = 0.0f;
    }
    ApplySpineTwist(m_yaw, m_pitch, maxPitch);
}

void CharacterAnimController::PlayOverlay(const qlr::AnimRef* ref)
{
    qlr::Animation* animation = ref ? ref->GetAnimation() : nullptr;
    qlr::MeshObjectAnimatedInstance* instance = Instance();
    if (!animation || !instance)
        return;
    const float blendIn = std::fmax(ref->GetBlendIn(), 0.0f);
    const float blendOut = ref->GetBlendOut() >= 0.0f ? ref->GetBlendOut() : 5.0f;
    const float rate = ref->GetFPS() > 0.0f ? ref->GetFPS() : 30.0f;
    instance->SetAnimSlot(Entity(), 1, animation, ref, blendIn, blendOut, m_gestureBones, rate, SLOT_ONCE);
}

void CharacterAnimController::PlayGesture(int gesture)
{
    if (m_gesture != GESTURE_NONE || m_painAnim != PAIN_NONE || gesture <= GESTURE_NONE ||
        gesture >= GESTURE_COUNT)
        return;
    PlayOverlay(m_animset ? m_animset->GetAnimation(qlr::CStr(kGestureNames[gesture]), 0) : nullptr);
    m_gesture = gesture;
    if (gesture != GESTURE_RELOAD_MAG || !m_reloadAnimation || !m_owner)
        return;
    qlr::Entity* weapon = m_owner->GetWeaponEntity();
    qlr::MeshObjectAnimatedInstance* shown =
        weapon ? qlr::MeshObjectAnimatedInstance::SafeCast(weapon->GetInstance()) : nullptr;
    if (shown)
        shown->SetAnimSlot(weapon, 2, m_reloadAnimation, nullptr, 0.0f, 0.0f, nullptr, 30.0f, SLOT_ONCE);
}

void CharacterAnimController::ResolveHitBones()
{
    if (m_hitBonesResolved)
        return;
    m_hitBonesResolved = true;
    for (int i = 0; i < 15; ++i)
        m_hitBones[i] = qlr::g_pAnimationSystem ? qlr::g_pAnimationSystem->GetBoneExternIndex(qlr::CStr(kHitBoneNames[i]))
                                                : 0xFFFFFFFFu;
}

void CharacterAnimController::PlayHitReaction(const qlr::Vector3& hitDirection, float, int boneIndex)
{
    if (!Entity() || m_owner->IsLocalPlayerUnit())
        return;
    ResolveHitBones();
    if (boneIndex == -1 || m_gesture != GESTURE_NONE || m_painAnim != PAIN_NONE)
        return;
    const HitGroup* found = nullptr;
    for (const HitGroup& group : kHitGroups) {
        for (int b = group.firstBone; b < group.firstBone + group.bones && !found; ++b)
            if (m_hitBones[b] == static_cast<std::uint32_t>(boneIndex))
                found = &group;
        if (found)
            break;
    }
    if (!found)
        return;
    int row = found->painRow;
    if (row != PAIN_GUN && qlr::Vector3::Dot(Entity()->IGetMatrix().m[0], hitDirection) > 0.0f)
        ++row; // from behind
    if (m_aimFlags & AIM_COMBAT)
        row += PAIN_COMBAT_OFFSET;
    PlayOverlay(m_animset ? m_animset->GetAnimation(qlr::CStr(kPainNames[row]), 0) : nullptr);
    m_painAnim = row;
}

void CharacterAnimController::Reset()
{
    qlr::MeshObjectAnimatedInstance* instance = Instance();
    if (!instance)
        return;
    if (instance->IsAnimSlotPlaying(2)) {
        instance->SetAnimSlot(Entity(), 1, nullptr, nullptr, 0.0f, 0.0f, m_gestureBones, 0.0f, SLOT_STOP);
        m_gesture = GESTURE_NONE;
        m_painAnim = PAIN_NONE;
    }
    const qlr::Matrix43 identity(true);
    for (std::uint32_t bone : m_spineBones)
        if (bone != 0xFFFFFFFFu)
            instance->SetAdditionalGlobalTransform(Entity(), bone, identity);
}

void CharacterAnimController::WriteState(qlr::PacketSerializeOutputAdapter& out)
{
    out.WriteFloat(m_speed);
    out.WriteFloat(m_netPitch);
    out.WriteVector3(m_netDirection);
    out.WriteUInt32(m_aimFlags);
}

void CharacterAnimController::ReadState(qlr::PacketSerializeInputAdapter& in)
{
    const float speed = in.ReadFloat();
    const float pitch = in.ReadFloat();
    const qlr::Vector3 direction = in.ReadVector3();
    const std::uint32_t flags = in.ReadUInt32();
    if (in.HasError())
        return;
    // Values that are not finite become 0; a pitch stays within a right
    // angle either way.
    m_speed = std::isfinite(speed) ? speed : 0.0f;
    m_netPitch = Sane(pitch, -90.0f, 90.0f);
    m_netDirection = qlr::Vector3(std::isfinite(direction.x) ? direction.x : 0.0f,
                                  std::isfinite(direction.y) ? direction.y : 0.0f,
                                  std::isfinite(direction.z) ? direction.z : 0.0f);
    m_aimFlags = flags;
}

} // namespace game
