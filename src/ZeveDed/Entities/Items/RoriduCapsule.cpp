#include "ZeveDed/Entities/Items/RoriduCapsule.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Core/CurrentWorldScope.h"
#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Items/HackSite.h"
#include "ZeveDed/Entities/MemorableBuilding.h"
#include "ZeveDed/Entities/Projectiles/LaunchRecord.h"
#include "ZeveDed/Entities/Projectiles/Projectile.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "datalib/TemplateBase.h"
#include "datalib/generated/TemplateRecords.h"
#include "models/qlr_animation.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "models/qlr_skeleton.h"
#include "script/qlr_scriptcontext.h"

namespace game {

namespace {

constexpr std::uint32_t NO_CAPSULE_BONE = 0xFFFFFFFFu;
// The six flags in the record's order.
constexpr std::uint8_t CAPSULE_RECORD_FLAGS[6] = {
    RoriduCapsule::CAPSULE_ARM_IDLE, RoriduCapsule::CAPSULE_SHOWN, RoriduCapsule::CAPSULE_ARM_READY,
    RoriduCapsule::CAPSULE_HACKING,  RoriduCapsule::CAPSULE_SPENT, RoriduCapsule::CAPSULE_BEAM};

int CapsuleStreamOffset(qlr::SerializeInputAdapter& in)
{
    return in.GetStream() ? in.GetStream()->GetCurrentPosition() : -1;
}

GameEntity* SavedCapsuleEntityOf(void* saved)
{
    auto* instance = static_cast<qlr::Instance*>(saved);
    if (!instance || !qlr::ScriptContext::IsRegisteredInstance(instance))
        return nullptr;
    return dynamic_cast<GameEntity*>(instance);
}

// The game's current command centre and its state word (-1 without one).
GameEntity* CurrentCentre()
{
    InteractiveSession* session = InteractiveSession::Get();
    return session ? session->GetCurrentCommandCenter() : nullptr;
}

int CentreState(GameEntity* centre)
{
    const auto* building = dynamic_cast<const MemorableBuilding*>(centre);
    return building ? building->GetBuildingState() : -1;
}

} // namespace

RoriduCapsule::RoriduCapsule(const qlr::Class* cls, const qlr::EntitySource* source)
    : GearAncestor(cls, source), m_armAnimator(*this)
{
    for (qlr::Matrix43& rest : m_armRest)
        rest = qlr::Matrix43(true);
    for (qlr::Matrix43& rest : m_savedCapsule.rest)
        rest = qlr::Matrix43(true);
}

RoriduCapsule::~RoriduCapsule()
{
    RemoveArm();
    ReleaseAnimation();
    DeleteBeam();
}

GameEntity* RoriduCapsule::GetHackTarget() const
{
    return dynamic_cast<GameEntity*>(m_hackTarget.Get());
}

Projectile* RoriduCapsule::GetBeam() const
{
    return dynamic_cast<Projectile*>(m_beam.Get());
}

// ---------------------------------------------------------------------------
// Set-up, shown, activation

void RoriduCapsule::SetItem(int id, bool fill)
{
    GearAncestor::SetItem(id, fill);
    if (m_equipment && !IsDummyRecord(*m_equipment) && m_equipment->Hacking)
        SetCapsuleFlag(CAPSULE_HACKING, true);
}

void RoriduCapsule::SetEditorFlag(bool show)
{
    GameEntity::SetVisible(show);
    SetCapsuleFlag(CAPSULE_SHOWN, show);
}

void RoriduCapsule::Activate()
{
    SetFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID);
    GearAncestor::Activate();
}

void RoriduCapsule::Deactivate()
{
    ClearFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID);
    GearAncestor::Deactivate();
}

void RoriduCapsule::PrepareGear()
{
    LoadAnimation();
    if (qlr::VObjectInstance* instance = GetInstance())
        instance->SetFlags(PREPARED_INSTANCE_FLAGS);
}

void RoriduCapsule::LoadAnimation()
{
    ReleaseAnimation();
    m_animation = LoadOpeningAnimation();
}

void RoriduCapsule::ReleaseAnimation()
{
    if (m_animation)
        m_animation->Release();
    m_animation = nullptr;
}

