// The character's face on top of its skeletal animation: the eyelids blink
// on a random rhythm or stay as a script wants them, the eyes wander in
// small saccades, and head and eyes turn toward a look target. The
// character is the animator of its head, neck, eye and lid nodes.
#include <algorithm>
#include <cmath>

#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/CharacterServices.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Shell/GameSession.h"
#include "datalib/generated/TemplateRecords.h"
#include "math/qlr_random.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_camera.h"

namespace game {

namespace {

// The face bones, resolved once for all characters.
const char* const kFaceBones[Character::FaceBoneCount] = {"head",      "neck",         "spine",        "spine2",
                                               "spine3",    "lefteye",      "leftupperlid", "leftlowerlid",
                                               "righteye",  "rightupperlid", "rightlowerlid"};
qlr::uint s_faceBones[Character::FaceBoneCount];
bool s_faceBonesResolved = false;

// The face flag byte.
constexpr std::uint8_t SaccadeToggle = 0x1;
constexpr std::uint8_t HeadTracks = 0x2;
constexpr std::uint8_t EyesTrack = 0x4;
constexpr std::uint8_t TurnBody = 0x8;
constexpr std::uint8_t HeadMayTurn = 0x10;
constexpr std::uint8_t EyesMayTurn = 0x20;
constexpr std::uint8_t InstantLook = 0x40;






// A world vector in the space of a node's world rotation.
qlr::Vector3 IntoSpace(const qlr::Matrix43& world, const qlr::Vector3& v)
{
    return qlr::Vector3(qlr::Vector3::Dot(v, world.m[0].Normalized()), qlr::Vector3::Dot(v, world.m[1].Normalized()), qlr::Vector3::Dot(v, world.m[2].Normalized()));
}

} // namespace

void Character::ResolveFaceBones()
{
    if (s_faceBonesResolved || !qlr::g_pAnimationSystem)
        return;
    for (unsigned i = 0; i < FaceBoneCount; ++i)
        s_faceBones[i] = qlr::g_pAnimationSystem->GetBoneExternIndex(qlr::CStr(kFaceBones[i]));
    s_faceBonesResolved = true;
}

int Character::FaceNode(unsigned bone) const
{
    if (!s_faceBonesResolved || bone >= FaceBoneCount)
        return -1;
    qlr::VObject* object = GetVObject();
    if (!object || !object->HasType(qlr::TYPEID_MESHOBJECT))
        return -1;
    return static_cast<qlr::MeshObject*>(object)->GetSkeleton().InternNodeIndex(s_faceBones[bone]);
}

qlr::MeshObjectAnimatedInstance* Character::FaceInstance() const
{
    qlr::VObject* object = GetVObject();
    if (!object || !object->HasType(qlr::TYPEID_MESHOBJECT))
        return nullptr;
    return qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance());
}

bool Character::HasAllLids() const
{
    for (unsigned bone : {BoneLeftUpperLid, BoneLeftLowerLid, BoneRightUpperLid, BoneRightLowerLid})
        if (FaceNode(bone) < 0)
            return false;
    return true;
}

bool Character::HasFaceMesh() const
{
    return FaceInstance() != nullptr;
}

bool Character::FaceNodeWorld(unsigned bone, qlr::Matrix43& world) const
{
    qlr::MeshObjectAnimatedInstance* instance = FaceInstance();
    const int node = FaceNode(bone);
    if (!instance || node < 0 || qlr::uint(node) >= instance->GetNumNodes())
        return false;
    world = instance->GetNodeTransform(qlr::uint(node)) * IGetMatrix();
    return true;
}

void Character::InstallFaceAnimator()
{
    ResolveFaceBones();
    qlr::MeshObjectAnimatedInstance* instance = FaceInstance();
    if (!instance)
        return;
    qlr::BitField64<128> mask;
    for (unsigned bone : {BoneHead, BoneNeck, BoneLeftEye, BoneRightEye})
        if (const int node = FaceNode(bone); node >= 0)
            mask.SetBit(qlr::uint(node));
    if (HasAllLids())
        for (unsigned bone : {BoneLeftUpperLid, BoneLeftLowerLid, BoneRightUpperLid, BoneRightLowerLid})
            mask.SetBit(qlr::uint(FaceNode(bone)));
    instance->SetAnimator(this, mask);
}

