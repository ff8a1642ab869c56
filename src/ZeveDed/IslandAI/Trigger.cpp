#include "ZeveDed/IslandAI/Trigger.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

#include "AILib/AIManager.h"
#include "AILib/AIPlanResolver.h"
#include "AILib/Object.h"
#include "AILib/ObjectIndex.h"
#include "AILib/ObjectIndexCell.h"
#include "AILib/QueryVisitor.h"
#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/Buildings/CommandCenter.h"
#include "ZeveDed/Entities/Interactive/AIObjectOf.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/ScriptInstanceArray.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "core/qlr_serialize.h"
#include "core/qlr_logseam.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitysource.h"

namespace game {

namespace {

ScriptEvent g_onEntered("OnEntered");
ScriptEvent g_onLeft("OnLeft");
ScriptEvent g_onFirstEntered("OnFirstEntered");
ScriptEvent g_onLastLeft("OnLastLeft");

// The objects listed in the cells a query reaches, in cell order, copied
// while the index's lock is held.
class ObjectGather : public QueryVisitor {
public:
    explicit ObjectGather(std::vector<ObjectListEntry>& out) : m_out(out) {}
    bool Visit(ObjectIndexCell& cell, const qlr::Vector2&, const qlr::Vector2&) override
    {
        for (const ObjectListEntry& entry : cell.GetObjects())
            m_out.push_back(entry);
        return true;
    }

private:
    std::vector<ObjectListEntry>& m_out;
};

// The scratch lists of the scans, reused by every trigger.
std::vector<ObjectListEntry>& ScratchObjects()
{
    static std::vector<ObjectListEntry> objects;
    return objects;
}

InteractiveEntity* EntityOf(const Object& object)
{
    return dynamic_cast<InteractiveEntity*>(object.GetEntity());
}

// The unit filter: units, command centres (of that class exactly) and
// rockets.
bool AcceptsUnit(InteractiveEntity& entity)
{
    if (dynamic_cast<Unit*>(&entity))
        return true;
    return typeid(entity) == typeid(CommandCenter);
}

UnitOwner* OwnerOf(InteractiveEntity& entity)
{
    const EntityBasic* record = entity.GetOwner();
    return record ? record->GetPlayer() : nullptr;
}

} // namespace

Trigger::Trigger(const qlr::Class* cls, const qlr::EntitySource* source) : WayPointBase(cls, source)
{
    ReadTriggerKeys(source);
}

Trigger::~Trigger()
{
    ForgetEntities();
}

void Trigger::OnDelete()
{
    ForgetEntities();
    EntityTrigger::ResetReferences();
    WayPointBase::OnDelete();
}

void Trigger::InitFromSource(const qlr::EntitySource* source)
{
    WayPointBase::InitFromSource(source);
    ReadTriggerKeys(source);
}

void Trigger::ReadTriggerKeys(const qlr::EntitySource* source)
{
    if (source) {
        m_interior = source->GetIntDef(qlr::CStr("Interior"), 0) != 0;
        ReadAngles(source);
        SetOrigin(ReadCoords(source) + qlr::Vector3(0.0f, 0.0f, GetBaseOffset()));
        Update();
        m_shape = source->GetIntDef(qlr::CStr("Type"), 0) != 0 ? 1 : 0;
        m_sizeA = source->GetFloatDef(qlr::CStr("A"), kDefaultSize);
        m_sizeB = source->GetFloatDef(qlr::CStr("B"), kDefaultSize);
        m_height = source->GetFloatDef(qlr::CStr("Height"), 0.0f);
        m_testFromBase = source->GetIntDef(qlr::CStr("TestFromBase"), 0) != 0;
        m_rotated = source->GetFloatDef(qlr::CStr("angle"), 0.0f) != 0.0f;
        m_filterMask = source->GetIntDef(qlr::CStr("Filter"), kDefaultFilter);
        m_playerFilter = source->GetIntDef(qlr::CStr("PlayerFilter"), 0);
        m_timeResolution = source->GetIntDef(qlr::CStr("TimeResolution"), kDefaultTimeResolution);
        // A size of 0 or less (or none at all) would divide by zero in the
        // ellipse test: the default size stands in.
        for (auto [value, key] : {std::pair<float*, const char*>{&m_sizeA, "A"}, {&m_sizeB, "B"}}) {
            if (!(*value > 0.0f) || !std::isfinite(*value)) {
                qlr::LogSeamF(4, "Trigger '%s': \"%s\" %g is not above 0, %g taken", GetSourceName().cstr(), key,
                          double(*value), double(kDefaultSize));
                *value = kDefaultSize;
            }
        }
        if (m_timeResolution < 0 || m_timeResolution > 3) {
            const int clamped = std::clamp(m_timeResolution, 0, 3);
            qlr::LogSeamF(4, "Trigger '%s': \"TimeResolution\" %d is none of 0 to 3, %d taken",
                      GetSourceName().cstr(), m_timeResolution, clamped);
            m_timeResolution = clamped;
        }
        if (!std::isfinite(m_height))
            m_height = 0.0f;
    }
    SetFlags(kEntityFlag);
    SetEventMask(kEventMask);
}

float Trigger::PeriodOf(int timeResolution)
{
    static constexpr float kPeriods[4] = {10.0f, 200.0f, 500.0f, 1000.0f};
    return kPeriods[std::clamp(timeResolution, 0, 3)];
}

int Trigger::FilterBitOf(int objectType)
{
    switch (objectType) {
    case 4:
        return 0x01;
    case 3:
        return 0x02;
    case 2:
        return 0x04;
    case 5:
        return 0x08;
    case 7:
        return 0x10;
    case 8:
        return 0x20;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Activation and the tick

void Trigger::Activate()
{
    WayPointBase::Activate();
    SetEventMask(kEventMask);
}

void Trigger::Deactivate()
{
    WayPointBase::Deactivate();
    ClearEventMask(kEventMask);
    m_active = false;
}

void Trigger::EOnTick(qlr::Entity*, int)
{
    const qlr::BaseWorld* world = GetWorld();
    if (!world)
        return;
    const float now = float(world->GetTime());
    if (!(PeriodOf(m_timeResolution) <= now - m_lastUpdate))
        return;
    m_lastUpdate = now;
    Update();
}

// ---------------------------------------------------------------------------
// The volume

bool Trigger::Inside(const qlr::Vector3& point)
{
    const qlr::Matrix43& matrix = IGetMatrix();
    const qlr::Vector3& origin = matrix.m[3];
    const float base = origin.z - GetBaseOffset();
    if (m_height > 0.0f && point.z - base > m_height)
        return false;
    if (m_testFromBase && point.z < base)
        return false;
    const float halfA = m_sizeA / 2.0f;
    const float halfB = m_sizeB / 2.0f;
    // The point against the centre, in the trigger's own frame when turned.
    float qx = point.x - origin.x;
    float qy = point.y - origin.y;
    if (m_rotated) {
        const qlr::Vector3 d = point - origin;
        qx = d.x * matrix.m[0].x + d.y * matrix.m[0].y + d.z * matrix.m[0].z;
        qy = d.x * matrix.m[1].x + d.y * matrix.m[1].y + d.z * matrix.m[1].z;
    }
    if (m_shape == 0)
        return std::fabs(qx) <= halfA && std::fabs(qy) <= halfB;
    if (m_sizeA != m_sizeB) {
        const float u = qx / halfA;
        const float v = qy / halfB;
        return u * u + v * v <= 1.0f;
    }
    const float dx = point.x - origin.x;
    const float dy = point.y - origin.y;
    return dx * dx + dy * dy <= halfA * halfA;
}

bool Trigger::PassesPlayerFilter(InteractiveEntity& entity) const
{
    if (m_playerFilter == 0 || m_playerFilter < -2)
        return true;
    UnitOwner* owner = OwnerOf(entity);
    if (m_playerFilter > 0)
        return owner && owner->GetOwnerId() == unsigned(m_playerFilter);
    UnitOwner* islandOwner = nullptr;
    InteractiveSession* session = InteractiveSession::Get();
    if (!session || !session->GetCurrentIslandOwner(islandOwner))
        islandOwner = nullptr;
    const bool same = owner == islandOwner;
    return m_playerFilter == -1 ? same : !same;
}

// ---------------------------------------------------------------------------
// The inside set

Trigger::InsideList::iterator Trigger::Find(InsideList& list, std::uint32_t serial)
{
    auto it = std::lower_bound(list.begin(), list.end(), serial,
                               [](const InsideEntry& e, std::uint32_t s) { return e.serial < s; });
    return it != list.end() && it->serial == serial ? it : list.end();
}

void Trigger::Insert(Object* object, InteractiveEntity* entity)
{
    const std::uint32_t serial = object->GetSerial();
    auto it = std::lower_bound(m_inside.begin(), m_inside.end(), serial,
                               [](const InsideEntry& e, std::uint32_t s) { return e.serial < s; });
    if (it != m_inside.end() && it->serial == serial)
        return;
    InsideEntry entry;
    entry.serial = serial;
    entry.object = object;
    entry.entity = std::make_unique<TrackingRef<InteractiveEntity>>();
    entry.entity->Set(entity);
    m_inside.insert(it, std::move(entry));
}

Object* Trigger::LiveObject(const InsideEntry& entry)
{
    if (!entry.object || !entry.entity || !entry.entity->Get())
        return nullptr;
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    if (!manager || !manager->IsListed(entry.object) || entry.object->GetSerial() != entry.serial)
        return nullptr;
    return entry.object;
}

std::vector<InteractiveEntity*> Trigger::GetEntitiesInside() const
{
    std::vector<InteractiveEntity*> out;
    for (const InsideEntry& entry : m_inside)
        if (InteractiveEntity* entity = entry.entity ? entry.entity->Get() : nullptr)
            out.push_back(entity);
    return out;
}

void Trigger::GetUnitsInside(qlr::IVariable** args, qlr::Variable* result)
{
    std::vector<qlr::Instance*> entities;
    for (InteractiveEntity* entity : GetEntitiesInside())
        if (std::find(entities.begin(), entities.end(), entity) == entities.end())
            entities.push_back(entity);
    ScriptInstanceArray::Answer(args, result, entities);
}

// ---------------------------------------------------------------------------
// The tactic and the leave notifications

void Trigger::SetParentTactic(TriggerTactic* tactic)
{
    if (TriggerTactic* old = m_parentTactic.Get())
        qlr::LogSeamF(4, "Trigger's '%s' parent '%s' already set, now trying to set '%s'", GetSourceName().cstr(),
                  old->GetTacticName() ? old->GetTacticName() : "",
                  tactic && tactic->GetTacticName() ? tactic->GetTacticName() : "");
    m_parentTactic.Set(tactic);
}

void Trigger::NotifyLeft(InteractiveEntity* entity)
{
    InteractiveSession* session = InteractiveSession::Get();
    if (!(session && session->IsWorldTearingDown()))
        g_onLeft.Raise(this, static_cast<qlr::Instance*>(entity));
    if (TriggerTactic* tactic = m_parentTactic.Get())
        tactic->OnChildTriggerLeft(this, entity);
    entity->RemoveTrigger(this);
}

void Trigger::RemoveObject(InteractiveEntity* entity)
{
    if (!entity)
        return;
    const Object* object = AIObjectOf(entity);
    std::erase_if(m_inside, [&](const InsideEntry& e) {
        return (object && e.serial == object->GetSerial()) || (e.entity && e.entity->Get() == entity);
    });
    NotifyLeft(entity);
}

void Trigger::ForgetEntities()
{
    for (InsideEntry& entry : m_inside)
        if (InteractiveEntity* entity = entry.entity ? entry.entity->Get() : nullptr)
            entity->RemoveTrigger(this);
    m_inside.clear();
}

// ---------------------------------------------------------------------------
// The scan

void Trigger::Update()
{
    if (!m_active)
        return;
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    ObjectIndex* index = manager ? manager->GetObjectIndex() : nullptr;
    if (!index)
        return;
    const bool wasOccupied = !m_inside.empty();
    InsideList previous = std::move(m_inside);
    m_inside.clear();

    // The cells under the trigger's box, asked again each scan: the index
    // is the AI manager's, which may be built anew.
    const qlr::Vector3& centre = GetOrigin();
    const float r = std::max(m_sizeA / 2.0f, m_sizeB / 2.0f);
    std::vector<ObjectListEntry> objects;
    std::swap(objects, ScratchObjects());
    objects.clear();
    {
        ObjectGather gather(objects);
        index->Query(qlr::AAB(centre - qlr::Vector3(r, r, r), centre + qlr::Vector3(r, r, r)), &gather);
    }
    for (const ObjectListEntry& listed : objects) {
        // Each object is checked against the manager's lists before it is
        // read: a script event of an earlier object may have ended it.
        Object* object = listed.object;
        if (!object || !manager->IsListed(object) || object->GetSerial() != listed.serial)
            continue;
        if (!object->IsAlive()) {
            // Dead inside: it neither stays nor leaves.
            auto it = Find(previous, listed.serial);
            if (it != previous.end())
                previous.erase(it);
            continue;
        }
        if (!(FilterBitOf(object->GetType()) & m_filterMask))
            continue;
        InteractiveEntity* entity = EntityOf(*object);
        if (!entity || !PassesPlayerFilter(*entity))
            continue;
        qlr::Vector3 at;
        object->GetPositionLocked(at);
        if (!Inside(at) || !AcceptsUnit(*entity))
            continue;
        if (Find(m_inside, listed.serial) != m_inside.end())
            continue;
        auto stayed = Find(previous, listed.serial);
        if (stayed != previous.end()) {
            previous.erase(stayed);
            Insert(object, entity);
            continue;
        }
        Insert(object, entity);
        TrackingRef<InteractiveEntity> kept;
        kept.Set(entity);
        g_onEntered.Raise(this, static_cast<qlr::Instance*>(entity));
        if (TriggerTactic* tactic = m_parentTactic.Get(); tactic && kept.Get())
            tactic->OnChildTriggerEntered(this, entity);
        if (InteractiveEntity* still = kept.Get())
            still->AddTrigger(this);
    }
    objects.clear();
    std::swap(objects, ScratchObjects());

    for (InsideEntry& left : previous) {
        InteractiveEntity* entity = left.entity ? left.entity->Get() : nullptr;
        // Objects that died since the last scan leave silently; so do those
        // whose entity went.
        const Object* object = LiveObject(left);
        if (!object || !entity)
            continue;
        if (!object->IsAlive()) {
            entity->RemoveTrigger(this);
            continue;
        }
        NotifyLeft(entity);
    }
    if (!wasOccupied && !m_inside.empty())
        g_onFirstEntered.Raise(this);
    else if (wasOccupied && m_inside.empty())
        g_onLastLeft.Raise(this);
}

// ---------------------------------------------------------------------------
// The save record

void Trigger::Serialize(qlr::SerializeOutputAdapter& out)
{
    out.WriteFloat(m_sizeA);
    out.WriteFloat(m_sizeB);
    out.WriteFloat(m_height);
    out.WriteUInt32(std::uint32_t(m_shape));
    out.WriteBool(m_active);
    out.WriteBool(m_rotated);
    out.WriteBool(m_testFromBase);
    out.WriteBool(m_interior);
    out.WriteInt32(m_filterMask);
    out.WriteInt32(m_playerFilter);
    std::vector<const Object*> live;
    for (const InsideEntry& entry : m_inside)
        if (const Object* object = LiveObject(entry))
            live.push_back(object);
    out.WriteUInt32(std::uint32_t(live.size()));
    for (const Object* object : live)
        out.WriteReference(tideai::AIManager::kObjectTag, object);
    WayPointBase::Serialize(out);
}

void Trigger::Serialize(qlr::SerializeInputAdapter& in)
{
    const float sizeA = in.ReadFloat();
    const float sizeB = in.ReadFloat();
    const float height = in.ReadFloat();
    const std::uint32_t shape = in.ReadUInt32();
    const bool active = in.ReadBool();
    const bool rotated = in.ReadBool();
    const bool testFromBase = in.ReadBool();
    const bool interior = in.ReadBool();
    const int filterMask = in.ReadInt32();
    const int playerFilter = in.ReadInt32();
    const std::uint32_t count = in.ReadUInt32();
    std::vector<Object*> objects;
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    for (std::uint32_t i = 0; i < count && !in.HasReadError(); ++i) {
        void* reference = in.ReadReference(tideai::AIManager::kObjectTag);
        Object* object = nullptr;
        if (auto* resolver = dynamic_cast<AIPlanResolver*>(&in))
            object = reference ? resolver->ResolveAIObject(reference) : nullptr;
        else if (manager)
            object = manager->FindListed(reference);
        if (object)
            objects.push_back(object);
    }
    if (in.HasReadError()) {
        qlr::LogSeamF(4, "Trigger '%s': the save record is cut short", GetSourceName().cstr());
        return;
    }
    WayPointBase::Serialize(in);
    if (in.HasReadError())
        return;
    // Sizes that the ellipse test cannot take keep the trigger's own.
    if (sizeA > 0.0f && std::isfinite(sizeA))
        m_sizeA = sizeA;
    if (sizeB > 0.0f && std::isfinite(sizeB))
        m_sizeB = sizeB;
    m_height = std::isfinite(height) ? height : 0.0f;
    m_shape = shape != 0 ? 1 : 0;
    m_active = active;
    m_rotated = rotated;
    m_testFromBase = testFromBase;
    m_interior = interior;
    m_filterMask = filterMask;
    m_playerFilter = playerFilter;
    m_lastUpdate = 0.0f;
    ForgetEntities();
    for (Object* object : objects)
        if (InteractiveEntity* entity = EntityOf(*object))
            Insert(object, entity);
    if (InteractiveSession* session = InteractiveSession::Get())
        session->AddAfterLoadEntity(this);
}

void Trigger::AfterLoadLink()
{
    for (InteractiveEntity* entity : GetEntitiesInside())
        entity->AddTrigger(this);
}

} // namespace game