void RoriduCapsule::CleanUp()
{
    RemoveArm();
    ReleaseAnimation();
    GearAncestor::CleanUp();
    DeleteBeam();
}

void RoriduCapsule::Engage()
{
    if (!HasCapsuleFlag(CAPSULE_BEAM) && HasCapsuleFlag(CAPSULE_HACKING)) {
        if (auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance())) {
            const int nodes[2] = {NodeOf(*instance, ROTATE_BONE), NodeOf(*instance, ARM_BONE)};
            for (unsigned i = 0; i < 2; ++i)
                if (nodes[i] >= 0)
                    m_armRest[i] = instance->GetNodeTransform(qlr::uint(nodes[i]));
        }
    }
    SetCapsuleFlag(CAPSULE_ARM_IDLE, true);
    SetCapsuleFlag(CAPSULE_ARM_READY, true);
}

void RoriduCapsule::Disengage()
{
    SetCapsuleFlag(CAPSULE_ARM_READY, false);
}

// ---------------------------------------------------------------------------
// Use

void RoriduCapsule::SetTrigger(bool, bool, bool)
{
    if (m_capsuleState == CLOSED)
        m_capsuleState = OPENING;
}

void RoriduCapsule::ReleaseTrigger(bool spent)
{
    DeleteBeam();
    if (!spent && !HasCapsuleFlag(CAPSULE_SPENT))
        m_charges = 1;
    if (spent)
        m_charges = 0;
    SetCapsuleFlag(CAPSULE_SPENT, spent);
    m_opening = 1.0f;
    // Spent, it stays open: only opening and closing move the phase.
    m_capsuleState = spent ? SPENT : CLOSING;
}

void RoriduCapsule::SetGearTarget(GameEntity* target)
{
    m_hackTarget = qlr::EntityRef(target);
    GameEntity* activator = target ? target->GetActivator() : nullptr;
    if (!activator)
        return;
    const auto* site = dynamic_cast<const HackSite*>(target);
    const qlr::Vector3 offsets = site ? site->GetHackOffsets() : qlr::Vector3(0.0f, 0.0f, 0.0f);
    const qlr::Matrix43& frame = activator->IGetMatrix();
    m_hackPoint = activator->GetOrigin() + frame.m[0] * offsets.x + frame.m[1] * offsets.y + frame.m[2] * offsets.z;
}

void RoriduCapsule::OnGearOpened()
{
    if (!HasCapsuleFlag(CAPSULE_HACKING)) {
        FireGear();
        ReleaseTrigger(true);
        return;
    }
    GameEntity* centre = CurrentCentre();
    auto* site = dynamic_cast<HackSite*>(centre);
    GameEntity* holder = GetHolder();
    if (site && CentreState(centre) == CENTRE_STANDING &&
        site->AcceptCapture(holder, holder ? holder->GetPlayer() : nullptr, GetTemplateId())) {
        StartBeam();
        SetCapsuleFlag(CAPSULE_ARM_IDLE, false);
        SetCapsuleFlag(CAPSULE_BEAM, true);
        m_capsuleState = WORKING;
        return;
    }
    m_capsuleState = CLOSING;
}

void RoriduCapsule::OnGearClosed()
{
    RemoveArm();
    SetGearTarget(nullptr);
    m_capsuleState = CLOSED;
}

// ---------------------------------------------------------------------------
// The frame

void RoriduCapsule::Simulate(bool byPlayer)
{
    GearAncestor::Simulate(byPlayer);
    const float dt = FrameSeconds();
    if (HasCapsuleFlag(CAPSULE_HACKING) && m_capsuleState == OPENING) {
        // The hack is given up while opening once the centre stops standing.
        GameEntity* centre = CurrentCentre();
        if (centre && CentreState(centre) != CENTRE_STANDING)
            m_capsuleState = CLOSING;
    }
    if (m_capsuleState == OPENING || m_capsuleState == CLOSING) {
        m_opening = std::clamp(m_opening + (m_capsuleState == OPENING ? dt : -dt), 0.0f, 1.0f);
        SetAnimPhase(m_animation, m_opening);
        if (m_opening <= 0.0f) {
            OnGearClosed();
            RemoveArm();
        } else if (m_opening >= 1.0f) {
            OnGearOpened();
        }
    }
    SetFlags(qlr::TFL_UPDATEINSTANCE);
    if (HasCapsuleFlag(CAPSULE_HACKING)) {
        if (Projectile* beam = GetBeam()) {
            beam->SetBeam(BeamStart(), m_hackPoint);
            beam->AdvanceStream(this, dt);
        }
    }
}

