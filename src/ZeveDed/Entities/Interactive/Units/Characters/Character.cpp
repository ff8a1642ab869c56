#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "AILib/CharacterAnimationPilot.h"
#include "ZeveDed/Core/ValueChecks.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/HitRecord.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/CharacterAnimController.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/CharacterPilotBody.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/CharacterServices.h"
#include "ZeveDed/Entities/Interactive/Units/UnitServices.h"
#include "ZeveDed/Entities/Parts/Activator.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "datalib/generated/TemplateRecords.h"
#include "materials/qlr_material.h"
#include "net/qlr_nethost.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "physicsapi/qlr_physics.h"
#include "ZeveDed/Entities/StandIns/StandInEntities.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_brush.h"
#include "world/qlr_entitysource.h"

namespace game {

namespace {

// The items taken off a character of an active side when it is enabled.
constexpr int ActiveSideItemA = 11159;
constexpr int ActiveSideItemB = 11469;
// How far ahead the first-person camera looks for something to push.
constexpr float ViewPushReach = 32.0f;
// The world trace's flags: entities and the world.
constexpr qlr::uint TraceEntities = 16;
constexpr qlr::uint TraceWorld = 64;
// The caps of an impulse on a character: x and y, then z (upper bounds).
constexpr float ImpulseCapXY = 16000.0f;
constexpr float ImpulseCapZ = 3000.0f;
// The entity flags a character sets while enabled (visible and solid).
constexpr qlr::uint EnabledFlags = 3;


} // namespace

struct Character::ReadRecord {
    std::uint32_t leanRequest = 0;
    std::uint8_t flagsA = 0;
    std::uint8_t flagsB = 0;
    std::uint8_t flagsC = 0;
    std::uint8_t flagsD = 0;
    std::uint32_t surface = 0;
    float floats[14] = {};
    float heading = 0.0f;
    bool eyesClosed = false;
    float blinkSpeed = 0.0f;
    int blinkMode = 0;
    int animMode = 0;
    std::string lookTarget;
    qlr::Vector3 lookDirection = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Matrix33 headLook = qlr::Matrix33::Identity();
    qlr::Matrix33 eyeLook = qlr::Matrix33::Identity();
    qlr::Vector3 lastProbePos = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 contactPush = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 moveDirection = qlr::Vector3(0.0f, 0.0f, 0.0f);
    bool velocities = false;
    std::vector<SavedBone> bones;
};

Character::Character(const qlr::Class* cls, const qlr::EntitySource* source) : Unit(cls, source) {}

Character::~Character()
{
    if (m_stepDecalMaterial)
        m_stepDecalMaterial->Release();
}

const CCharactersTemplate* Character::GetCharacterRow() const
{
    const EntityStyleInfo* style = GetStyleInfo();
    const CCharactersTemplate* row = style && style->row ? style->row->IDCharacterRef : nullptr;
    return row && row->ID != -1 ? row : nullptr;
}

const EntityStyleInfo* Character::Preload(const qlr::EntitySource* source, EntityWorldPreloader* worlds)
{
    const EntityStyleInfo* style = SourceStyle(source, CharacterList);
    const CCharactersTemplate* row = style && style->row ? style->row->IDCharacterRef : nullptr;
    if (row && row->ID != -1) {
        PreloadInfo::PreloadName(row->AnimSet);
        PreloadInfo::PreloadName(row->ReloadAnim);
    }
    PreloadStyle(style, worlds);
    return style;
}

bool Character::UsableDivisor(const CCharactersTemplate& row, float value, unsigned column)
{
    if (std::isfinite(value) && value != 0.0f)
        return true;
    static std::set<std::pair<int, unsigned>> warned;
    if (warned.insert({row.ID, column}).second) {
        ++s_characterRowWarnings;
        qlr::LogSeamF(2, "!!! Characters row %d: column %u is no usable divisor (%g)", row.ID, column,
                      double(value));
    }
    return false;
}

// ---------------------------------------------------------------------------
// Lifecycle

void Character::InitFromSource(const qlr::EntitySource* source)
{
    Unit::InitFromSource(source);
    if (source) {
        SetViewHeading(ReadFloat(source, qlr::EntityDef::NONE, "angle", 0.0f));
        if (source->GetIntDef(qlr::CStr("AILock"), 0) != 0)
            m_flagsA |= AILock;
        if (source->GetIntDef(qlr::CStr("DoNotAlign"), 0) != 0)
            m_flagsB &= std::uint8_t(~AlignToGround);
    }
    if (!IsOnClient())
        SetEventMask(SourceEvents);
    InstallFaceAnimator();
    // Initialisation enters the open-eyed phase of the blink cycle.
    m_blinkMode = 2;
}

void Character::ApplyModel(const CComponentTemplate* model, std::uint32_t flags)
{
    if (!(m_traits & Wreck)) {
        SetEventMask(ModelEvents);
        if (!IsOnClient())
            SetEventMask(ServerModelEvents);
    }
    if (!GetStyleInfo()) {
        SetEntityStyle(0);
        qlr::LogSeamF(4, "!!! Attempt to create character with no entity style! Overriding to default.");
    }
    if (const CCharactersTemplate* row = GetCharacterRow())
        m_animController = std::make_unique<CharacterAnimController>(this, row->AnimSet.c_str(), row->ReloadAnim.c_str());
    Unit::ApplyModel(model, flags);
    InstallFaceAnimator();
}

void Character::OnDelete()
{
    Unit::OnDelete();
    if (m_burnEffect) {
        CharacterServices::Get().RemoveBurnEffect(m_burnEffect);
        m_burnEffect = nullptr;
    }
    m_animController.reset();
    m_speech.Reset();
    m_lookTarget.clear();
    if (m_stepDecalMaterial) {
        m_stepDecalMaterial->Release();
        m_stepDecalMaterial = nullptr;
    }
}

void Character::EnableComplex()
{
    UnitOwner* owner = GetOwner() ? GetOwner()->GetPlayer() : nullptr;
    // Taking an item off may take the rack with it: it is asked anew.
    if (owner && owner->IsActiveSide())
        for (int id : {ActiveSideItemA, ActiveSideItemB})
            if (EquipmentRack* rack = GetRack(); rack && rack->Find(id))
                Unequip(id, false);
    Unit::EnableComplex();
    GameSession* game = GetGame();
    if (!(game && game->IsLoadingGame()) && (m_flagsB & AlignToGround))
        PlaceFeet();
    SetFlags(EnabledFlags);
    SetEventMask(ComplexEvents);
}

void Character::DisableComplex()
{
    Unit::DisableComplex();
    ClearFlags(EnabledFlags);
    ClearEventMask(ComplexEvents);
}

void Character::SetOrientation(const qlr::Vector3& angles)
{
    SetViewHeading(angles.x);
    if (EntityAI* ai = GetAI(); ai && ai->m_hasMovement)
        ai->m_movement.heading = angles.x * (qlr::PI / 180.0f);
    SetAngles(0.0f, angles.x, 0.0f);
    Update();
}

void Character::ApplyImpulseIfLight(const qlr::Vector3& impulse)
{
    const qlr::Vector3 capped(std::min(impulse.x, ImpulseCapXY), std::min(impulse.y, ImpulseCapXY),
                              std::min(impulse.z, ImpulseCapZ));
    if (!IsRagdoll()) {
        Unit::ApplyImpulseIfLight(capped);
        return;
    }
    const unsigned bones = GetRagdollBoneCount();
    if (bones == 0)
        return;
    const qlr::Vector3 share = capped * (0.5f / float(bones));
    for (unsigned i = 0; i < bones; ++i) {
        qlr::Matrix43 transform;
        qlr::Vector3 linear, angular;
        if (GetRagdollBone(i, transform, linear, angular))
            PushRagdollBone(i, share, transform.m[3]);
    }
}

void Character::SetFireTrigger(float value, bool forced)
{
    if (m_flagsD & MayShoot)
        Unit::SetFireTrigger(value, forced);
}

void Character::OnUndocked()
{
    Unit::OnUndocked();
    CreatePhysics(16);
    SetEventMask(AIEvents);
}

bool Character::CreateAIIfMissing()
{
    const bool made = InteractiveEntity::CreateAIIfMissing();
    SetEventMask(AIEvents);
    return made;
}

void Character::TickWreck()
{
    if ((m_traits & 4096u) || IsPlayerControlled())
        return;
    InteractiveSession* session = InteractiveSession::Get();
    GameEntity* controlled = session ? session->GetControlledEntity() : nullptr;
    if (controlled) {
        const qlr::Vector3 d = controlled->GetOrigin() - GetOrigin();
        if (d.LengthSquared() <= CorpseKeepDistance * CorpseKeepDistance)
            return;
    }
    InteractiveEntity::TickWreck(TimeSlice());
}

void Character::EOnVisible(qlr::Entity*, int)
{
    if (IsRagdoll()) {
        const EntityStyleInfo* style = GetStyleInfo();
        const CEntityStyleTemplate* row = style ? style->row : nullptr;
        if (row)
            m_wreckTime = std::max(m_wreckTime, 0.5f * (row->ExpireTime + row->ExpireNoise));
        return;
    }
    if (m_traits & Wreck)
        return;
    if (EquipmentRack* rack = GetRack())
        rack->m_flags |= EquipmentRack::RefreshPending;
    qlr::BaseWorld* world = GetWorld();
    if (!(world && world->IsEditMode()) && !m_inAnimatedMotion)
        UpdateFace(TimeSlice());
}

void Character::EOnTick(qlr::Entity*, int)
{
    if (IsAIDriven())
        return;
    if (GetUsableCurrentItem())
        PickTarget(GetAimMatrix(), false);
}

void Character::EOnPhysicsMove(qlr::Entity* other, int extra)
{
    if (!(m_flagsA & NeedsControl))
        return;
    EOnPostFrame(other, extra);
    m_flagsA &= std::uint8_t(~NeedsControl);
}

// ---------------------------------------------------------------------------
// Control

void Character::EnterControl(bool direct)
{
    Unit::EnterControl();
    SelectAsPlayerActor();
    if (!direct)
        return;
    OnAutoPilotChanged(true);
    CharacterServices::Get().SetViewTarget(this);
    m_flagsA |= PlayerDirect;
}

void Character::LeaveControl(bool)
{
    Unit::LeaveControl();
    m_flagsA &= std::uint8_t(~PlayerDirect);
    m_pushScale = 1.0f;
}

void Character::BeginAnimatedMotion()
{
    Unit::BeginAnimatedMotion();
    if (m_animController)
        m_animController->Reset();
    qlr::BaseWorld* world = GetWorld();
    if (!(world && world->IsEditMode()) && IsPlayerControlled())
        LeaveControl(false);
}

void Character::EndAnimatedMotion()
{
    Unit::EndAnimatedMotion();
    qlr::BaseWorld* world = GetWorld();
    if (!(world && world->IsEditMode()) && IsPlayerControlled())
        EnterControl(true);
}

void Character::OnViewChanged()
{
    Unit::OnViewChanged();
    if (m_animController)
        m_animController->UpdateMovement(m_animInput.direction, 0.0f, GetViewPitch(), m_animInput.movementFlags,
                                         45.0f, false);
}

void Character::Forsage(bool walk)
{
    if (!GetStyleInfo())
        return;
    const float previous = m_forsageTime;
    m_forsageTime = walk ? 0.0f : 1.0f;
    if (walk && previous != 1.0f && IsPlayerControlled())
        if (GameSession* game = GetGame())
            game->OnGameEvent("unit_walk");
}

void Character::OnAutoPilotChanged(bool on)
{
    if (m_traits & Wreck)
        return;
    const EntityStyleInfo* style = GetStyleInfo();
    if (style && style->entity)
        UnitServices::Get().ShowHUDMessage(style->entity->TemplateId);
    Unit::OnAutoPilotChanged(on);
}

const CEffectTemplate* Character::GetBurnEffectRow() const
{
    const CCharactersTemplate* row = GetCharacterRow();
    const CEffectTemplate* effect = row ? row->BurnEffectRef : nullptr;
    return effect && effect->ID != -1 ? effect : nullptr;
}

qlr::Matrix43 Character::GetCameraMatrix()
{
    if (m_traits & Wreck) {
        const CCameraTemplate* camera = GetCameraDefinition();
        return camera ? GetViewMatrix(*camera, IGetMatrix()) : IGetMatrix();
    }
    qlr::Matrix43 head(true);
    qlr::Vector3 position = GetOrigin();
    if (FaceNodeWorld(BoneHead, head))
        position = head.m[3];
    const float pitch = std::clamp(GetViewPitch() > 180.0f ? GetViewPitch() - 360.0f : GetViewPitch(), -45.0f, 45.0f);
    const float lean = m_animController ? m_animController->GetLeanAngle() : 0.0f;
    const qlr::Vector3 angles = GetAngles();
    qlr::Matrix43 view(qlr::Matrix33::FromAngles(pitch, angles.x, angles.z - lean, 1.0f), position);
    qlr::Vector3 forward = view.m[0] * 4.0f;
    forward.z = -forward.z;
    view.m[3] = position + forward;
    if (m_inputForward >= 0.0f && GetPhysics())
        PushAhead(view.m[3], view.m[0]);
    if (IsPlayerControlled())
        CharacterServices::Get().SetHUDAngles(angles.x, pitch, angles.z - lean);
    return view;
}

void Character::PushAhead(const qlr::Vector3& from, const qlr::Vector3& axis)
{
    ViewHit hit;
    m_pushScale = 1.0f;
    if (!TraceView(from, from + axis * ViewPushReach, hit) || !hit.entity || hit.entity == this ||
        dynamic_cast<Activator*>(hit.entity))
        return;
    qlr::PhysicsController* body = hit.entity->GetPhysics();
    const float facing = -(hit.normal.x * axis.x + hit.normal.y * axis.y + hit.normal.z * axis.z);
    if (!body || !body->IsDynamic() || facing <= 0.5f)
        return;
    body->ApplyImpulse(axis * (body->GetMass() * 100.0f * std::clamp((facing - 0.5f) * 2.0f, 0.0f, 1.0f)));
    m_pushScale = hit.fraction;
}

bool Character::TraceView(const qlr::Vector3& from, const qlr::Vector3& to, ViewHit& hit)
{
    qlr::BaseWorld* world = GetWorld();
    if (!world)
        return false;
    qlr::MTrace trace;
    trace.flags = TraceWorld | TraceEntities;
    trace.entityMask = 0xFFFFFFFFu;
    trace.fraction = 1.0f;
    trace.AddIgnore(this);
    world->TraceMove(nullptr, from, to, &trace);
    if (!(trace.fraction < 1.0f))
        return false;
    hit.entity = trace.hitEntity;
    hit.normal = trace.plane.normal;
    hit.fraction = trace.fraction;
    return true;
}

void Character::Crouch(float amount, bool absolute)
{
    const bool wasCrouching = (m_flagsD & Crouching) != 0;
    bool crouching = wasCrouching;
    if ((m_flagsC & InWaterSurface) || IsInWater())
        crouching = false;
    else if (absolute)
        crouching = amount > 0.0f;
    else if (amount > 0.0f)
        crouching = !crouching;
    SetFlagD(Crouching, crouching);
    if (crouching && !wasCrouching && IsPlayerControlled())
        if (GameSession* game = GetGame())
            game->OnGameEvent("unit_crouch");
}

void Character::Lean(float value)
{
    if (IsOnClient())
        return;
    m_leanRequest = std::fabs(value) < 0.1f ? 0u : value < 0.0f ? LeanLeft : LeanRight;
}

// ---------------------------------------------------------------------------
// Natives

void Character::Footstep(int)
{
    if (!(m_flagsA & OnGround))
        return;
    const char* name = GetSessionTables().GetSurfaceName(unsigned(m_surfaceKind));
    if (name)
        CharacterServices::Get().PlayFootstep(this, name);
}

void Character::PlayGesture(int gesture)
{
    if (m_animController)
        m_animController->PlayGesture(gesture);
}

void Character::CarefulMode(bool on)
{
    if (EntityAI* ai = GetAI())
        ai->m_careful = on;
}

void Character::DroidActivate()
{
    if (!(m_flagsA & DroidOff))
        return;
    if (EntityAI* ai = GetAI())
        ai->m_droidEnabled = true;
    if (CharacterAnimationPilot* pilot = GetAnimationPilot())
        pilot->Activate();
    m_flagsA &= std::uint8_t(~DroidOff);
}

void Character::DroidDeactivate()
{
    if (m_flagsA & DroidOff)
        return;
    if (EntityAI* ai = GetAI())
        ai->m_droidEnabled = false;
    if (CharacterAnimationPilot* pilot = GetAnimationPilot())
        pilot->Deactivate();
    m_flagsA |= DroidOff;
}

// ---------------------------------------------------------------------------
// The animation controller's owner face

float Character::GetAnimWorldClock() const
{
    const qlr::BaseWorld* world = GetWorld();
    return world ? float(world->GetTime()) : 0.0f;
}

bool Character::GetAimPart(qlr::Vector3&, qlr::Vector3&, qlr::Vector3&) const
{
    return false;
}

void Character::SetAnimMoveSpeed(float speed, bool kneeling)
{
    EntityAI* ai = GetAI();
    if (!ai || !ai->m_hasMovement)
        return;
    ai->m_movement.moveSpeed = speed;
    if (kneeling)
        ai->m_movement.speed = 0.0f;
}

bool Character::IsLocalPlayerUnit() const
{
    InteractiveSession* session = InteractiveSession::Get();
    return session && session->GetLocalCurrentUnit() == this && !IsAIDriven();
}

// ---------------------------------------------------------------------------
// Save record

void Character::Serialize(qlr::SerializeOutputAdapter& out)
{
    Unit::Serialize(out);
    out.WriteUInt32(m_leanRequest);
    for (std::uint8_t bit : {0x1, 0x2, 0x4, 0x8, 0x20, 0x40, 0x80})
        out.WriteBool((m_flagsA & bit) != 0);
    out.WriteBool((m_flagsB & AlignToGround) != 0);
    out.WriteUInt32(std::uint32_t(m_surfaceKind));
    for (float value : {m_pushScale, m_spare, m_slopeFactor, m_splashTimer, m_drownTimer, m_blinkTimer,
                        m_blinkDuration, m_eyeYaw, m_eyePitch, m_eyeYawTarget, m_eyePitchTarget, m_saccadeTimer,
                        m_headWeight, m_eyeWeight})
        out.WriteFloat(value);
    out.WriteFloat(m_heading);
    out.WriteBool((m_flagsC & 0x1) != 0);
    out.WriteBool(m_eyesClosed);
    out.WriteFloat(m_blinkSpeed);
    out.WriteInt32(m_blinkMode);
    for (std::uint8_t bit = 0x2; bit <= 0x40; bit = std::uint8_t(bit << 1))
        out.WriteBool((m_flagsC & bit) != 0);
    out.WriteInt32(m_animMode);
    out.WriteBool((m_flagsD & OnLava) != 0);
    out.WriteBool((m_flagsC & InWaterSurface) != 0);
    for (std::uint8_t bit = 0x2; bit <= 0x20; bit = std::uint8_t(bit << 1))
        out.WriteBool((m_flagsD & bit) != 0);
    out.WriteString(qlr::CStr(m_lookTarget.c_str()));
    out.WriteVector3(m_lookDirection);
    out.WriteMatrix33(m_headLook);
    out.WriteMatrix33(m_eyeLook);
    out.WriteVector3(m_lastProbePos);
    out.WriteVector3(m_contactPush);
    out.WriteVector3(m_moveDirection);
    const unsigned bones = IsRagdoll() ? std::min(GetRagdollBoneCount(), 0xFFFFu) : 0u;
    out.WriteUInt16(qlr::ushort(bones));
    if (bones == 0)
        return;
    out.WriteBool(true);
    for (unsigned i = 0; i < bones; ++i) {
        qlr::Matrix43 transform(true);
        qlr::Vector3 linear(0.0f, 0.0f, 0.0f), angular(0.0f, 0.0f, 0.0f);
        GetRagdollBone(i, transform, linear, angular);
        out.WriteMatrix43(transform);
        out.WriteVector3(linear);
        out.WriteVector3(angular);
    }
}

bool Character::ReadClassRecord(qlr::SerializeInputAdapter& in)
{
    auto read = std::make_unique<ReadRecord>();
    read->leanRequest = in.ReadUInt32();
    for (std::uint8_t bit : {0x1, 0x2, 0x4, 0x8, 0x20, 0x40, 0x80})
        if (in.ReadBool())
            read->flagsA |= bit;
    if (in.ReadBool())
        read->flagsB |= AlignToGround;
    read->surface = in.ReadUInt32();
    for (float& value : read->floats)
        value = in.ReadFloat();
    read->heading = in.ReadFloat();
    if (in.ReadBool())
        read->flagsC |= 0x1;
    read->eyesClosed = in.ReadBool();
    read->blinkSpeed = in.ReadFloat();
    read->blinkMode = in.ReadInt32();
    for (std::uint8_t bit = 0x2; bit <= 0x40; bit = std::uint8_t(bit << 1))
        if (in.ReadBool())
            read->flagsC |= bit;
    read->animMode = in.ReadInt32();
    if (in.ReadBool())
        read->flagsD |= OnLava;
    if (in.ReadBool())
        read->flagsC |= InWaterSurface;
    for (std::uint8_t bit = 0x2; bit <= 0x20; bit = std::uint8_t(bit << 1))
        if (in.ReadBool())
            read->flagsD |= bit;
    const char* look = in.ReadString();
    read->lookTarget = look ? look : "";
    in.ReadVector3(read->lookDirection);
    in.ReadMatrix33(read->headLook);
    in.ReadMatrix33(read->eyeLook);
    in.ReadVector3(read->lastProbePos);
    in.ReadVector3(read->contactPush);
    in.ReadVector3(read->moveDirection);
    const unsigned count = in.ReadUInt16();
    if (count > 0 && !in.HasReadError()) {
        read->velocities = in.ReadBool();
        // Every saved bone is read, so that the record ends where it ends;
        // which of them the present ragdoll takes is decided on load.
        for (unsigned i = 0; i < count && !in.HasReadError(); ++i) {
            SavedBone bone;
            in.ReadMatrix43(bone.transform);
            if (read->velocities) {
                in.ReadVector3(bone.linear);
                in.ReadVector3(bone.angular);
            }
            read->bones.push_back(bone);
        }
    }
    bool ok = !in.HasReadError() && read->surface <= unsigned(LastSurfaceKind) && read->blinkMode >= 0 && read->blinkMode <= 4 &&
              (read->leanRequest == 0 || read->leanRequest == LeanLeft || read->leanRequest == LeanRight);
    for (float value : read->floats)
        ok = ok && std::isfinite(value);
    ok = ok && std::isfinite(read->heading) && std::isfinite(read->blinkSpeed);
    ok = ok && IsFinite(read->lookDirection) && IsFinite(read->headLook) && IsFinite(read->eyeLook) &&
         IsFinite(read->lastProbePos) && IsFinite(read->contactPush) && IsFinite(read->moveDirection);
    for (const SavedBone& bone : read->bones)
        ok = ok && IsFinite(bone.transform) && IsFinite(bone.linear) && IsFinite(bone.angular);
    if (!ok)
        return false;
    m_read = std::move(read);
    return true;
}

void Character::TakeClassRecord()
{
    if (!m_read)
        return;
    const ReadRecord& r = *m_read;
    m_leanRequest = r.leanRequest;
    m_flagsA = r.flagsA;
    m_flagsB = r.flagsB;
    m_flagsC = r.flagsC;
    m_flagsD = r.flagsD;
    m_surfaceKind = int(r.surface);
    float* targets[14] = {&m_pushScale,    &m_spare,          &m_slopeFactor, &m_splashTimer, &m_drownTimer,
                          &m_blinkTimer,   &m_blinkDuration,  &m_eyeYaw,      &m_eyePitch,    &m_eyeYawTarget,
                          &m_eyePitchTarget, &m_saccadeTimer, &m_headWeight,  &m_eyeWeight};
    for (int i = 0; i < 14; ++i)
        *targets[i] = r.floats[i];
    m_heading = r.heading;
    m_eyesClosed = r.eyesClosed;
    m_blinkSpeed = r.blinkSpeed;
    m_blinkMode = r.blinkMode;
    m_animMode = r.animMode;
    m_lookTarget = r.lookTarget;
    m_lookDirection = r.lookDirection;
    m_headLook = r.headLook;
    m_eyeLook = r.eyeLook;
    m_lastProbePos = r.lastProbePos;
    m_contactPush = r.contactPush;
    m_moveDirection = r.moveDirection;
    // The saved pose goes to the bones the present ragdoll has; saved bones
    // beyond its count are dropped.
    const unsigned present = GetRagdollBoneCount();
    const unsigned taken = std::min<unsigned>(unsigned(r.bones.size()), present);
    for (unsigned i = 0; i < taken; ++i) {
        const SavedBone& bone = r.bones[i];
        SetRagdollBone(i, bone.transform, r.velocities ? &bone.linear : nullptr,
                       r.velocities ? &bone.angular : nullptr);
    }
    m_read.reset();
}

// ---------------------------------------------------------------------------
// Network object

void Character::OnUpdate(unsigned short id, qlr::PacketSerializeOutputAdapter* writer)
{
    if (!writer)
        return;
    writer->WriteFloat(GetViewHeading());
    writer->WriteFloat(GetViewPitch());
    writer->WriteVector3(m_animInput.direction);
    writer->WriteUInt32(m_animInput.movementFlags);
    if (m_animController) {
        m_animController->WriteState(*writer);
    } else {
        // The state's fields stand in every update: at rest without one.
        writer->WriteFloat(0.0f);
        writer->WriteFloat(0.0f);
        writer->WriteVector3(qlr::Vector3(0.0f, 0.0f, 0.0f));
        writer->WriteUInt32(0u);
    }
    Unit::OnUpdate(id, writer);
}

bool Character::OnMessage(qlr::uint peer, unsigned short id, qlr::PacketSerializeInputAdapter* reader)
{
    if (!reader)
        return false;
    if (peer != qlr::NetHost::SERVER_PEER) {
        ++s_droppedMessages;
        return false;
    }
    const float yaw = reader->ReadFloat();
    const float pitch = reader->ReadFloat();
    const qlr::Vector3 direction = reader->ReadVector3();
    const std::uint32_t flags = reader->ReadUInt32();
    if (reader->HasError() || !std::isfinite(yaw) || !std::isfinite(pitch) || !IsFinite(direction)) {
        ++s_droppedMessages;
        return false;
    }
    SetViewHeading(yaw);
    SetViewPitch(pitch);
    m_animInput.direction = direction;
    m_animInput.movementFlags = flags;
    SetAngles(0.0f, yaw, 0.0f);
    if (m_animController) {
        m_animController->ReadState(*reader);
    } else {
        // A copy without its controller (a client's, made before its model)
        // still reads the state the server's controller wrote.
        reader->ReadFloat();
        reader->ReadFloat();
        reader->ReadVector3();
        reader->ReadUInt32();
    }
    if (reader->HasError()) {
        ++s_droppedMessages;
        return false;
    }
    return Unit::OnMessage(peer, id, reader);
}

bool Character::OnCreate(unsigned short id, qlr::PacketSerializeInputAdapter* reader)
{
    Unit::OnCreate(id, reader);
    if (!(m_traits & NoAI)) {
        GameSession* game = GetGame();
        CreateAI(game && game->IsClient());
    }
    ClearEventMask(ClientClearedEvents);
    return true;
}

} // namespace game
