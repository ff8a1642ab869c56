#include "ZeveDed/Strategy/UnitReadout.h"

#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"

namespace {

// A share 0..1 as a whole percentage, truncated; out-of-range and
// non-numeric shares are held to 0..100.
std::uint8_t Percent(float share)
{
    const float value = share * 100.0f;
    if (!(value > 0.0f))
        return 0;
    if (value >= 100.0f)
        return 100;
    return std::uint8_t(value);
}

int AmmunitionPercent(float fill, int ammunition)
{
    float value = fill * 100.0f + 0.5f;
    if (!(value > 0.0f))
        value = 0.0f;
    if (value > 100.0f)
        value = 100.0f;
    int percent = int(value);
    if (percent == 0 && ammunition != 0)
        percent = 1;
    return percent;
}

} // namespace

bool UnitReadout::Refresh(const UnitReadings* readings)
{
    m_changed |= m_forceRefresh;
    bool weaponChanged = false;
    if (readings) {
        const std::uint8_t health = Percent(readings->health);
        const std::uint8_t shield = Percent(readings->shield);
        const std::uint8_t energy = Percent(readings->energy);
        const std::uint8_t ready = readings->weaponReady ? 1 : 0;
        if (readings->ammunition != m_ammunition || health != m_health || shield != m_shield || energy != m_energy ||
            readings->enginePower != m_enginePower || readings->afterburner != m_afterburner || ready != m_weaponReady)
            m_changed = 1;
        m_ammunition = readings->ammunition;
        m_ammunitionPercent = AmmunitionPercent(readings->fill, readings->ammunition);
        m_health = health;
        m_shield = shield;
        m_energy = energy;
        m_enginePower = readings->enginePower;
        m_afterburner = readings->afterburner;
        m_weaponReady = ready;
        if (m_refreshRequested != 1) {
            m_refreshRequested = 1;
            m_changed = 1;
        }
        if (readings->weapon != m_weapon) {
            m_weapon = readings->weapon;
            m_weaponChanged = 1;
            m_weaponSlot = readings->weapon ? readings->weaponSlot : -1;
            weaponChanged = true;
        }
        m_weaponName = readings->weaponName;
        m_weaponFlag = readings->weaponFlag;
    }
    m_forceRefresh = 0;
    return weaponChanged;
}

void UnitReadout::NetWrite(qlr::PacketSerializeOutputAdapter& out) const
{
    out.WriteUByte(m_health);
    out.WriteUByte(m_energy);
    out.WriteUInt16(static_cast<unsigned short>(m_ammunition < 0 ? 0 : (m_ammunition > 0xFFFF ? 0xFFFF : m_ammunition)));
    out.WriteBool(m_weaponReady != 0);
}

bool UnitReadout::NetRead(qlr::PacketSerializeInputAdapter& in)
{
    const unsigned char health = in.ReadUByte();
    const unsigned char energy = in.ReadUByte();
    const unsigned short ammunition = in.ReadUInt16();
    const bool ready = in.ReadBool();
    if (in.HasError() || health > 100 || energy > 100)
        return false;
    m_health = health;
    m_energy = energy;
    m_ammunition = ammunition;
    m_weaponReady = ready ? 1 : 0;
    m_changed = 1;
    return true;
}

bool UnitReadout::TakeChanged()
{
    const bool changed = m_changed != 0;
    m_changed = 0;
    return changed;
}

void UnitReadout::Reset()
{
    m_weapon = nullptr;
    m_weaponSlot = -1;
    m_weaponName = nullptr;
    m_weaponFlag = 0;
    m_ammunition = 0;
    m_ammunitionPercent = 0;
    m_health = 0;
    m_shield = 0;
    m_energy = 0;
    m_enginePower = 0.0f;
    m_afterburner = 0.0f;
    m_weaponReady = 0;
    m_refreshRequested = 0;
    m_forceRefresh = 0;
    m_changed = 0;
    m_weaponChanged = 0;
}
