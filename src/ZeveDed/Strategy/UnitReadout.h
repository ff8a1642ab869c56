// The readings of a side's current object that the HUD shows, refreshed
// each frame, with the bytes that tell the HUD what changed since it last
// looked; and their network form (health and energy percentages, the
// ammunition count and the weapon-ready flag).
#pragma once

#include <cstdint>

namespace qlr {
class PacketSerializeInputAdapter;
class PacketSerializeOutputAdapter;
} // namespace qlr

class VHPlayer;

// What a unit shows of itself at one refresh.
struct UnitReadings {
    int ammunition = 0;
    // The current weapon's fill, 0..1.
    float fill = 0.0f;
    float health = 0.0f;
    float shield = 0.0f;
    float energy = 0.0f;
    float enginePower = 0.0f;
    float afterburner = 0.0f;
    // The active weapon's ready flag; true without a weapon.
    bool weaponReady = true;
    // The current weapon (null for none), its slot, its template's name
    // (null when the template hides it) and its second template flag.
    const void* weapon = nullptr;
    int weaponSlot = -1;
    const char* weaponName = nullptr;
    std::uint8_t weaponFlag = 0;
};

class UnitReadout {
public:
    void SetOwner(VHPlayer* owner) { m_owner = owner; }
    VHPlayer* GetOwner() const { return m_owner; }

    // One refresh from the current object's readings (null without a
    // current object). Returns true when the weapon changed, so that the
    // unit can be told.
    bool Refresh(const UnitReadings* readings);

    void NetWrite(qlr::PacketSerializeOutputAdapter& out) const;
    // Takes the values when the entries read and lie in range (percentages
    // up to 100); a refused message changes nothing. Sets the values-changed
    // byte when taken.
    bool NetRead(qlr::PacketSerializeInputAdapter& in);

    const char* GetWeaponName() const { return m_weapon ? m_weaponName : nullptr; }
    std::uint8_t GetWeaponFlag() const { return m_weapon ? m_weaponFlag : 0; }
    // The values-changed byte, cleared as it is taken.
    bool TakeChanged();
    void RequestRefresh()
    {
        m_forceRefresh = 1;
        m_weaponChanged = 1;
    }
    // Forgets the readings so that the next refresh reports a change.
    void Reset();

    int GetAmmunition() const { return m_ammunition; }
    int GetAmmunitionPercent() const { return m_ammunitionPercent; }
    std::uint8_t GetHealthPercent() const { return m_health; }
    std::uint8_t GetShieldPercent() const { return m_shield; }
    std::uint8_t GetEnergyPercent() const { return m_energy; }
    float GetEnginePower() const { return m_enginePower; }
    float GetAfterburner() const { return m_afterburner; }
    bool IsWeaponReady() const { return m_weaponReady != 0; }
    int GetWeaponSlot() const { return m_weaponSlot; }
    bool HasWeaponChanged() const { return m_weaponChanged != 0; }
    void ClearWeaponChanged() { m_weaponChanged = 0; }
    // A constant the HUD keeps beside the readings.
    float GetConstant() const { return m_constant; }

private:
    VHPlayer* m_owner = nullptr;
    const void* m_weapon = nullptr;
    int m_weaponSlot = -1;
    float m_constant = 1.0f;
    std::uint8_t m_refreshRequested = 0;
    std::uint8_t m_forceRefresh = 0;
    int m_ammunition = 0;
    int m_ammunitionPercent = 0;
    std::uint8_t m_health = 0;
    std::uint8_t m_shield = 0;
    std::uint8_t m_energy = 0;
    float m_enginePower = 0.0f;
    float m_afterburner = 0.0f;
    std::uint8_t m_weaponReady = 0;
    std::uint8_t m_changed = 0;
    std::uint8_t m_weaponChanged = 0;
    const char* m_weaponName = nullptr;
    std::uint8_t m_weaponFlag = 0;
};
