#include "ZeveDed/Entities/Parts/ProjectileCaster.h"

#include <cmath>

#include "ZeveDed/Core/CurrentWorldScope.h"
#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Core/ValueChecks.h"
#include "ZeveDed/Entities/Projectiles/LaunchRecord.h"
#include "ZeveDed/Entities/Projectiles/Projectile.h"
#include "ZeveDed/Shell/GameSession.h"
#include "common/qlr_stream.h"
#include "core/qlr_callqueue.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateRecords.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitysource.h"

namespace game {

namespace {

// One emission of a caster, run later by the game's deferred calls; the
// caster's deletion withdraws it.
class CasterEmitCall : public qlr::ActionBase {
public:
    explicit CasterEmitCall(ProjectileCaster* caster) : m_caster(caster) {}
    void Call() override { m_caster->Emit(); }

private:
    ProjectileCaster* m_caster;
};

const CProjectileTemplate* ProjectileRowOf(int id)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CProjectileTemplateList* list = store ? store->GetProjectileList() : nullptr;
    return list ? list->Get(id) : nullptr;
}

int CasterStreamOffset(qlr::SerializeInputAdapter& in)
{
    return in.GetStream() ? in.GetStream()->GetCurrentPosition() : -1;
}

bool IsZeroVector(const qlr::Vector3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// The world the caster's emissions are made in: the game's current world,
// else the one that is current.
qlr::BaseWorld* EmissionWorld()
{
    const GameSession* game = GetGame();
    qlr::BaseWorld* world = game ? game->GetGameWorld() : nullptr;
    return world ? world : qlr::BaseWorld::Current();
}

} // namespace

ProjectileCaster::ProjectileCaster(const qlr::Class* cls, const qlr::EntitySource* source) : CPart(cls, source)
{
    InitParentFromSource(source);
    SetOwner(this);
    m_emitPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
}

ProjectileCaster::~ProjectileCaster() = default;

void ProjectileCaster::InitParentFromSource(const qlr::EntitySource* source)
{
    CPart::InitParentFromSource(source);
    if (!source)
        return;
    const int component = source->GetIntDef(qlr::CStr("component"), 0);
    if (component != -1 && component != 0)
        InitFromComponent(component);
    m_offset = source->GetVectorDef(qlr::CStr("offset"), qlr::Vector3(0.0f, 0.0f, 0.0f));
    m_range = source->GetFloatDef(qlr::CStr("range"), 0.0f);
    m_repeat = source->GetFloatDef(qlr::CStr("repeat"), 0.0f);
    SetPerishFromSource(source);
    const int projectile = source->GetIntDef(qlr::CStr("projectile"), 0);
    if (projectile != 0)
        m_projectile = ProjectileRowOf(projectile);
    if (m_repeat == 0.0f && m_projectile && Streams())
        qlr::LogSeamF(3, "!!! ProjectileCaster \"%s\" does not have \"repeat\" value set, while streaming projectile used.",
                      GetName() ? GetName() : "");
    SetUpPhysicsFromSource(source);
}

bool ProjectileCaster::Streams() const
{
    return m_projectile && m_projectile->TypeRef && m_projectile->TypeRef->IsStream;
}

Projectile* ProjectileCaster::GetStream() const
{
    return dynamic_cast<Projectile*>(m_stream.Get());
}

LaunchRecord ProjectileCaster::ShotOf(const qlr::Vector3& origin, const qlr::Vector3& end, const qlr::Vector3& axis)
{
    LaunchRecord shot;
    shot.Origin = origin;
    shot.EndPoint = end;
    shot.Direction = axis;
    shot.Extra = qlr::Vector3(0.0f, 0.0f, 0.0f);
    shot.DamageValue = 1.0f;
    return shot;
}

// ---------------------------------------------------------------------------
// Emission

void ProjectileCaster::Emit()
{
    static ScriptEvent onProjectileEmit("OnProjectileEmit");
    CurrentWorldScope scope(EmissionWorld());
    if (!m_projectile)
        return;
    const float length = m_range != 0.0f ? m_range : 1.0f;
    const qlr::Vector3 axis = IGetMatrix().m[0];
    const qlr::Vector3 origin = IsZeroVector(m_emitPoint) ? CoordToParent(m_offset) : m_emitPoint;
    const LaunchRecord shot = ShotOf(origin, origin + axis * length, axis);
    Projectile* projectile = GetStream();
    if (!projectile)
        projectile = Projectile::SpawnProjectile(nullptr, nullptr, nullptr, m_projectile->ID, shot);
    const int type = m_projectile->TypeRef ? m_projectile->TypeRef->ID : -1;
    if (projectile && (type == TRACER_TYPE || type == LASER_TYPE || type == BEAM_TYPE)) {
        m_stream = qlr::EntityRef(projectile);
        projectile->AddShot(shot);
    }
    onProjectileEmit.Raise(this);
}

void ProjectileCaster::FireOnce()
{
    GameSession* game = GetGame();
    qlr::CallQueue* queue = game ? game->GetDeferredCalls() : nullptr;
    if (!queue) {
        Emit();
        return;
    }
    queue->AddCall(new CasterEmitCall(this), static_cast<GameEntity*>(this), false);
}

void ProjectileCaster::EmitOnceAt(const qlr::Vector3& point)
{
    m_emitPoint = point;
    FireOnce();
}

// ---------------------------------------------------------------------------
// Start and stop

void ProjectileCaster::Start()
{
    if (!m_projectile) {
        qlr::LogSeamF(3, "!!! Calls ProjectileCaster::Start() \"%s\" with no Projectile Template.",
                      GetName() ? GetName() : "");
        return;
    }
    if (Streams()) {
        if (!IsDeactivated()) {
            SetEventMask(qlr::EV_FRAME);
            SetFlags(qlr::TFL_ACTIVE);
        }
        m_started = true;
        return;
    }
    if (!IsDeactivated())
        FireOnce();
}

void ProjectileCaster::Stop()
{
    if (Projectile* stream = GetStream()) {
        stream->Stop();
        stream->Delete();
    }
    ClearEventMask(qlr::EV_FRAME);
    ClearFlags(qlr::TFL_ACTIVE);
    m_stream = qlr::EntityRef();
    m_progress = 0.0f;
    m_started = false;
}

void ProjectileCaster::Activate()
{
    CPart::Activate();
    if (m_started)
        Start();
}

void ProjectileCaster::Deactivate()
{
    if (m_started) {
        Stop();
        m_started = true;
    }
    CPart::Deactivate();
}

// ---------------------------------------------------------------------------
// The frame

void ProjectileCaster::EOnFrame(qlr::Entity*, int)
{
    static ScriptEvent onContact("OnContact");
    const qlr::BaseWorld* world = GetWorld();
    const float slice = world ? static_cast<float>(world->GetTimeSlice()) : 0.0f;
    const bool streams = Streams();
    const float next = m_progress + slice * m_repeat;
    m_progress = next < 1.0f ? next : 1.0f;
    if (!GetStream() && streams)
        m_progress = 1.0f;
    if (m_progress >= 1.0f) {
        const qlr::Vector3 axis = IGetMatrix().m[0];
        const qlr::Vector3 origin = CoordToParent(m_offset);
        Projectile* stream = GetStream();
        if (stream && streams)
            stream->AddShot(ShotOf(origin, origin + axis * m_range, axis));
        else
            Emit();
        m_progress -= 1.0f;
    }
    if (Projectile* stream = GetStream(); stream && streams)
        stream->AdvanceStream(this, slice);
    if (m_flags & EPART_CONTACTPENDING) {
        m_flags &= ~EPART_CONTACTPENDING;
        onContact.Raise(this);
    }
}

// ---------------------------------------------------------------------------
// The save record

void ProjectileCaster::Serialize(qlr::SerializeOutputAdapter& out)
{
    CPart::Serialize(out);
    out.WriteBool(m_started);
    out.WriteFloat(m_range);
    out.WriteFloat(m_progress);
    out.WriteFloat(m_repeat);
    out.WriteVector3(m_offset);
    out.WriteVector3(m_emitPoint);
    out.WriteUInt32(static_cast<std::uint32_t>(m_projectile ? m_projectile->ID : -1));
}

bool ProjectileCaster::ReadPartTail(qlr::SerializeInputAdapter& in)
{
    const int start = CasterStreamOffset(in);
    auto saved = std::make_unique<Saved>();
    saved->started = in.ReadBool();
    saved->range = in.ReadFloat();
    saved->progress = in.ReadFloat();
    saved->repeat = in.ReadFloat();
    in.ReadVector3(saved->offset);
    in.ReadVector3(saved->emitPoint);
    saved->projectile = static_cast<int>(in.ReadUInt32());
    const bool finite = std::isfinite(saved->range) && std::isfinite(saved->progress) &&
                        std::isfinite(saved->repeat) && IsFinite(saved->offset) && IsFinite(saved->emitPoint);
    if (in.HasReadError() || !finite) {
        in.SetReadError();
        qlr::LogSeamF(3, "!!! ProjectileCaster record of %s at offset %d cannot be read; the caster keeps its state",
                      GetSourceName().cstr() ? GetSourceName().cstr() : "", start);
        return false;
    }
    m_saved = std::move(saved);
    return true;
}

void ProjectileCaster::TakePartTail()
{
    if (!m_saved)
        return;
    const std::unique_ptr<Saved> saved = std::move(m_saved);
    m_started = saved->started;
    m_range = saved->range;
    m_progress = saved->progress;
    m_repeat = saved->repeat;
    m_offset = saved->offset;
    m_emitPoint = saved->emitPoint;
    m_projectile = saved->projectile == -1 ? nullptr : ProjectileRowOf(saved->projectile);
    if (m_started)
        Start();
}

} // namespace game
