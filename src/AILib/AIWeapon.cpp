#include "AILib/AIWeapon.h"

#include <cmath>

#include "AILib/AIManager.h"
#include "AILib/AIObjectResolver.h"
#include "AILib/AIWeaponInterface.h"
#include "AILib/AIWeaponOwner.h"
#include "AILib/LineOfSightTester.h"
#include "AILib/Object.h"

AIWeapon::AIWeapon(AIWeaponOwner* owner, float cadence, int type, qlr::ScriptModule* module)
    : NamedAIScriptInstance(module, "AIWeapon"), m_owner(owner), m_type(type), m_cadence(cadence)
{
    if (m_owner) {
        m_owner->AddWeaponReference();
        m_owner->AddWeapon(this);
    }
    if (Object* object = OwnerObject()) {
        m_registered = ObjectRef(object);
        object->GetTargeting().RegisterWeapon(this);
    }
}

void AIWeapon::Unregister()
{
    if (Object* object = m_registered.Get())
        object->GetTargeting().UnregisterWeapon(this);
    m_registered = ObjectRef();
}

void AIWeapon::OnOwnerGone()
{
    Unregister();
    m_owner = nullptr;
}

Object* AIWeapon::OwnerObject() const
{
    return m_owner ? tideai::AIObjectResolver::ObjectOf(m_owner->GetScriptObject()) : nullptr;
}

AIWeapon::~AIWeapon()
{
    Unregister();
    if (!m_owner)
        return;
    m_owner->RemoveWeapon(this);
    m_owner->ReleaseWeaponReference();
    m_owner = nullptr;
}

void AIWeapon::SetAmmo(int ammoType, unsigned magazineCapacity, unsigned backupCapacity)
{
    m_ammoType = ammoType;
    m_magazineCapacity = magazineCapacity;
    m_backupCapacity = backupCapacity;
    m_remainingMagazine = 0;
    m_remainingBackup = 0;
}

void AIWeapon::SetRanges(float minimum, float optimal, float maximum)
{
    m_minRange = minimum;
    m_optimalRange = optimal;
    m_maxRange = maximum;
}

void AIWeapon::Refill()
{
    m_remainingMagazine = m_magazineCapacity;
    m_remainingBackup = m_backupCapacity;
}

void AIWeapon::OnShot(float worldTime)
{
    if (m_remainingMagazine > 0) {
        --m_remainingMagazine;
        m_lastShotTime = worldTime;
    }
    if (!(m_fireFlags & kAutoFire))
        m_fireFlags &= static_cast<std::uint8_t>(~kFire);
}

float AIWeapon::GetReactionDelay() const
{
    return m_owner ? m_owner->GetReactionDelay() : 0.0f;
}

void AIWeapon::RemoveFromOwner()
{
    Unregister();
    if (m_owner)
        m_owner->RemoveWeapon(this);
}

qlr::Instance* AIWeapon::GetParent() const
{
    return m_owner ? m_owner->GetScriptObject() : nullptr;
}

void AIWeapon::EnableAutoFire(bool on)
{
    const std::uint8_t both = kFire | kAutoFire;
    m_fireFlags = static_cast<std::uint8_t>(on ? (m_fireFlags | both) : (m_fireFlags & ~both));
}

bool AIWeapon::CanFire()
{
    if (!m_weapon || !m_weapon->IsOnTarget())
        return false;
    return m_weapon->CanFire();
}

float AIWeapon::GetTimeToHit(const qlr::Vector3& target)
{
    return m_weapon ? m_weapon->GetTimeToHit(target) : 0.0f;
}

bool AIWeapon::HasLoS(qlr::Instance* targetInstance)
{
    Object* target = tideai::AIObjectResolver::ObjectOf(targetInstance);
    if (!target)
        return false;
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    const float now = manager ? manager->GetWorldTime() : 0.0f;
    if (m_losTarget == target->GetSerial() && std::fabs(now - m_losTime) <= kLineOfSightReuse)
        return (m_fireFlags & kLineOfSight) != 0;
    m_losTarget = target->GetSerial();
    m_losTime = now;
    qlr::Vector3 from(0.0f, 0.0f, 0.0f);
    if (m_weapon)
        m_weapon->GetMuzzle(from);
    else if (m_matrix)
        from = m_matrix->m[3];
    Object* owner = OwnerObject();
    tideai::LineOfSightTester* tester = owner ? owner->GetTargeting().GetVisibilityTester() : nullptr;
    bool seen = false;
    if (tester) {
        qlr::Vector3 at;
        target->GetPositionLocked(at);
        seen = tester->TestPoint(at, from, target, owner, 1) > 0.0f;
    }
    m_fireFlags = static_cast<std::uint8_t>(seen ? (m_fireFlags | kLineOfSight) : (m_fireFlags & ~kLineOfSight));
    return seen;
}

float AIWeapon::ComputeRangeMod(qlr::Instance* targetInstance)
{
    Object* target = tideai::AIObjectResolver::ObjectOf(targetInstance);
    if (!target || !m_matrix)
        return 0.0f;
    qlr::Vector3 at;
    target->GetPositionLocked(at);
    const float d2 = qlr::Vector3::DistanceSq(at, m_matrix->m[3]);
    const bool beyondMinimum = m_minRange <= 0.0f || d2 >= m_minRange * m_minRange;
    const bool withinMaximum = m_maxRange >= 0.0f && d2 <= m_maxRange * m_maxRange;
    return beyondMinimum && withinMaximum ? 1.0f : 0.0f;
}