// ---------------------------------------------------------------------------
// Blinking

float Character::GetBlinkAmount() const
{
    const float t = m_blinkDuration > 0.0f ? std::clamp(m_blinkTimer / m_blinkDuration, 0.0f, 1.0f) : 1.0f;
    switch (m_blinkMode) {
    case BlinkOpening: return 1.0f - t * t;
    case BlinkBlinking: return std::sin(t * qlr::PI);
    case BlinkOpen: return 0.0f;
    case BlinkClosing: return t * t;
    default: return 1.0f;
    }
}

void Character::EnterBlinkMode(int mode)
{
    m_blinkMode = mode;
    switch (mode) {
    case BlinkOpening:
    case BlinkClosing: m_blinkDuration = m_blinkSpeed; break;
    case BlinkBlinking: m_blinkDuration = 0.2f + 0.1f * qlr::NextRandomUnit(); break;
    case BlinkOpen: m_blinkDuration = 1.6f + 3.2f * qlr::NextRandomUnit(); break;
    default: m_blinkDuration = 0.0f; break;
    }
}

void Character::OpenEyes(float time)
{
    m_eyesClosed = false;
    m_blinkSpeed = time * 0.01f;
    if (time <= 0.0f) {
        EnterBlinkMode(BlinkOpen);
        m_blinkTimer = 0.0f;
    }
}

void Character::CloseEyes(float time)
{
    m_eyesClosed = true;
    m_blinkSpeed = time * 0.01f;
    if (time <= 0.0f) {
        EnterBlinkMode(BlinkClosed);
        m_blinkTimer = 0.0f;
    } else if (m_blinkMode == BlinkOpen) {
        m_blinkTimer = m_blinkDuration;
    }
}

void Character::StepBlink(float slice)
{
    m_blinkTimer += slice;
    if (m_blinkTimer < m_blinkDuration)
        return;
    m_blinkTimer = 0.0f;
    switch (m_blinkMode) {
    case BlinkOpening:
    case BlinkBlinking: EnterBlinkMode(m_eyesClosed ? BlinkClosing : BlinkOpen); break;
    case BlinkOpen: EnterBlinkMode(m_eyesClosed ? BlinkClosing : BlinkBlinking); break;
    case BlinkClosing: EnterBlinkMode(m_eyesClosed ? BlinkClosed : BlinkOpening); break;
    default:
        if (!m_eyesClosed)
            EnterBlinkMode(BlinkOpening);
        break;
    }
}

// ---------------------------------------------------------------------------
// Look target

void Character::SetLookTarget(const char* target, bool turnBody, bool turnHead, bool instant)
{
    m_lookTarget = target ? target : "";
    const std::uint8_t keep = std::uint8_t(m_flagsC & (SaccadeToggle | HeadTracks | EyesTrack | InWaterSurface));
    m_flagsC = std::uint8_t(keep | (turnBody ? TurnBody : 0) | (turnHead ? HeadMayTurn : 0) | EyesMayTurn |
                            (instant ? InstantLook : 0));
    if (instant)
        UpdateFace(0.0f);
}

qlr::Vector3 Character::GetTargetPosition()
{
    qlr::Matrix43 head;
    if (FaceNodeWorld(BoneHead, head))
        return head.m[3] + head.m[2] * 2.0f;
    qlr::AAB box;
    return GetOrigin() + qlr::Vector3(0.0f, 0.0f, GetMeshBox(box) ? box.max.z : 0.0f);
}

