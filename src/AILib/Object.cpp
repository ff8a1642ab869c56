#include "AILib/Object.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "AILib/AIBehaviorFace.h"
#include "AILib/AICollisionMonitorFace.h"
#include "AILib/AIEntityFace.h"
#include "AILib/AIEventListener.h"
#include "AILib/AIHandlerFace.h"
#include "AILib/AIManager.h"
#include "AILib/AIPathfinderFace.h"
#include "AILib/AIPositionProvider.h"
#include "AILib/AIScriptSetUp.h"
#include "AILib/AISensorTableFace.h"
#include "AILib/AIStanceFace.h"
#include "AILib/AIWeapon.h"
#include "AILib/ObstacleShape.h"
#include "AILib/Pathfinding/GameRandom.h"
#include "AILib/UnitAI/AimTarget.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MotionOutput.h"
#include "core/qlr_serialize.h"
#include "world/qlr_baseworld.h"

namespace {

std::uint32_t DrawObjectSerial()
{
    static std::atomic<std::uint32_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

qlr::ScriptModule* ManagerModule()
{
    // The manager's module, else the AI module itself (a manager made
    // before the scripts were set up has none).
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    qlr::ScriptModule* module = manager ? manager->GetScriptModule() : nullptr;
    return module ? module : tideai::GetAIScriptModule();
}

ThreatMapSet* ThreatMapsOf(std::uint32_t side)
{
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    return manager && side != 0 ? manager->GetThreatMap(side) : nullptr;
}

bool IsZero(const qlr::Vector3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

} // namespace

Object::Object(const qlr::Vector3& extent) : m_serial(DrawObjectSerial()), m_extent(extent)
{
    Reset();
}

Object::Object()
    : AIScriptInstance(ManagerModule(), "Object"), m_serial(DrawObjectSerial()), m_extent(0.0f, 0.0f, 0.0f)
{
    Reset();
}

Object::Object(int type, tideai::AIEntityFace* entity)
    : AIScriptInstance(ManagerModule(), "Object"), m_serial(DrawObjectSerial()), m_extent(0.0f, 0.0f, 0.0f)
{
    Reset();
    Attach(type, entity);
    if (entity)
        RefreshSnapshot();
}

Object::~Object()
{
    // The path-finding worker lets go of what it holds of the object before
    // the object and its shapes go.
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    if (tideai::AIPathfinderFace* pathfinder = manager ? manager->GetPathfinder() : nullptr)
        pathfinder->ForgetObject(this);
    DropObstacles();
    // What a detach did not take: channels and stances are the object's.
    for (auto& [kind, channel] : m_channels)
        delete channel;
    for (auto& [key, stance] : m_stances)
        delete stance;
    if (m_collision)
        SetCollisionRecord(nullptr);
}

void Object::ReleaseReference()
{
    unsigned count = m_references.load(std::memory_order_relaxed);
    while (count > 0 && !m_references.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel))
        ;
    if (count == 1)
        delete this;
}

int Object::AddRef()
{
    return static_cast<int>(m_references.fetch_add(1, std::memory_order_relaxed) + 1);
}

int Object::Release()
{
    unsigned count = m_references.load(std::memory_order_relaxed);
    while (count > 0 && !m_references.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel))
        ;
    return static_cast<int>(count > 0 ? count - 1 : 0);
}

void Object::Reset()
{
    m_type = 0;
    m_factor = 1.0f;
    m_flags = kResetFlags;
    m_preciseArrival = false;
    for (auto& [key, stance] : m_stances)
        delete stance;
    m_stances.clear();
    m_currentStance = nullptr;
    m_pendingStance = 0;
    m_behavior = nullptr;
    for (auto& [kind, channel] : m_channels)
        delete channel;
    m_channels.clear();
    m_handler = nullptr;
    m_player = nullptr;
    m_sideId = 0;
    m_fightGroup = nullptr;
    m_visibility = 0.0f;
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    m_profile = manager ? manager->GetDefaultNavigationInfo() : nullptr;
    m_randomValue = 0.0f;
    if (m_collision)
        SetCollisionRecord(nullptr);
    m_avoidance.Release();
    DropObstacles();
    m_currentMode = 0;
    m_ignoreMask = 0;
    m_moves.clear();
    m_indexedPosition = qlr::Vector3(0.0f, 0.0f, 0.0f);
    m_pauseEnd = -1.0f;
    m_entity = nullptr;
    m_provider = nullptr;
    m_transform.SetIdentity();
    m_stampTime = -1.0f;
    m_stampRadius = 0.0f;
    m_stampPosition = qlr::Vector3(0.0f, 0.0f, 0.0f);
}

