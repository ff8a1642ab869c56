#include "AILib/TargetingComponent.h"

#include <algorithm>
#include <cmath>

#include "AILib/AIConstantsProvider.h"
#include "AILib/AIEventSink.h"
#include "AILib/AIManager.h"
#include "AILib/AIPositionProvider.h"
#include "AILib/AISensorTableFace.h"
#include "AILib/CombatSolverBase.h"
#include "AILib/LineOfSightTester.h"
#include "AILib/Object.h"
#include "AILib/ObjectHandlerBase.h"
#include "AILib/Player.h"
#include "AILib/RelationTable.h"
#include "AILib/SingleObjectHandler.h"
#include "AILib/TargetSelectorBase.h"
#include "AILib/UnitAI/AimTarget.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "core/qlr_serialize.h"

namespace tideai {

namespace {

// The AI parameters read by the help of friends: the radius within which a
// friend is asked, and the share of the longest sensor range within which
// its target may lie.
constexpr int kFriendRadiusParameter = 1;
constexpr int kFriendTargetRangeParameter = 2;

float Now()
{
    const AIManager* manager = AIManager::GetInstance();
    return manager ? manager->GetWorldTime() : 0.0f;
}

AIEventSink* Sink()
{
    const AIManager* manager = AIManager::GetInstance();
    return manager ? &manager->GetEventSink() : nullptr;
}

float Parameter(int index)
{
    AIConstantsProvider* provider = AIConstantsProvider::Get();
    return provider ? provider->GetFloat(index) : 0.0f;
}

const Player* PlayerOf(const Object* object)
{
    return object ? dynamic_cast<const Player*>(object->GetPlayer()) : nullptr;
}

bool CanSee(Object* observer, Object* target)
{
    AIManager* manager = AIManager::GetInstance();
    return manager && manager->GetRelationTable().CanSee(observer, target, false);
}

qlr::Vector3 PositionOf(const Object* object)
{
    qlr::Vector3 position(0.0f, 0.0f, 0.0f);
    if (object)
        object->GetPositionLocked(position);
    return position;
}

// The owner's combat behaviour as its aim channel holds it; -1 without one.
std::int32_t CombatBehaviourOf(const Object* object)
{
    const ControlChannel* channel = object ? object->GetChannel(Object::kAimChannel) : nullptr;
    const auto* aim = channel ? dynamic_cast<const AimTarget*>(channel->GetInput()) : nullptr;
    return aim ? aim->GetCombatBehaviour() : -1;
}

// The target search's scratch list (main thread only), reused from call to
// call.
std::vector<Object*>& Candidates()
{
    static std::vector<Object*> list;
    return list;
}

} // namespace

TargetingComponent::~TargetingComponent()
{
    m_hitZones.clear();
    SetTargetSelector(nullptr);
}

float TargetingComponent::GetFirepower() const
{
    const AIPositionProvider* provider = m_owner ? m_owner->GetPositionProvider() : nullptr;
    return provider ? provider->GetFirepower() : 0.0f;
}

void TargetingComponent::ApplyDamage(float amount, Object* attacker)
{
    m_health = std::max(m_health - amount, 0.0f);
    if (!attacker)
        return;
    if (AIEventSink* sink = Sink())
        sink->OnDamaged(m_owner, attacker, amount);
    RecordAttacker(attacker, true);
}

int TargetingComponent::FindSighting(const std::vector<Sighting>& list, const Object* object) const
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].object.Get() == object)
            return static_cast<int>(i);
    return -1;
}

bool TargetingComponent::IsKnownAttacker(const Object* object) const
{
    return object && FindSighting(m_attackers, object) >= 0;
}

bool TargetingComponent::IsKnownEnemy(const Object* object) const
{
    return object && FindSighting(m_enemies, object) >= 0;
}

bool TargetingComponent::RefreshAttacker(const Object* attacker, float time)
{
    const int known = attacker ? FindSighting(m_attackers, attacker) : -1;
    if (known < 0)
        return false;
    m_attackers[static_cast<std::size_t>(known)].lastSeen = time;
    return true;
}

