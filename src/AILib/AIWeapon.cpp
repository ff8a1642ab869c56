#include "AILib/AIWeapon.h"

#include "AILib/AIWeaponOwner.h"

AIWeapon::AIWeapon(AIWeaponOwner* owner, float cadence, int type, qlr::ScriptModule* module)
    : NamedAIScriptInstance(module, "AIWeapon"), m_owner(owner), m_type(type), m_cadence(cadence)
{
    if (m_owner) {
        m_owner->AddWeaponReference();
        m_owner->AddWeapon(this);
    }
}

AIWeapon::~AIWeapon()
{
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