void Object::Attach(int type, tideai::AIEntityFace* entity)
{
    m_type = type;
    m_entity = entity;
    if (!entity)
        return;
    if (qlr::Instance* instance = entity->GetScriptObject())
        m_entityInstance = instance;
    RefreshSnapshot();
    GetPositionLocked(m_indexedPosition);
    m_targeting.Attach(this);
    if (tideai::AIManager* manager = tideai::AIManager::GetInstance())
        manager->AddObject(this);
}

Object::DataRecord* Object::GetDataRecord(int kind)
{
    const auto it = m_records.find(kind);
    return it == m_records.end() ? nullptr : &it->second;
}

void Object::ReportDamage(Object* attacker, float damage, double time, AIEventListener& listener)
{
    if (!attacker)
        return;
    listener.NotifyHit(this, attacker, damage);
    RecordAttacker(attacker, time, listener);
}

void Object::RecordAttacker(Object* attacker, double time, AIEventListener& listener)
{
    if (!attacker || attacker == this || m_targeting.RefreshAttacker(attacker, static_cast<float>(time)))
        return;
    // Held while the listener runs: a listener that lets the object go
    // does not take it from under this call.
    const ObjectRef self(this);
    if (m_targeting.GetAttackers().empty())
        listener.NotifyUnderAttack(this, attacker);
    m_targeting.AppendAttacker(attacker, static_cast<float>(time));
    listener.NotifyAttacked(this, attacker);
}

bool Object::AddFoe(Object* enemy, AIEventListener& listener)
{
    if (!enemy || enemy == this || m_targeting.IsKnownEnemy(enemy))
        return false;
    const ObjectRef self(this);
    if (m_targeting.GetEnemies().empty())
        listener.NotifyFirstEnemy(this, enemy);
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    m_targeting.AppendEnemy(enemy, manager ? manager->GetWorldTime() : 0.0f);
    listener.NotifyEnemySpotted(this, enemy);
    return true;
}

void Object::RemoveFoe(const Object* enemy)
{
    m_targeting.ForgetEnemy(enemy);
}

void Object::Detach()
{
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    tideai::AIPathfinderFace* pathfinder = manager ? manager->GetPathfinder() : nullptr;
    const auto current = m_obstacles.find(m_currentMode);
    if (pathfinder && current != m_obstacles.end())
        for (ObstacleEntry& entry : current->second)
            if (entry.kind == kDynamicObstacleKind) {
                pathfinder->RemoveObstacle(entry.shape);
                entry.withWorker = false;
            }
    if (m_stampTime >= 0.0f) {
        if (ThreatMapSet* maps = ThreatMapsOf(m_sideId))
            maps->StampUnit(*this, m_stampPosition, m_stampRadius, m_targeting.GetFirepower(), false);
        m_stampTime = -1.0f;
    }
    m_entity = nullptr;
    m_entityInstance = nullptr;
    for (auto& [kind, channel] : m_channels)
        delete channel;
    m_channels.clear();
    if (m_sensors)
        m_sensors->Clear();
    for (auto& [key, stance] : m_stances)
        delete stance;
    m_stances.clear();
    m_currentStance = nullptr;
    SetCollisionRecord(nullptr);
    m_avoidance.Release();
    m_targeting.Clear();
    m_targeting.SetHealth(0.0f);
    SetBehavior(nullptr);
    m_handler = nullptr;
}

void Object::GetPositionLocked(qlr::Vector3& out) const
{
    m_lock.Lock();
    out = m_position;
    m_lock.Unlock();
}

void Object::StorePosition(const qlr::Vector3& position)
{
    if (position.x != m_position.x || position.y != m_position.y || position.z != m_position.z) {
        m_position = position;
        m_positionVersion.fetch_add(1, std::memory_order_relaxed);
    }
}

void Object::SetPositionLocked(const qlr::Vector3& position)
{
    m_lock.Lock();
    StorePosition(position);
    m_lock.Unlock();
}

void Object::TransformLocked(qlr::Matrix33& axes, qlr::Vector3& position) const
{
    m_lock.Lock();
    axes = m_axes;
    position = m_position;
    m_lock.Unlock();
}

