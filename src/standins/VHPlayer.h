// The player as far as the session needs it: its number, name, three
// colours, whether it is the controlled player, and its units. Its own
// state in the player-list message is empty until the player logic lands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qlr {
class Entity;
} // namespace qlr

class VHPlayer {
public:
    VHPlayer(unsigned index, const char* name) : m_index(index), m_name(name ? name : "") {}
    virtual ~VHPlayer() = default;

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

    // The step before the player is deleted: it lets go of its units.
    virtual void Shutdown() { m_units.clear(); }

private:
    unsigned m_index;
    std::string m_name;
    uint32_t m_colors[3] = {0, 0, 0};
    bool m_controlled = false;
    std::vector<qlr::Entity*> m_units;
};
