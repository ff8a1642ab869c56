#include "ZeveDed/Entities/Records/NavalBasic.h"

#include <cmath>

#include "ZeveDed/Core/ValueChecks.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Records/NavalRecordHost.h"
#include "ZeveDed/Entities/Records/NavalRecordServices.h"
#include "ZeveDed/Entities/Records/PathFollowerMaker.h"
#include "ZeveDed/Entities/Records/StrategyMapObject.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"

namespace game {

namespace {

float NavalWrapDegrees(float degrees)
{
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f)
        wrapped += 360.0f;
    // -0.0001 wraps to 360 - 0.0001, which a float may round to 360.
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

// The largest route or path a block may hold: more points than this say
// the count is not what was written.
constexpr std::uint32_t MaxNavalPoints = 1u << 16;

} // namespace

NavalBasic::NavalBasic(int kind, int item) : VehicleBasic(kind, item)
{
    m_flags = NavalStart;
}

NavalBasic::~NavalBasic()
{
    // A search still running would hold its request slot for good.
    CancelPathSearch();
}

void NavalBasic::SetMapObject(StrategyMapObject* object)
{
    HoldMapObject(object);
}

StrategyMapObject* NavalBasic::EnsureMapObject()
{
    if (!GetMapObject())
        if (NavalRecordServices* services = NavalRecordServices::Get())
            services->CreateMapObject(*this, GetMapObjectType(), GetTelemetryIcon());
    return GetMapObject();
}

PathFollower* NavalBasic::EnsurePathFollower()
{
    if (!m_follower)
        if (PathFollowerMaker* maker = PathFollowerMaker::Get())
            m_follower = maker->Make(*this);
    return m_follower.get();
}

NavalRecordHost* NavalBasic::GetHost() const
{
    return dynamic_cast<NavalRecordHost*>(m_entity);
}

void NavalBasic::SetMapHeading(float degrees)
{
    m_mapHeading = std::isfinite(degrees) ? NavalWrapDegrees(degrees) : 0.0f;
}

void NavalBasic::StoreSail()
{
    if (NavalRecordHost* host = GetHost())
        host->GetSailAngles(m_sailA, m_sailB);
}

void NavalBasic::Process()
{
    VehicleBasic::Process();
    FollowRoute();
}

void NavalBasic::UpdateShown(bool force)
{
    InteractiveSession* session = InteractiveSession::Get();
    const UnitOwner* owner = GetPlayer();
    const bool atIsland = session && GetIsland() >= 0 && session->GetCurrentIslandNumber() == GetIsland();
    const bool local = owner && owner->IsLocalOwner();
    const bool show = IsActive() && (atIsland || local || (owner && !local && IsEnemyNear()));
    if ((m_shown == ShownOn) == show && !force)
        return;
    show ? ShowEntity() : HideEntity();
}

void NavalBasic::ShowEntity()
{
    m_shown = ShownOn;
    if (!IsCarrier() || !m_entity)
        return;
    m_entity->Activate();
    m_entity->EnablePhysics(true);
    m_entity->SetEventMask(ShownEventMask);
    m_entity->SetFlags(ShownEntityFlags);
    m_entity->EnableAI();
}

void NavalBasic::HideEntity()
{
    m_shown = ShownOff;
    if (!m_entity)
        return;
    m_entity->EnablePhysics(false);
    m_entity->ClearEventMask(ShownEventMask);
    m_entity->ClearFlags(ShownEntityFlags);
    m_entity->Deactivate();
    m_entity->DisableAI();
    m_entity->SetAttackable(false);
}

void NavalBasic::WriteMapObject(qlr::SerializeOutputAdapter& out) const
{
    if (StrategyMapObject* object = const_cast<NavalBasic*>(this)->EnsureMapObject())
        object->Write(out);
}

bool NavalBasic::ReadMapObject(qlr::SerializeInputAdapter& in)
{
    StrategyMapObject* object = EnsureMapObject();
    return object && object->Read(in);
}

void NavalBasic::WriteBlock(qlr::SerializeOutputAdapter& out) const
{
    out.WriteBool(m_keepHidden);
    out.WriteBool(m_dockingPrompted);
    out.WriteFloat(m_sailA);
    out.WriteFloat(m_sailB);
    out.WriteUInt32(std::uint32_t(GetIsland()));
    out.WriteUInt8(std::uint8_t(m_shown));
    out.WriteUInt8(std::uint8_t(m_pathState));
    out.WriteFloat(m_bestDistance);
    out.WriteFloat(m_mapHeading);
    out.WriteUInt32(std::uint32_t(m_route.size()));
    for (const RouteEntry& entry : m_route) {
        out.WriteUInt8(std::uint8_t(entry.kind));
        out.WriteVector3(entry.position);
    }
    out.WriteUInt32(std::uint32_t(m_path.size()));
    for (const qlr::Vector3& point : m_path)
        out.WriteVector3(point);
    VehicleBasic::WriteBlock(out);
    out.WriteBool(m_follower != nullptr);
    if (m_follower)
        m_follower->Write(out);
}

bool NavalBasic::ReadBlock(qlr::SerializeInputAdapter& in, OwnerLookup owners, void* context)
{
    DeletePathLine();
    const bool keepHidden = in.ReadBool();
    const bool dockingPrompted = in.ReadBool();
    const float sailA = in.ReadFloat();
    const float sailB = in.ReadFloat();
    const std::int32_t island = std::int32_t(in.ReadUInt32());
    const std::uint8_t shown = in.ReadUInt8();
    const std::uint8_t pathState = in.ReadUInt8();
    const float best = in.ReadFloat();
    const float heading = in.ReadFloat();
    bool sound = !in.HasReadError();
    std::vector<RouteEntry> route;
    const std::uint32_t routeCount = in.ReadUInt32();
    sound = sound && routeCount <= MaxNavalPoints;
    for (std::uint32_t i = 0; sound && i < routeCount && !in.HasReadError(); ++i) {
        RouteEntry entry;
        entry.kind = in.ReadUInt8();
        in.ReadVector3(entry.position);
        sound = entry.kind <= 4 && IsFinite(entry.position);
        route.push_back(entry);
    }
    std::vector<qlr::Vector3> path;
    const std::uint32_t pathCount = sound ? in.ReadUInt32() : 0;
    sound = sound && pathCount <= MaxNavalPoints;
    for (std::uint32_t i = 0; sound && i < pathCount && !in.HasReadError(); ++i) {
        qlr::Vector3 point;
        in.ReadVector3(point);
        sound = IsFinite(point);
        path.push_back(point);
    }
    sound = sound && !in.HasReadError() && std::isfinite(sailA) && std::isfinite(sailB) && std::isfinite(best) &&
            std::isfinite(heading) && shown <= ShownOff && pathState <= PathStraight;
    if (!sound) {
        LogRefusedBlock(in.HasReadError() ? "the naval block ends early" : "a naval value is not a number or out of range");
        return false;
    }
    if (!VehicleBasic::ReadBlock(in, owners, context))
        return false;
    const bool hasFollower = in.ReadBool();
    if (in.HasReadError()) {
        LogRefusedBlock("the naval block ends early");
        return false;
    }
    m_keepHidden = keepHidden;
    m_dockingPrompted = dockingPrompted;
    m_sailA = sailA;
    m_sailB = sailB;
    SetIsland(island);
    m_shown = shown;
    m_pathState = pathState;
    m_bestDistance = best;
    m_mapHeading = NavalWrapDegrees(heading);
    m_route = std::move(route);
    m_path = std::move(path);
    if (!hasFollower) {
        m_follower.reset();
        return true;
    }
    PathFollower* follower = EnsurePathFollower();
    if (!follower || !follower->Read(in)) {
        LogRefusedBlock("the path follower's block is refused");
        return false;
    }
    return true;
}

} // namespace game