void Object::SetTransformLocked(const qlr::Matrix33& axes, const qlr::Vector3& position)
{
    m_lock.Lock();
    m_axes = axes;
    StorePosition(position);
    m_lock.Unlock();
}

void Object::GetDirectionLocked(qlr::Vector3& out) const
{
    m_lock.Lock();
    out = m_axes[0];
    m_lock.Unlock();
}

void Object::GetSteeringOrigin(qlr::Vector3& out) const
{
    m_lock.Lock();
    out = m_steeringOrigin;
    m_lock.Unlock();
}

void Object::SetSteeringOriginLocked(const qlr::Vector3& origin)
{
    m_lock.Lock();
    m_steeringOrigin = origin;
    m_lock.Unlock();
}

float Object::GetTimeSlice() const
{
    return m_world ? static_cast<float>(m_world->GetTimeSlice()) : 0.0f;
}

qlr::AAB Object::GetBoxLocked() const
{
    qlr::Vector3 position;
    GetPositionLocked(position);
    return qlr::AAB(position - m_extent, position + m_extent);
}

void Object::ResetFiledPoint()
{
    GetPositionLocked(m_filedPoint);
}

bool Object::HasMovedFromFiledPoint() const
{
    qlr::Vector3 position;
    GetPositionLocked(position);
    const qlr::Vector3 d = position - m_filedPoint;
    return d.x * d.x + d.y * d.y + d.z * d.z > kRefileDistance * kRefileDistance;
}

bool Object::TraceSegment(const qlr::Vector3&, const qlr::Vector3&, SegmentHit&) const
{
    return false;
}

void Object::RefreshSnapshot()
{
    if (!m_entity)
        return;
    m_lock.Lock();
    m_entity->GetMatrix(m_transform);
    m_axes = m_transform.GetMatrix33();
    if (m_provider) {
        StorePosition(m_provider->GetPosition());
        m_thirdPoint = m_provider->GetThirdPoint();
        m_navPoint = m_provider->GetNavigationPoint();
    } else {
        StorePosition(m_transform[3]);
        m_thirdPoint = m_transform[3];
        m_navPoint = m_transform[3];
    }
    m_hasPhysics = m_entity->GetPhysicsVelocity(m_physicsVelocity);
    m_signal = m_entity->GetSignalStrength();
    m_lock.Unlock();
}

MotionOutput* Object::GetMotionOutput() const
{
    const ControlChannel* channel = GetChannel(kMotionChannel);
    return channel ? dynamic_cast<MotionOutput*>(channel->GetOutput()) : nullptr;
}

void Object::GetVelocityLocked(qlr::Vector3& out) const
{
    const MotionOutput* motion = GetMotionOutput();
    m_lock.Lock();
    if (m_hasPhysics)
        out = m_physicsVelocity;
    else
        out = motion ? motion->GetState().velocity : qlr::Vector3(0.0f, 0.0f, 0.0f);
    m_lock.Unlock();
}

qlr::Vector3 Object::GetCurrentVelocity() const
{
    qlr::Vector3 velocity;
    GetVelocityLocked(velocity);
    return velocity;
}

void Object::GetNavPoint(qlr::Vector3& out) const
{
    m_lock.Lock();
    out = m_navPoint;
    m_lock.Unlock();
}

void Object::GetTransformLocked(qlr::Matrix43& out) const
{
    m_lock.Lock();
    out = m_transform;
    m_lock.Unlock();
}

void Object::GetRightVectorLocked(qlr::Vector3& out) const
{
    m_lock.Lock();
    out = m_transform[1] * -1.0f;
    m_lock.Unlock();
}

void Object::Update(float worldTime, float timeSlice)
{
    if (m_pauseEnd >= 0.0f && m_pauseEnd <= worldTime)
        m_pauseEnd = -1.0f;
    const bool run = IsActive() && m_pauseEnd < 0.0f;
    for (auto& [kind, channel] : m_channels) {
        if (run)
            channel->Update(*this, timeSlice);
        else
            channel->Idle();
    }
}

float Object::GetThreatRange() const
{
    // The longest reach among the AI's weapons; a unit whose weapons the AI
    // does not see (or whose weapons give no reach) threatens as far as its
    // sensors reach.
    float reach = 0.0f;
    for (int i = 0; i < m_targeting.GetWeaponCount(); ++i)
        if (const AIWeapon* weapon = m_targeting.GetWeapon(i))
            reach = std::max(reach, weapon->GetMaxShootRange());
    if (reach > 0.0f)
        return reach;
    return m_sensors ? m_sensors->GetMaxRange() : 0.0f;
}

