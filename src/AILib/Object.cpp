#include "AILib/Object.h"

#include <algorithm>
#include <atomic>

#include "AILib/AIEventListener.h"
#include "world/qlr_baseworld.h"

namespace {

std::uint32_t DrawObjectSerial()
{
    static std::atomic<std::uint32_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

Object::Object(const qlr::Vector3& extent) : m_serial(DrawObjectSerial()), m_extent(extent) {}

void Object::ReleaseReference()
{
    if (m_references > 0 && --m_references == 0)
        delete this;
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
    if (!attacker || attacker == this)
        return;
    for (Attacker& known : m_attackers) {
        if (known.object.Get() == attacker) {
            known.last = time;
            return;
        }
    }
    // Held while the listener runs: a listener that lets the object go
    // does not take it from under this call.
    const ObjectRef self(this);
    if (m_attackers.empty())
        listener.NotifyUnderAttack(this, attacker);
    m_attackers.push_back(Attacker{ObjectRef(attacker), time, time});
    listener.NotifyAttacked(this, attacker);
}

bool Object::AddFoe(Object* enemy, AIEventListener& listener)
{
    if (!enemy || enemy == this)
        return false;
    for (const ObjectRef& foe : m_foes)
        if (foe.Get() == enemy)
            return false;
    const ObjectRef self(this);
    if (m_foes.empty())
        listener.NotifyFirstEnemy(this, enemy);
    m_foes.emplace_back(enemy);
    listener.NotifyEnemySpotted(this, enemy);
    return true;
}

void Object::RemoveFoe(const Object* enemy)
{
    const auto it = std::find_if(m_foes.begin(), m_foes.end(), [enemy](const ObjectRef& foe) { return foe.Get() == enemy; });
    if (it == m_foes.end())
        return;
    // Taken out before the reference goes: the foe's deletion may reach
    // this object again.
    ObjectRef leaving = std::move(*it);
    m_foes.erase(it);
}

void Object::Detach()
{
    m_entityInstance = nullptr;
    m_health = 0.0f;
    std::vector<Attacker> attackers;
    attackers.swap(m_attackers);
    std::vector<ObjectRef> foes;
    foes.swap(m_foes);
}

void Object::GetPositionLocked(qlr::Vector3& out) const
{
    m_lock.Lock();
    out = m_position;
    m_lock.Unlock();
}

void Object::SetPositionLocked(const qlr::Vector3& position)
{
    m_lock.Lock();
    m_position = position;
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
    m_position = position;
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