bool Character::ResolveLookTarget(qlr::Vector3& point)
{
    if (m_lookTarget.empty())
        return false;
    qlr::BaseWorld* world = GetWorld() ? GetWorld() : qlr::BaseWorld::Current();
    if (!world)
        return false;
    InteractiveSession* session = InteractiveSession::Get();
    if (m_lookTarget == "camera") {
        const bool player = session && session->GetLocalCurrentUnit();
        point = world->GetCamera(player ? 3 : 0).m_Camera.m[3];
        return true;
    }
    qlr::Entity* entity = world->FindNamedEntity(qlr::CStr(m_lookTarget.c_str()));
    if (!entity)
        return false;
    if (auto* interactive = dynamic_cast<InteractiveEntity*>(entity)) {
        const CharacterServices::PlayerInput input = CharacterServices::Get().GetPlayerInput(this, false);
        if (!input.paused && session && session->GetLocalCurrentUnit() == interactive &&
            dynamic_cast<Character*>(interactive)) {
            point = world->GetCamera(0).m_Camera.m[3];
            return true;
        }
        point = interactive->GetTargetPosition();
        return true;
    }
    point = entity->GetOrigin();
    return true;
}

// ---------------------------------------------------------------------------
// The face update

void Character::RunSaccades(float slice, qlr::Matrix33& out)
{
    m_saccadeTimer -= slice;
    if (m_saccadeTimer <= 0.0f) {
        float c = 1.0f;
        if (m_flagsC & SaccadeToggle) {
            m_flagsC &= std::uint8_t(~SaccadeToggle);
            m_eyeYawTarget = 0.0f;
            m_eyePitchTarget = 0.0f;
        } else {
            m_flagsC |= SaccadeToggle;
            const float u = qlr::NextRandomUnit();
            const float v = qlr::NextRandomUnit();
            m_eyeYawTarget = WrapAngle360((2.0f * u - 1.0f) * 15.0f);
            m_eyePitchTarget = WrapAngle360((2.0f * v - 1.0f) * 3.0f);
            c = 1.0f - u;
        }
        m_saccadeTimer = 0.5f + qlr::NextRandomUnit() * c * 3.0f;
    }
    m_eyeYaw = WrapAngle360(m_eyeYaw + AngleDifference(m_eyeYaw, m_eyeYawTarget) * slice * 10.0f);
    m_eyePitch = WrapAngle360(m_eyePitch + AngleDifference(m_eyePitch, m_eyePitchTarget) * slice * 10.0f);
    out = qlr::Matrix33::FromAngles(m_eyePitch, 0.0f, m_eyeYaw, 1.0f);
}