void Object::UpdateThreatStamp(float worldTime)
{
    ThreatMapSet* maps = ThreatMapsOf(m_sideId);
    if (!maps || !maps->AcceptsStamp(m_serial))
        return;
    qlr::Vector3 position;
    GetPositionLocked(position);
    if (IsZero(position))
        return;
    const float threat = m_targeting.GetFirepower();
    const float range = GetThreatRange();
    // A unit that threatens nowhere yet (no reach or no firepower: its
    // sensors or weapons are still to come) would stamp nothing; its first
    // stamp waits until it threatens somewhere.
    if (m_stampTime < 0.0f && !(range > 0.0f && threat > 0.0f))
        return;
    if (!m_profile || m_profile->movementKind == 0) {
        // A unit that does not move is stamped once.
        if (m_stampTime >= 0.0f)
            return;
        m_stampTime = 1.0f;
        m_stampPosition = position;
        m_stampRadius = range;
        maps->StampUnit(*this, position, range, threat, true);
        return;
    }
    if (m_stampTime >= 0.0f) {
        const float dx = position.x - m_stampPosition.x;
        const float dy = position.y - m_stampPosition.y;
        if (dx * dx + dy * dy <= kRestampDistance * kRestampDistance || worldTime - m_stampTime <= kRestampTime)
            return;
    }
    m_stampTime = worldTime;
    if (!IsZero(m_stampPosition))
        maps->StampUnit(*this, m_stampPosition, m_stampRadius, threat, false);
    m_stampPosition = position;
    maps->StampUnit(*this, position, range, threat, true);
    m_stampRadius = range;
}

void Object::SetPlayer(AIScriptInstance* player)
{
    // A side's AI object made anew keeps the side: the stamp stays where
    // it is.
    const std::uint32_t side = tideai::AIManager::SideOf(player);
    if (side != m_sideId && m_stampTime >= 0.0f) {
        const float threat = m_targeting.GetFirepower();
        if (ThreatMapSet* old = ThreatMapsOf(m_sideId))
            old->StampUnit(*this, m_stampPosition, m_stampRadius, threat, false);
        if (ThreatMapSet* maps = ThreatMapsOf(side))
            maps->StampUnit(*this, m_stampPosition, m_stampRadius, threat, true);
    }
    m_player = player;
    m_sideId = side;
}

ControlChannel* Object::GetChannel(int kind) const
{
    const auto it = m_channels.find(kind);
    return it == m_channels.end() ? nullptr : it->second;
}

bool Object::AddChannel(ControlChannel* channel)
{
    if (!channel || m_channels.count(channel->GetKind()))
        return false;
    m_channels.emplace(channel->GetKind(), channel);
    return true;
}

void Object::SetIdle(bool idle)
{
    SetFlag(kIdle, idle);
}

void Object::SetBehavior(tideai::AIBehaviorFace* behavior)
{
    if (behavior == m_behavior)
        return;
    if (m_behavior)
        m_behavior->OnDisabledForAgent(this);
    m_behavior = behavior;
    if (!behavior)
        return;
    behavior->OnEnabledForAgent(this);
    if (HasFlag(kIdle))
        behavior->OnIdle(this);
}

void Object::AddStance(tideai::AIStanceFace* stance, bool makeCurrent)
{
    if (!stance)
        return;
    tideai::AIStanceFace*& filed = m_stances[stance->GetIdentifier()];
    if (filed && filed != stance) {
        if (m_currentStance == filed)
            m_currentStance = nullptr;
        delete filed;
    }
    filed = stance;
    if (makeCurrent)
        m_currentStance = stance;
}

void Object::SetStance(int key)
{
    const auto it = m_stances.find(key);
    m_currentStance = it == m_stances.end() ? nullptr : it->second;
}

void Object::Pause(float duration)
{
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    m_pauseEnd = (manager ? manager->GetWorldTime() : 0.0f) + duration;
}

void Object::SetRandomValue(float minimum, float maximum)
{
    m_randomValue = maximum > 0.0f ? minimum + RandomFloat(maximum - minimum) : minimum;
}

void Object::IgnoreObstacleCategory(int category)
{
    m_ignoreMask |= 1u << (static_cast<unsigned>(category) & 31u);
}