void TargetingComponent::AppendAttacker(Object* attacker, float time)
{
    if (attacker)
        m_attackers.push_back(Sighting{ObjectRef(attacker), time, time});
}

void TargetingComponent::AppendEnemy(Object* enemy, float time)
{
    if (enemy)
        m_enemies.push_back(Sighting{ObjectRef(enemy), time, time});
}

void TargetingComponent::ForgetEnemy(const Object* enemy)
{
    const int known = enemy ? FindSighting(m_enemies, enemy) : -1;
    if (known < 0)
        return;
    // Taken out before the reference goes: the enemy's deletion may reach
    // this component again.
    ObjectRef leaving = std::move(m_enemies[static_cast<std::size_t>(known)].object);
    m_enemies.erase(m_enemies.begin() + known);
}

void TargetingComponent::RecordAttacker(Object* attacker, bool notify)
{
    if (!attacker)
        return;
    const float now = Now();
    if (RefreshAttacker(attacker, now))
        return;
    // Held while the sink runs: a sink that lets the owner go does not
    // take it from under this call.
    const ObjectRef self(m_owner);
    AIEventSink* sink = notify ? Sink() : nullptr;
    if (sink && m_attackers.empty())
        sink->OnFirstAttack(m_owner, attacker);
    AppendAttacker(attacker, now);
    if (sink)
        sink->OnAttacked(m_owner, attacker);
}

bool TargetingComponent::WasAttackedRecently(float window) const
{
    const float now = Now();
    for (const Sighting& attacker : m_attackers)
        if (now - attacker.lastSeen < window)
            return true;
    return false;
}

void TargetingComponent::GetRecentAttackers(std::vector<Object*>& out, float window) const
{
    const float now = Now();
    for (const Sighting& attacker : m_attackers)
        if (now - attacker.lastSeen < window)
            out.push_back(attacker.object.Get());
}

void TargetingComponent::RecordEngagement(Object* target)
{
    if (!target)
        return;
    const float now = Now();
    for (Engagement& engagement : m_engagements)
        if (engagement.object.Get() == target) {
            engagement.lastTime = now;
            ++engagement.count;
            return;
        }
    m_engagements.push_back(Engagement{ObjectRef(target), 1, now});
}

int TargetingComponent::GetEngagementCount(const Object* target) const
{
    for (const Engagement& engagement : m_engagements)
        if (engagement.object.Get() == target)
            return engagement.count;
    return 0;
}

bool TargetingComponent::IsHostile(const Object* other) const
{
    const Player* mine = PlayerOf(m_owner);
    const Player* theirs = PlayerOf(other);
    return !mine || !theirs || mine->IsEnemyOf(theirs);
}

bool TargetingComponent::IsEnemyTarget(const Object* target) const
{
    const Player* mine = PlayerOf(m_owner);
    return target && target->IsAlive() && mine && mine->IsEnemyOf(PlayerOf(target));
}

