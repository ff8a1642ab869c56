#include "ZeveDed/Entities/Items/RizirHook.h"

#include <algorithm>

#include "ZeveDed/Entities/Items/ItemHolder.h"
#include "ZeveDed/Shell/SessionTables.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "datalib/generated/TemplateRecords.h"
#include "models/qlr_animation.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobject.h"
#include "models/qlr_skeleton.h"
#include "script/qlr_scriptcontext.h"

namespace game {

namespace {

constexpr std::uint32_t NO_HOOK_BONE = 0xFFFFFFFFu;
// The five flags in the record's order.
constexpr std::uint8_t HOOK_RECORD_FLAGS[5] = {RizirHook::HOOK_ROPES_IDLE, RizirHook::HOOK_SHOWN,
                                               RizirHook::HOOK_CARRYING, RizirHook::HOOK_ATTACH_PENDING,
                                               RizirHook::HOOK_LOWER};

int HookStreamOffset(qlr::SerializeInputAdapter& in)
{
    return in.GetStream() ? in.GetStream()->GetCurrentPosition() : -1;
}

// The node of the game's bone-name table entry in the model; -1 without.
int HookNodeOf(const qlr::MeshObject& model, unsigned entry)
{
    const std::uint32_t bone = GetSessionTables().GetBoneNameId(entry);
    return bone == NO_HOOK_BONE ? -1 : model.GetSkeleton().InternNodeIndex(bone);
}

// The entity a saved reference names while it lives; null otherwise.
GameEntity* SavedHookEntityOf(void* saved)
{
    auto* instance = static_cast<qlr::Instance*>(saved);
    if (!instance || !qlr::ScriptContext::IsRegisteredInstance(instance))
        return nullptr;
    return dynamic_cast<GameEntity*>(instance);
}

} // namespace

RizirHook::RizirHook(const qlr::Class* cls, const qlr::EntitySource* source)
    : GearAncestor(cls, source), m_ropeAnimator(*this)
{
    for (qlr::Matrix43& rest : m_ropeRest)
        rest = qlr::Matrix43(true);
    for (qlr::Matrix43& rest : m_savedHook.rest)
        rest = qlr::Matrix43(true);
}

RizirHook::~RizirHook()
{
    RemoveRopes();
    ReleaseAnimation();
}

GameEntity* RizirHook::GetCargo() const
{
    return dynamic_cast<GameEntity*>(m_cargo.Get());
}

// ---------------------------------------------------------------------------
// Set-up, shown, activation

void RizirHook::SetItem(int id, bool fill)
{
    GearAncestor::SetItem(id, fill);
    ClearFlags(qlr::TFL_SOLID);
}

void RizirHook::SetEditorFlag(bool show)
{
    GameEntity::SetVisible(show);
    SetHookFlag(HOOK_SHOWN, show);
}

void RizirHook::Activate()
{
    SetFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID);
    GearAncestor::Activate();
}

void RizirHook::Deactivate()
{
    ClearFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID);
    GearAncestor::Deactivate();
}

void RizirHook::Engage()
{
    SetHookFlag(HOOK_CARRYING, true);
}

void RizirHook::Disengage()
{
    SetHookFlag(HOOK_CARRYING, false);
}

void RizirHook::PrepareGear()
{
    if (!m_animation)
        LoadAnimation();
}

void RizirHook::LoadAnimation()
{
    ReleaseAnimation();
    m_animation = LoadOpeningAnimation();
}

void RizirHook::ReleaseAnimation()
{
    if (m_animation)
        m_animation->Release();
    m_animation = nullptr;
}

void RizirHook::CleanUp()
{
    RemoveRopes();
    ReleaseAnimation();
    GearAncestor::CleanUp();
}

// ---------------------------------------------------------------------------
// Grab and release