void Object::AddObstacle(ObstacleShape* shape, int kind, int mode)
{
    if (!shape)
        return;
    shape->SetOwner(this);
    std::vector<ObstacleEntry>& set = m_obstacles[mode];
    set.push_back(ObstacleEntry{kind, shape, false});
    if (mode != m_currentMode)
        return;
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    if (tideai::AIPathfinderFace* pathfinder = manager ? manager->GetPathfinder() : nullptr) {
        pathfinder->AddObstacle(shape);
        set.back().withWorker = true;
    }
}

const std::vector<Object::ObstacleEntry>* Object::GetObstacleSet(int mode) const
{
    const auto found = m_obstacles.find(mode);
    return found == m_obstacles.end() ? nullptr : &found->second;
}

void Object::DropObstacles()
{
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    tideai::AIPathfinderFace* pathfinder = manager ? manager->GetPathfinder() : nullptr;
    for (auto& [mode, set] : m_obstacles)
        for (ObstacleEntry& entry : set) {
            if (entry.withWorker && pathfinder)
                pathfinder->RemoveObstacle(entry.shape);
            delete entry.shape;
        }
    m_obstacles.clear();
}

void Object::DeactivateObstacles()
{
    for (auto& [mode, set] : m_obstacles)
        for (ObstacleEntry& entry : set)
            entry.shape->SetActive(false);
}

void Object::SetCollisionRecord(std::unique_ptr<tideai::CollisionRecord> record)
{
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    tideai::AICollisionMonitorFace* monitor = manager ? manager->GetCollisionMonitor() : nullptr;
    if (m_collision && monitor)
        monitor->RemoveRecord(m_collision.get());
    m_collision = std::move(record);
    if (!m_collision)
        return;
    m_collision->object = this;
    if (monitor)
        monitor->AddRecord(m_collision.get());
}

Object* Object::GetAttackTarget(int& hitZone) const
{
    hitZone = -1;
    const ControlChannel* channel = GetChannel(kAimChannel);
    const AimTarget* aim = channel ? dynamic_cast<const AimTarget*>(channel->GetInput()) : nullptr;
    if (!aim || aim->IsEmpty() || !m_targeting.IsAttacking())
        return nullptr;
    const int mode = aim->GetMode();
    if (mode != AimTarget::kModeObject && mode != AimTarget::kModeHitZone)
        return nullptr;
    Object* target = dynamic_cast<Object*>(aim->GetTargetObject());
    if (!target || !target->IsAlive())
        return nullptr;
    hitZone = mode == AimTarget::kModeHitZone ? aim->GetHitZone() : -1;
    return target;
}

void Object::RefreshTargetMemory()
{
    if (!IsAlive() || !HasFlag(kRefreshTargeting) || !m_sensors)
        return;
    std::vector<Object*> candidates;
    if (m_sensors->Collect(candidates))
        m_targeting.UpdateSightings(candidates);
}

bool Object::ForceHitZone(Object* target, int hitZone, int hitZoneCount)
{
    if (hitZone != AimTarget::kNoHitZone && (hitZone < 0 || hitZone >= hitZoneCount))
        return false;
    ControlChannel* channel = GetChannel(kAimChannel);
    AimTarget* aim = channel ? dynamic_cast<AimTarget*>(channel->GetInput()) : nullptr;
    if (!aim)
        return false;
    aim->SetObjectHitZone(target, hitZone);
    return true;
}

void Object::AddMove(int id)
{
    m_moves.try_emplace(id, false);
}

void Object::MarkMoveReached(int id)
{
    const auto it = id >= 0 ? m_moves.find(id) : m_moves.end();
    if (it != m_moves.end())
        it->second = true;
}

bool Object::IsMoveReached(int id) const
{
    const auto it = id >= 0 ? m_moves.find(id) : m_moves.end();
    return it != m_moves.end() && it->second;
}

void Object::RemoveMove(int id)
{
    m_moves.erase(id);
}

void Object::WriteMove(int id, qlr::SerializeOutputAdapter& out) const
{
    const auto it = m_moves.find(id);
    std::uint8_t flags = 0;
    if (it != m_moves.end())
        flags = static_cast<std::uint8_t>(1u | (it->second ? 2u : 0u));
    out.WriteInt32(id);
    out.WriteInt8(static_cast<signed char>(flags));
}