void TargetingComponent::UpdateSightings(const std::vector<Object*>& candidates)
{
    const float now = Now();
    AIEventSink* sink = Sink();
    // Held while the sink runs.
    const ObjectRef self(m_owner);
    // The previous enemies, the update's own: a sink that runs another
    // object's update finds its own list.
    std::vector<Sighting> previous;
    previous.swap(m_enemies);
    m_friends.clear();

    std::vector<Object*> seen;
    seen.reserve(candidates.size());
    for (Object* object : candidates)
        if (object && object != m_owner && std::find(seen.begin(), seen.end(), object) == seen.end())
            seen.push_back(object);

    for (Object* object : seen) {
        if (!IsHostile(object)) {
            m_friends.push_back(Sighting{ObjectRef(object), now, now});
            continue;
        }
        const int known = FindSighting(previous, object);
        if (known >= 0) {
            Sighting& record = previous[static_cast<std::size_t>(known)];
            record.lastSeen = now;
            m_enemies.push_back(record);
            continue;
        }
        if (sink && previous.empty() && m_enemies.empty())
            sink->OnFirstEnemySpotted(m_owner, object);
        m_enemies.push_back(Sighting{ObjectRef(object), now, now});
        if (sink)
            sink->OnEnemySpotted(m_owner, object);
    }

    for (Sighting& record : previous) {
        Object* object = record.object.Get();
        if (FindSighting(m_enemies, object) >= 0)
            continue;
        const bool pastReaction = now - record.firstSeen > m_reaction;
        if (now - record.lastSeen <= kEnemyMemory && pastReaction && object && object->IsAlive()) {
            m_enemies.push_back(record);
            continue;
        }
        if (!pastReaction)
            continue;
        bool lost = true;
        if (object && object == m_target.Get()) {
            const auto* handler = dynamic_cast<const SingleObjectHandler*>(m_owner ? m_owner->GetHandler() : nullptr);
            auto* solver = handler ? dynamic_cast<CombatSolverBase*>(handler->GetCombatSolver()) : nullptr;
            lost = !solver || solver->CanDropTarget(object);
        }
        if (!lost)
            m_enemies.push_back(record);
        else if (sink)
            sink->OnEnemyLost(m_owner, object);
    }
    previous.clear();

    const Player* mine = PlayerOf(m_owner);
    for (std::size_t i = 0; i < m_attackers.size();) {
        Sighting& attacker = m_attackers[i];
        Object* object = attacker.object.Get();
        if (now - attacker.lastSeen > kAttackerMemory || !object || !object->IsAlive()) {
            // Taken out before the reference goes.
            ObjectRef leaving = std::move(attacker.object);
            m_attackers.erase(m_attackers.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
        if (mine && !mine->IsEnemyOf(PlayerOf(object)))
            continue;
        if (FindSighting(m_enemies, object) < 0)
            m_enemies.push_back(Sighting{ObjectRef(object), now, now});
    }

    for (std::size_t i = 0; i < m_engagements.size();) {
        Engagement& engagement = m_engagements[i];
        Object* object = engagement.object.Get();
        if (now - engagement.lastTime > kEngagementMemory || !object || !object->IsAlive()) {
            ObjectRef leaving = std::move(engagement.object);
            m_engagements.erase(m_engagements.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

Object* TargetingComponent::SelectTarget(const std::vector<Object*>& candidates, bool requireVisible,
                                         bool attackersOnly, float maxRange, int)
{
    // Held while the script runs.
    const ObjectRef self(m_owner);
    if (m_selector)
        m_selector->OnBeforePrice(m_target.Get());
    if (m_target) {
        m_target.Reset();
        m_combatBehaviour = -1;
    }
    const qlr::Vector3 from = PositionOf(m_owner);
    const Player* mine = PlayerOf(m_owner);
    float best = -1.0f;
    std::size_t bestIndex = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        Object* candidate = candidates[i];
        if (!candidate || !candidate->IsAlive() || !candidate->GetTargeting().IsAttackable())
            continue;
        if (const Player* theirs = PlayerOf(candidate); theirs && !theirs->IsEnemyOf(mine))
            continue;
        const float distance = (PositionOf(candidate) - from).Length();
        float score = m_health / candidate->GetHealth();
        const bool isAttacker = IsKnownAttacker(candidate);
        if (isAttacker) {
            score *= 5.0f;
        } else {
            if (attackersOnly)
                continue;
            if (maxRange > 0.0f && distance > maxRange)
                continue;
        }
        bool isEngaged = false;
        if (const int count = GetEngagementCount(candidate); count > 0) {
            score *= static_cast<float>(count + 1);
            isEngaged = true;
        }
        bool visible = true;
        if (!isAttacker && m_tester) {
            visible = CanSee(m_owner, candidate);
            if (!visible) {
                if (requireVisible)
                    continue;
                score *= 0.5f;
            }
        }
        if (m_selector)
            score = m_selector->PriceTarget(candidate, distance, maxRange, isAttacker, isEngaged, visible);
        if (score > best) {
            best = score;
            bestIndex = i;
        }
    }
    if (best >= 0.0f) {
        m_target = ObjectRef(candidates[bestIndex]);
        if (m_selector)
            m_selector->OnAfterPrice(m_target.Get());
        m_combatBehaviour = CombatBehaviourOf(m_owner);
        return m_target.Get();
    }
    return HelpFriend(maxRange);
}

Object* TargetingComponent::HelpFriend(float maxRange)
{
    if (m_selector) {
        m_selector->OnAfterPrice(nullptr);
        m_selector->OnBeforePrice(nullptr);
    }
    const qlr::Vector3 from = PositionOf(m_owner);
    const float radius = Parameter(kFriendRadiusParameter);
    const AISensorTableFace* sensors = m_owner ? m_owner->GetSensors() : nullptr;
    const float targetRange = Parameter(kFriendTargetRangeParameter) * (sensors ? sensors->GetMaxRange() : 0.0f);
    Object* taken = nullptr;
    int bestCount = 0;
    for (const Sighting& record : m_friends) {
        Object* friendObject = record.object.Get();
        if (!friendObject || !friendObject->IsAlive())
            continue;
        const int seen = static_cast<int>(friendObject->GetTargeting().GetEnemies().size());
        if (qlr::Vector3::DistanceSq(PositionOf(friendObject), from) > radius * radius)
            continue;
        Object* target = friendObject->GetTargeting().GetTarget();
        if (!IsEnemyTarget(target))
            continue;
        const float distance = (PositionOf(target) - from).Length();
        if (distance > targetRange)
            continue;
        if (m_selector &&
            m_selector->PriceTarget(target, distance, maxRange, false, false, CanSee(m_owner, target)) < 0.0f)
            continue;
        if (seen > bestCount) {
            bestCount = seen;
            taken = target;
        }
    }
    if (taken) {
        m_target = ObjectRef(taken);
        if (m_selector)
            m_selector->OnAfterPrice(taken);
        m_combatBehaviour = CombatBehaviourOf(m_owner);
    } else if (m_selector) {
        m_selector->OnAfterPrice(nullptr);
    }
    return m_target.Get();
}

Object* TargetingComponent::FindBestTarget(bool requireVisible, bool attackersOnly, float maxRange, int extra)
{
    std::vector<Object*>& candidates = Candidates();
    candidates.clear();
    auto* handler = dynamic_cast<ObjectHandlerBase*>(m_owner ? m_owner->GetHandler() : nullptr);
    ObjectHandlerBase* top = handler ? handler->GetTopParent() : nullptr;
    if (top && top->IsUnit()) {
        top->CollectFoes(candidates);
    } else {
        const float now = Now();
        for (const Sighting& enemy : m_enemies)
            if (now - enemy.firstSeen > m_reaction)
                candidates.push_back(enemy.object.Get());
    }
    // The list is the shared scratch list: a selector's script that asks
    // for another search must not change it under this one.
    const std::vector<Object*> own(candidates);
    return SelectTarget(own, requireVisible, attackersOnly, maxRange, extra);
}

void TargetingComponent::RegisterWeapon(AIWeapon* weapon)
{
    if (weapon && std::find(m_weapons.begin(), m_weapons.end(), weapon) == m_weapons.end())
        m_weapons.push_back(weapon);
    m_weaponsChanged = true;
}

void TargetingComponent::UnregisterWeapon(AIWeapon* weapon)
{
    m_weapons.erase(std::remove(m_weapons.begin(), m_weapons.end(), weapon), m_weapons.end());
    m_weaponsChanged = true;
}

AIWeapon* TargetingComponent::GetWeapon(int index) const
{
    if (index < 0 || index >= GetWeaponCount())
        return nullptr;
    return m_weapons[static_cast<std::size_t>(index)];
}

void TargetingComponent::SetTargetSelector(TargetSelectorBase* selector)
{
    if (selector == m_selector)
        return;
    TargetSelectorBase* old = m_selector;
    m_selector = selector;
    if (old)
        old->Delete();
}

void TargetingComponent::AddHitZone(std::unique_ptr<HitZone> zone)
{
    if (!zone)
        return;
    zone->SetIndex(static_cast<std::int32_t>(m_hitZones.size()));
    m_hitZones.push_back(std::move(zone));
}

void TargetingComponent::ClearHitZones()
{
    m_hitZones.clear();
    m_defaultHitZone = -1;
}

HitZone* TargetingComponent::GetHitZone(int index) const
{
    if (index < 0 || index >= GetHitZoneCount())
        return nullptr;
    return m_hitZones[static_cast<std::size_t>(index)].get();
}

namespace {

int PickNearest(const std::vector<std::unique_ptr<HitZone>>& zones, const qlr::Vector3& point, bool containing,
                int fallback)
{
    int best = -1;
    float bestDistance = 3.4028235e38f;
    for (std::size_t i = 0; i < zones.size(); ++i) {
        HitZone& zone = *zones[i];
        if (!zone.IsActive() || (containing && !zone.Contains(point)))
            continue;
        const float distance = zone.DistanceTo(point);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best >= 0 ? best : fallback;
}

} // namespace

int TargetingComponent::PickHitZoneNearest(const qlr::Vector3& point) const
{
    return PickNearest(m_hitZones, point, false, m_defaultHitZone);
}

int TargetingComponent::FindHitZoneAt(const qlr::Vector3& point) const
{
    return PickNearest(m_hitZones, point, true, m_defaultHitZone);
}

bool TargetingComponent::IsTargetInLOS(Object* target) const
{
    return target && CanSee(m_owner, target);
}

bool TargetingComponent::WillTargetBeInLOS(const qlr::Vector3& fromPoint, Object* target) const
{
    if (!target || !m_tester)
        return false;
    qlr::Vector3 position;
    target->GetPositionLocked(position);
    return m_tester->TestPoint(position, fromPoint, target, m_owner, 0) != 0.0f;
}

void TargetingComponent::Reset()
{
    // Taken out before the references go: an object that goes may reach
    // this component again.
    std::vector<Sighting> friends, enemies, attackers;
    friends.swap(m_friends);
    enemies.swap(m_enemies);
    attackers.swap(m_attackers);
    m_defaultHitZone = -1;
    // The weapons stay with the unit that carries them; the object only
    // stops using them.
    m_weapons.clear();
    m_weaponsChanged = true;
    ObjectRef target = std::move(m_target);
}

void TargetingComponent::Clear()
{
    std::vector<Sighting> friends, enemies, attackers;
    friends.swap(m_friends);
    enemies.swap(m_enemies);
    attackers.swap(m_attackers);
    std::vector<Engagement> engagements;
    engagements.swap(m_engagements);
    ObjectRef target = std::move(m_target);
    m_savedTarget = nullptr;
}

void TargetingComponent::Write(qlr::SerializeOutputAdapter& out, const Object* target) const
{
    out.WriteFloat(m_health);
    out.WriteFloat(m_reaction);
    out.WriteBool(m_attackable);
    out.WriteBool(m_attacking);
    out.WriteUInt32(static_cast<std::uint32_t>(m_combatBehaviour));
    out.WriteReference(Object::kSaveTag, target);
}

bool TargetingComponent::Read(qlr::SerializeInputAdapter& in)
{
    const float health = in.ReadFloat();
    const float reaction = in.ReadFloat();
    const bool attackable = in.ReadBool();
    const bool attacking = in.ReadBool();
    const std::uint32_t combatBehaviour = in.ReadUInt32();
    const void* target = in.ReadReference(Object::kSaveTag);
    if (in.HasReadError() || !std::isfinite(health) || health < 0.0f || health > 1.0f || !std::isfinite(reaction)) {
        in.SetReadError();
        return false;
    }
    m_health = health;
    m_reaction = reaction;
    m_attackable = attackable;
    m_attacking = attacking;
    m_combatBehaviour = static_cast<std::int32_t>(combatBehaviour);
    m_target.Reset();
    m_savedTarget = target;
    return true;
}

} // namespace tideai