void RizirHook::Attach(GameEntity* cargo, bool instant)
{
    if (cargo) {
        if (const CCargoTemplate* row = cargo->GetCargoTemplate()) {
            m_frontPoint = qlr::Vector3(row->FX, row->FY, row->FZ);
            m_backPoint = qlr::Vector3(row->BX, row->BY, row->BZ);
        }
        if (m_extent == 0.0f || instant) {
            if (instant) {
                m_lowering = 1.0f;
                m_extent = 1.0f;
                SetAnimPhase(m_animation, 1.0f);
                SetHookFlag(HOOK_LOWER, true);
                OnGearOpened();
                SetHookFlag(HOOK_CARRYING, true);
            } else {
                SetHookFlag(HOOK_LOWER, true);
                SetHookFlag(HOOK_ATTACH_PENDING, true);
            }
        }
    } else if (m_extent == 1.0f || instant) {
        SetHookFlag(HOOK_LOWER, false);
    }
    m_cargo = qlr::EntityRef(cargo);
}

// ---------------------------------------------------------------------------
// The frame

void RizirHook::Simulate(bool byPlayer)
{
    GearAncestor::Simulate(byPlayer);
    if (m_hookState == LOWERING && RequiresCargo()) {
        ItemHolder* holder = GetItemHolder();
        if (!holder || !holder->GetHolderCargo())
            SetHookFlag(HOOK_LOWER, false);
    }
    if (HasHookFlag(HOOK_LOWER)) {
        if (m_hookState == RAISED)
            m_hookState = LOWERING;
    } else if (m_hookState == LOWERED) {
        m_hookState = RAISING;
    }
    if (m_hookState == LOWERING || m_hookState == RAISING) {
        const float dt = FrameSeconds();
        m_lowering = std::clamp(m_lowering + (m_hookState == LOWERING ? dt : -dt), 0.0f, 1.0f);
        SetAnimPhase(m_animation, m_lowering);
        if (m_lowering <= 0.0f) {
            OnGearClosed();
            RemoveRopes();
        } else if (m_lowering >= 1.0f) {
            OnGearOpened();
            SetHookFlag(HOOK_ATTACH_PENDING, false);
        }
    }
    SetFlags(qlr::TFL_UPDATEINSTANCE);
}

void RizirHook::OnGearOpened()
{
    m_hookState = LOWERED;
    InstallRopes();
    SetHookFlag(HOOK_ROPES_IDLE, false);
    if (HasHookFlag(HOOK_ATTACH_PENDING))
        SetHookFlag(HOOK_CARRYING, true);
}

void RizirHook::OnGearClosed()
{
    m_hookState = RAISED;
    SetHookFlag(HOOK_CARRYING, false);
    m_lowering = 0.0f;
    m_extent = 0.0f;
}

// ---------------------------------------------------------------------------
// The ropes

void RizirHook::FindNodes(const qlr::MeshObjectAnimatedInstance& instance, int nodes[ROPES + 1]) const
{
    const qlr::MeshObject* model = instance.GetMeshObject();
    for (unsigned i = 0; i <= ROPES; ++i) {
        const int node = model ? HookNodeOf(*model, FIRST_BONE + i) : -1;
        nodes[i] = node >= 0 && qlr::uint(node) < instance.GetNumNodes() && node < 128 ? node : -1;
    }
}

void RizirHook::InstallRopes()
{
    auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance());
    if (!instance)
        return;
    int nodes[ROPES + 1];
    FindNodes(*instance, nodes);
    qlr::BitField64<128> mask;
    for (unsigned i = 0; i <= ROPES; ++i) {
        if (nodes[i] < 0)
            continue;
        mask.SetBit(qlr::uint(nodes[i]));
        if (i > 0)
            m_ropeRest[i - 1] = instance->GetNodeTransform(qlr::uint(nodes[i]));
    }
    instance->SetAnimator(&m_ropeAnimator, mask);
    instance->SetFlags(ROPE_INSTANCE_FLAGS);
}

void RizirHook::RemoveRopes()
{
    SetHookFlag(HOOK_ROPES_IDLE, true);
    auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance());
    if (!instance)
        return;
    if (instance->GetAnimator() == &m_ropeAnimator)
        instance->SetAnimator(nullptr, qlr::BitField64<128>());
    instance->ClearFlags(ROPE_INSTANCE_FLAGS);
}