int Object::ReadMove(qlr::SerializeInputAdapter& in)
{
    const int id = in.ReadInt32();
    const auto flags = static_cast<std::uint8_t>(in.ReadInt8());
    if (!in.HasReadError() && (flags & 1u) != 0)
        m_moves[id] = (flags & 2u) != 0;
    return id;
}

void Object::SetMaxSpeed(float speed)
{
    if (MotionOutput* motion = GetMotionOutput())
        motion->GetState().speedScale = std::max(speed, 1.0f);
}

float Object::GetMaxSpeed() const
{
    const MotionOutput* motion = GetMotionOutput();
    return motion ? motion->GetState().speedScale : 0.0f;
}

void Object::SetTurnRate(float rate)
{
    if (MotionOutput* motion = GetMotionOutput())
        motion->GetState().value0 = rate;
}

float Object::GetTurnRate() const
{
    const MotionOutput* motion = GetMotionOutput();
    return motion ? motion->GetState().value0 : 0.0f;
}

qlr::Vector3 Object::GetPlannedVelocity() const
{
    const MotionOutput* motion = GetMotionOutput();
    return motion ? motion->GetState().velocity : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

qlr::Vector3 Object::GetMotionDirection() const
{
    const MotionOutput* motion = GetMotionOutput();
    return motion ? motion->GetDirection() : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

qlr::Vector3 Object::GetMotionAxis() const
{
    const MotionOutput* motion = GetMotionOutput();
    return motion ? motion->GetAxis() : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

void Object::Write(qlr::SerializeOutputAdapter& out) const
{
    int stance = -1;
    for (const auto& [key, filed] : m_stances)
        if (m_currentStance && filed == m_currentStance)
            stance = key;
    out.WriteUInt32(GetReferences());
    out.WriteReference(kHandlerTag, m_handler ? m_handler->GetSaveKey() : nullptr);
    out.WriteInt32(stance);
    out.WriteString(qlr::CStr(m_behavior ? m_behavior->GetName() : ""));
    for (int bit = 0; bit < 5; ++bit)
        out.WriteBool(((m_flags >> bit) & 1u) != 0);
    out.WriteBool(m_preciseArrival);
    out.WriteFloat(m_pauseEnd);
    out.WriteUInt32(m_ignoreMask);
    // The target is named only when the save holds its record: with an AI
    // manager, one it lists; without one, the writer names only the
    // objects it saves.
    const Object* target = m_targeting.GetTarget();
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    if (target && manager && !manager->IsListed(target))
        target = nullptr;
    m_targeting.Write(out, target);
}

bool Object::Read(qlr::SerializeInputAdapter& in)
{
    const std::uint32_t references = in.ReadUInt32();
    // The handler's own record names this object and gives it back.
    in.ReadReference(kHandlerTag);
    const int stance = in.ReadInt32();
    const char* name = in.ReadString();
    const std::string behaviour = name ? name : "";
    std::uint8_t flags = 0;
    for (int bit = 0; bit < 5; ++bit)
        flags = static_cast<std::uint8_t>(flags | (in.ReadBool() ? 1u << bit : 0u));
    const bool precise = in.ReadBool();
    const float pauseEnd = in.ReadFloat();
    const std::uint32_t mask = in.ReadUInt32();
    if (in.HasReadError() || !std::isfinite(pauseEnd) || !m_targeting.Read(in) ||
        m_targeting.GetSavedTarget() == static_cast<const void*>(this)) {
        m_targeting.ClearSavedTarget();
        in.SetReadError();
        return false;
    }
    m_savedReferences = references;
    m_pendingStance = stance;
    m_flags = flags;
    m_preciseArrival = precise;
    m_pauseEnd = pauseEnd;
    m_ignoreMask = mask;
    m_targeting.Attach(this);
    if (!behaviour.empty())
        SetBehavior(tideai::AIManager::FindBehavior(behaviour.c_str()));
    return true;
}

void Object::AfterLoad()
{
    if (m_pendingStance < 0)
        m_currentStance = nullptr;
    else
        SetStance(m_pendingStance);
    if (const void* saved = m_targeting.GetSavedTarget()) {
        m_targeting.ClearSavedTarget();
        const tideai::AIManager* manager = tideai::AIManager::GetInstance();
        Object* target = manager ? manager->FindListed(saved) : nullptr;
        m_targeting.SetTarget(target != this ? target : nullptr);
    }
}