// ---------------------------------------------------------------------------
// The beam and the arm

void RoriduCapsule::StartBeam()
{
    InstallArm();
    GameEntity* holder = GetHolder();
    GameEntity* owner = holder && holder->IsInteractiveEntity() ? holder : nullptr;
    LaunchRecord launch;
    launch.Origin = GetOrigin();
    launch.EndPoint = m_hackPoint;
    launch.Direction = IGetMatrix().m[0];
    launch.Extra = qlr::Vector3(0.0f, 0.0f, 0.0f);
    launch.DamageValue = 1.0f;
    DeleteBeam();
    Projectile* made = nullptr;
    {
        const GameSession* game = GetGame();
        CurrentWorldScope scope(game ? game->GetGameWorld() : nullptr);
        made = Projectile::SpawnProjectile(owner, nullptr, nullptr, BEAM_ROW, launch);
    }
    if (!made)
        return;
    made->AddShot(launch);
    m_beam = qlr::EntityRef(made);
}

void RoriduCapsule::DeleteBeam()
{
    if (Projectile* beam = GetBeam()) {
        beam->Stop();
        if (!beam->IsDeleted())
            beam->Delete();
    }
    m_beam = qlr::EntityRef();
}

int RoriduCapsule::NodeOf(const qlr::MeshObjectAnimatedInstance& instance, unsigned entry)
{
    const qlr::MeshObject* model = instance.GetMeshObject();
    const std::uint32_t bone = GetSessionTables().GetBoneNameId(entry);
    if (!model || bone == NO_CAPSULE_BONE)
        return -1;
    const int node = model->GetSkeleton().InternNodeIndex(bone);
    return node >= 0 && qlr::uint(node) < instance.GetNumNodes() && node < 128 ? node : -1;
}

void RoriduCapsule::InstallArm()
{
    auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance());
    if (!instance)
        return;
    qlr::BitField64<128> mask;
    for (unsigned entry : {ROTATE_BONE, ARM_BONE})
        if (const int node = NodeOf(*instance, entry); node >= 0)
            mask.SetBit(qlr::uint(node));
    instance->SetAnimator(&m_armAnimator, mask);
}

void RoriduCapsule::RemoveArm()
{
    auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance());
    if (instance && instance->GetAnimator() == &m_armAnimator)
        instance->SetAnimator(nullptr, qlr::BitField64<128>());
}

qlr::Vector3 RoriduCapsule::BeamStart() const
{
    qlr::Matrix43 frame = IGetMatrix();
    if (auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance()))
        if (const int node = NodeOf(*instance, BEAM_BONE); node >= 0)
            frame = instance->GetNodeTransform(qlr::uint(node)) * IGetMatrix();
    return frame.m[3] + frame.m[0] * BEAM_OFFSET;
}

qlr::Matrix43 RoriduCapsule::PoseArmBone(unsigned bone, const qlr::Matrix43& animated, float dt)
{
    if (!GetHackTarget())
        return m_armRest[bone];
    const bool spent = HasCapsuleFlag(CAPSULE_SPENT);
    if (bone == 0) {
        if (spent) {
            m_armTurn = std::max(m_armTurn - ARM_RATE * dt, 0.0f);
        } else {
            const qlr::Vector3 d = m_hackPoint - GetOrigin();
            const GameEntity* holder = GetHolder();
            const qlr::Vector3 forward = holder ? holder->IGetMatrix().m[0] : qlr::Vector3(1.0f, 0.0f, 0.0f);
            const float wanted = WrapAngle360(AngleOf(d.x, d.y) - AngleOf(forward.x, forward.y));
            // Toward the wanted angle the shorter way round, never past it.
            const float difference = AngleDifference(wanted, m_armTurn);
            const float step = difference * dt * ARM_RATE;
            m_armTurn = WrapAngle360(std::fabs(step) >= std::fabs(difference) ? wanted : m_armTurn + step);
        }
        return qlr::Matrix43(qlr::Matrix33::RotationZ(m_armTurn), qlr::Vector3(0.0f, 0.0f, 0.0f)) * animated;
    }
    if (spent)
        m_armLift = std::clamp(m_armLift + ARM_RATE * dt, 0.0f, ARM_MAX_LIFT);
    return qlr::Matrix43(qlr::Matrix33::RotationY(m_armLift), qlr::Vector3(0.0f, 0.0f, 0.0f)) * animated;
}