void Character::UpdateFace(float slice)
{
    if (!HasFaceMesh())
        return;
    if (HasAllLids())
        StepBlink(slice);
    qlr::Matrix43 chest(true), head(true), neck(true);
    FaceNodeWorld(BoneSpine2, chest);
    FaceNodeWorld(BoneHead, head);
    FaceNodeWorld(BoneNeck, neck);
    qlr::Vector3 target;
    const bool resolved = ResolveLookTarget(target);
    if (resolved) {
        m_lookDirection = (target - GetTargetPosition()).Normalized();
        if (m_flagsC & HeadMayTurn) {
            const float c = qlr::Vector3::Dot(m_lookDirection, chest.m[1].Normalized());
            if (c > 0.45f)
                m_flagsC |= HeadTracks;
            else if (c < 0.2f)
                m_flagsC &= std::uint8_t(~HeadTracks);
        } else {
            m_flagsC &= std::uint8_t(~HeadTracks);
        }
        if (m_flagsC & EyesMayTurn) {
            const float f = qlr::Vector3::Dot(m_lookDirection, head.m[1].Normalized());
            const float u = qlr::Vector3::Dot(m_lookDirection, head.m[2].Normalized());
            if (f > 0.82f && std::fabs(u) < 0.19f)
                m_flagsC |= EyesTrack;
            else if (f < 0.8f || std::fabs(u) > 0.2f)
                m_flagsC &= std::uint8_t(~EyesTrack);
        } else {
            m_flagsC &= std::uint8_t(~EyesTrack);
        }
    } else {
        m_flagsC &= std::uint8_t(~(HeadTracks | EyesTrack));
    }
    const bool instant = (m_flagsC & InstantLook) != 0;
    auto blend = [&](float& weight, bool tracks, float rate) {
        if (tracks) {
            weight += rate * slice;
            if (weight > 1.0f || instant)
                weight = 1.0f;
            return;
        }
        weight -= rate * slice;
        if (weight < 0.001f || instant)
            weight = 0.0f;
    };
    blend(m_headWeight, (m_flagsC & HeadTracks) != 0, 2.0f);
    if (!(m_flagsC & HeadTracks) && (m_flagsC & TurnBody) && resolved) {
        qlr::BaseWorld* world = GetWorld();
        if (!HasPlan() && !(world && world->IsEditMode()))
            TurnAt(target, 2);
    }
    blend(m_eyeWeight, (m_flagsC & EyesTrack) != 0, 4.0f);
    const qlr::Vector3 forward = m_lookDirection;
    const qlr::Vector3 side = qlr::Vector3::Cross(forward, qlr::Vector3(0.0f, 0.0f, 1.0f)).Normalized();
    const qlr::Vector3 up = qlr::Vector3::Cross(side, forward).Normalized();
    if (m_headWeight > 0.0f)
        m_headLook = qlr::Matrix33::FromRows(IntoSpace(neck, forward), IntoSpace(neck, side), IntoSpace(neck, up));
    if (m_eyeWeight <= 0.0f) {
        RunSaccades(slice, m_eyeLook);
        return;
    }
    m_eyeYaw = m_eyePitch = m_eyeYawTarget = m_eyePitchTarget = 0.0f;
    m_saccadeTimer = 0.5f;
    qlr::Matrix33 rest;
    RunSaccades(slice, rest);
    const qlr::Matrix33 look =
        qlr::Matrix33::FromRows(IntoSpace(head, forward), IntoSpace(head, side), IntoSpace(head, up));
    const qlr::Quaternion blended =
        qlr::Quaternion::Slerp(qlr::Quaternion::FromMatrix(rest), qlr::Quaternion::FromMatrix(look), m_eyeWeight);
    m_eyeLook = qlr::Matrix33::FromQuaternion(blended);
}

// ---------------------------------------------------------------------------
// The node animator

void Character::TransformNode(const qlr::MeshObject*, qlr::uint node, qlr::Matrix43& out, const qlr::QKey& key,
                              const qlr::Matrix43& parent)
{
    const int n = int(node);
    const CCharactersTemplate* row = GetCharacterRow();
    if (n == FaceNode(BoneHead) && m_headWeight > 0.0f) {
        qlr::QKey blended = key;
        blended.rotation = qlr::Quaternion::Slerp(key.rotation, qlr::Quaternion::FromMatrix(m_headLook), m_headWeight);
        out = qlr::Matrix43::FromQKey(blended) * parent;
        return;
    }
    if (n == FaceNode(BoneLeftEye) || n == FaceNode(BoneRightEye)) {
        const qlr::Matrix33 fixed = qlr::Matrix33::FromAngles(0.0f, 4.0f, -90.0f, 1.0f);
        out = qlr::Matrix43(m_eyeLook * fixed, key.translation) * parent;
        return;
    }
    float lid = 0.0f;
    if (row && (n == FaceNode(BoneLeftUpperLid) || n == FaceNode(BoneRightUpperLid)))
        lid = row->UpperLid;
    else if (row && (n == FaceNode(BoneLeftLowerLid) || n == FaceNode(BoneRightLowerLid)))
        lid = row->LowerLid;
    if (lid != 0.0f) {
        const qlr::Matrix43 turn(qlr::Matrix33::RotationY(GetBlinkAmount() * lid), qlr::Vector3(0.0f, 0.0f, 0.0f));
        out = turn * qlr::Matrix43::FromQKey(key) * parent;
        return;
    }
    out = qlr::Matrix43::FromQKey(key) * parent;
}

} // namespace game
