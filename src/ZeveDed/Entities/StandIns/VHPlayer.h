// The player as far as the session needs it: its number, name, three
// colours, whether it is the controlled player, its units and carrier, its
// start flags, and the steps a world's load and destruction run on it. Its own
// state in the player-list message is empty until the player logic lands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/StandIns/EntityBasic.h"

namespace qlr {
class Entity;
class Instance;
} // namespace qlr

class VHPlayer {
public:
    VHPlayer(unsigned index, const char* name) : m_index(index), m_name(name ? name : "") {}
    virtual ~VHPlayer();

    unsigned GetIndex() const { return m_index; }
    const std::string& GetName() const { return m_name; }
    void SetColor(unsigned slot, uint32_t argb)
    {
        if (slot < 3)
            m_colors[slot] = argb;
    }
    uint32_t GetColor(unsigned slot) const { return slot < 3 ? m_colors[slot] : 0; }

    void SetControlled(bool controlled) { m_controlled = controlled; }
    bool IsControlled() const { return m_controlled; }

    // The units the player owns, in the order they were given.
    void AddUnit(qlr::Entity* unit) { m_units.push_back(unit); }
    void RemoveUnit(qlr::Entity* unit);
    const std::vector<qlr::Entity*>& GetUnits() const { return m_units; }

    // The owner records of the player's units (its assemblies), by slot;
    // a record added takes the next slot. The player does not own them.
    unsigned AddAssembly(game::EntityBasic* assembly);
    game::EntityBasic* GetAssembly(unsigned slot) const { return slot < m_assemblies.size() ? m_assemblies[slot] : nullptr; }

    // The player's carrier record, the first of its unit records; the
    // neutral player (number 0) has none.
    game::EntityBasic* GetCarrierBasic();

    // The step before the player is deleted: it lets go of its units.
    virtual void Shutdown()
    {
        m_units.clear();
        m_assemblies.clear();
    }

    // The player's flags for the session's start.
    void EnableIslandUnitControl(int value) { m_islandUnitControl = value; }
    int GetIslandUnitControl() const { return m_islandUnitControl; }
    void EnableCarrierManual(bool manual) { m_carrierManual = manual ? 1 : 0; }
    bool IsCarrierManual() const { return m_carrierManual != 0; }
    void SetUpgradeFlags(uint32_t flags) { m_upgradeFlags |= flags; }
    uint32_t GetUpgradeFlags() const { return m_upgradeFlags; }
    // The player's carrier entity; null without one.
    qlr::Entity* GetCarrier() const { return m_carrier; }
    void SetCarrier(qlr::Entity* carrier) { m_carrier = carrier; }
    // The carrier that the start units bring when the player has none.
    void SetStartCarrier(qlr::Entity* carrier) { m_startCarrier = carrier; }

    // The unit the player steers now, the target it has locked, and the
    // player's script object (what its entities name as their player);
    // each null without one.
    qlr::Entity* GetCurrentUnit() const { return m_currentUnit; }
    void SetCurrentUnit(qlr::Entity* unit) { m_currentUnit = unit; }
    qlr::Entity* GetLockedTarget() const { return m_lockedTarget; }
    void SetLockedTarget(qlr::Entity* target) { m_lockedTarget = target; }
    qlr::Instance* GetScriptObject() const { return m_scriptObject; }
    void SetScriptObject(qlr::Instance* object) { m_scriptObject = object; }

    // The steps a world's load and destruction run over every player; the
    // stand-in records them (with the player's number) in the step log.
    void DropCarrierLinks();
    void PrepareStatistics();
    void ReleaseStatistics();
    bool HasStatistics() const { return m_statistics; }
    void ReadyUnits();
    void RefreshIslandLinks();
    void SpawnStartUnits();
    void ClearWaypoint();
    // The player's frame: counted.
    void Update(float) { ++m_updates; }
    unsigned GetUpdateCount() const { return m_updates; }

private:
    unsigned m_index;
    std::string m_name;
    uint32_t m_colors[3] = {0, 0, 0};
    bool m_controlled = false;
    std::vector<qlr::Entity*> m_units;
    std::vector<game::EntityBasic*> m_assemblies;
    std::unique_ptr<game::EntityBasic> m_carrierBasic;
    int m_islandUnitControl = 0;
    uint8_t m_carrierManual = 0;
    uint32_t m_upgradeFlags = 0;
    qlr::Entity* m_carrier = nullptr;
    qlr::Entity* m_startCarrier = nullptr;
    qlr::Entity* m_currentUnit = nullptr;
    qlr::Entity* m_lockedTarget = nullptr;
    qlr::Instance* m_scriptObject = nullptr;
    bool m_statistics = false;
    unsigned m_updates = 0;
};