void RoriduCapsule::ArmAnimator::TransformNode(const qlr::MeshObject* model, qlr::uint node, qlr::Matrix43& out,
                                               const qlr::QKey& key, const qlr::Matrix43& parent)
{
    out = qlr::Matrix43::FromQKey(key) * parent;
    if (m_capsule.HasCapsuleFlag(CAPSULE_ARM_IDLE) || !model)
        return;
    for (unsigned bone = 0; bone < 2; ++bone) {
        const std::uint32_t id = GetSessionTables().GetBoneNameId(bone == 0 ? ROTATE_BONE : ARM_BONE);
        if (id != NO_CAPSULE_BONE && model->GetSkeleton().InternNodeIndex(id) == int(node)) {
            out = m_capsule.PoseArmBone(bone, out, m_capsule.FrameSeconds());
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// The save record

void RoriduCapsule::Serialize(qlr::SerializeOutputAdapter& out)
{
    GearAncestor::Serialize(out);
    out.WriteUInt8(static_cast<std::uint8_t>(m_capsuleState));
    for (std::uint8_t bit : CAPSULE_RECORD_FLAGS)
        out.WriteBool(HasCapsuleFlag(bit));
    out.WriteFloat(m_opening);
    out.WriteFloat(0.0f);
    out.WriteFloat(m_armTurn);
    out.WriteFloat(m_armLift);
    out.WriteVector3(m_hackPoint);
    out.WriteReference(qlr::Entity::INSTANCE_TAG, m_hackTarget.Get());
    for (const qlr::Matrix43& rest : m_armRest)
        out.WriteMatrix43(rest);
}

bool RoriduCapsule::ReadPartTail(qlr::SerializeInputAdapter& in)
{
    if (!GearAncestor::ReadPartTail(in))
        return false;
    const int start = CapsuleStreamOffset(in);
    SavedCapsule saved;
    saved.state = in.ReadUInt8();
    saved.flags = 0;
    for (std::uint8_t bit : CAPSULE_RECORD_FLAGS)
        if (in.ReadBool())
            saved.flags = static_cast<std::uint8_t>(saved.flags | bit);
    saved.opening = in.ReadFloat();
    in.ReadFloat();
    saved.armTurn = in.ReadFloat();
    saved.armLift = in.ReadFloat();
    in.ReadVector3(saved.hackPoint);
    saved.hackTarget = in.ReadReference(qlr::Entity::INSTANCE_TAG);
    for (qlr::Matrix43& rest : saved.rest)
        in.ReadMatrix43(rest);
    if (in.HasReadError() || saved.state > SPENT) {
        in.SetReadError();
        qlr::LogSeamF(3, "!!! Capsule record of %s at offset %d cannot be read; the capsule keeps its state",
                      GetSourceName().cstr() ? GetSourceName().cstr() : "", start);
        return false;
    }
    m_savedCapsule = saved;
    return true;
}

void RoriduCapsule::TakePartTail()
{
    GearAncestor::TakePartTail();
    const SavedCapsule& saved = m_savedCapsule;
    m_capsuleState = saved.state;
    m_capsuleFlags = saved.flags;
    m_opening = saved.opening;
    m_armTurn = saved.armTurn;
    m_armLift = saved.armLift;
    m_hackPoint = saved.hackPoint;
    m_hackTarget = qlr::EntityRef(SavedCapsuleEntityOf(saved.hackTarget));
    m_armRest[0] = saved.rest[0];
    m_armRest[1] = saved.rest[1];
    LoadAnimation();
    if (m_opening > 0.0f)
        SetAnimPhase(m_animation, m_opening);
    if (HasCapsuleFlag(CAPSULE_HACKING) && m_capsuleState == WORKING)
        StartBeam();
    if (qlr::VObjectInstance* instance = GetInstance())
        instance->SetFlags(LOADED_INSTANCE_FLAG);
}

} // namespace game