int RizirHook::RopeOfNode(const qlr::MeshObject* model, qlr::uint node) const
{
    if (!model)
        return -1;
    for (unsigned rope = 0; rope < ROPES; ++rope)
        if (HookNodeOf(*model, FIRST_BONE + 1 + rope) == int(node))
            return int(rope);
    return -1;
}

qlr::Vector3 RizirHook::RopeOrigin(unsigned rope) const
{
    const qlr::Vector3 rest = m_ropeRest[rope].m[3];
    const GameEntity* cargo = GetCargo();
    if (!cargo)
        return rest;
    // Ropes 0 and 1 hang at the front point, 2 and 3 at the back one; the
    // right-hand ropes (1 and 3) at its mirror across the cargo's length.
    qlr::Vector3 point = rope < 2 ? m_frontPoint : m_backPoint;
    if (rope % 2 == 1)
        point.y = -point.y;
    const qlr::Vector3 end = IGetMatrix().InverseTransformPoint(cargo->IGetMatrix().TransformPoint(point));
    return rest + (end - rest) * m_extent;
}

void RizirHook::RopeAnimator::TransformNode(const qlr::MeshObject* model, qlr::uint node, qlr::Matrix43& out,
                                            const qlr::QKey& key, const qlr::Matrix43& parent)
{
    out = qlr::Matrix43::FromQKey(key) * parent;
    if (m_hook.HasHookFlag(HOOK_ROPES_IDLE))
        return;
    const int rope = m_hook.RopeOfNode(model, node);
    if (rope < 0)
        return;
    out = m_hook.m_ropeRest[rope];
    out.m[3] = m_hook.RopeOrigin(unsigned(rope));
}

// ---------------------------------------------------------------------------
// The save record

void RizirHook::Serialize(qlr::SerializeOutputAdapter& out)
{
    GearAncestor::Serialize(out);
    out.WriteUInt8(static_cast<std::uint8_t>(m_hookState));
    for (std::uint8_t bit : HOOK_RECORD_FLAGS)
        out.WriteBool(HasHookFlag(bit));
    out.WriteFloat(m_lowering);
    out.WriteFloat(m_extent);
    out.WriteVector3(m_frontPoint);
    out.WriteVector3(m_backPoint);
    out.WriteReference(qlr::Entity::INSTANCE_TAG, m_cargo.Get());
    for (const qlr::Matrix43& rest : m_ropeRest)
        out.WriteMatrix43(rest);
}

bool RizirHook::ReadPartTail(qlr::SerializeInputAdapter& in)
{
    if (!GearAncestor::ReadPartTail(in))
        return false;
    const int start = HookStreamOffset(in);
    SavedHook saved;
    saved.state = in.ReadUInt8();
    saved.flags = 0;
    for (std::uint8_t bit : HOOK_RECORD_FLAGS)
        if (in.ReadBool())
            saved.flags = static_cast<std::uint8_t>(saved.flags | bit);
    saved.lowering = in.ReadFloat();
    saved.extent = in.ReadFloat();
    in.ReadVector3(saved.front);
    in.ReadVector3(saved.back);
    saved.cargo = in.ReadReference(qlr::Entity::INSTANCE_TAG);
    for (qlr::Matrix43& rest : saved.rest)
        in.ReadMatrix43(rest);
    if (in.HasReadError() || saved.state > RAISING) {
        in.SetReadError();
        qlr::LogSeamF(3, "!!! Hook record of %s at offset %d cannot be read; the hook keeps its state",
                      GetSourceName().cstr() ? GetSourceName().cstr() : "", start);
        return false;
    }
    m_savedHook = saved;
    return true;
}

void RizirHook::TakePartTail()
{
    GearAncestor::TakePartTail();
    const SavedHook& saved = m_savedHook;
    m_hookState = saved.state;
    m_hookFlags = saved.flags;
    m_lowering = saved.lowering;
    m_extent = saved.extent;
    m_frontPoint = saved.front;
    m_backPoint = saved.back;
    m_cargo = qlr::EntityRef(SavedHookEntityOf(saved.cargo));
    for (unsigned i = 0; i < ROPES; ++i)
        m_ropeRest[i] = saved.rest[i];
    LoadAnimation();
}

} // namespace game
