// A unit's owner record as far as the session needs it: the entity it
// owns, the player it is bound to, its slot among that player's
// assemblies, whether it is a dummy, and whether it wants its entity
// active as it is spawned.
#pragma once

#include <cstdint>

class VHPlayer;

namespace game {

class InteractiveEntity;

class EntityBasic {
public:
    static constexpr unsigned NoSlot = 255;
    // The flag of a dummy record in its flag word.
    static constexpr std::uint32_t FlagDummy = 0x200;

    EntityBasic() = default;
    EntityBasic(const EntityBasic&) = delete;
    EntityBasic& operator=(const EntityBasic&) = delete;

    // Takes the entity as its own; the entity names the record as its owner.
    void Adopt(InteractiveEntity* entity);
    InteractiveEntity* GetEntity() const { return m_entity; }
    void BindPlayer(VHPlayer* player) { m_player = player; }
    VHPlayer* GetPlayer() const { return m_player; }

    void SetSlot(unsigned slot) { m_slot = slot; }
    unsigned GetSlot() const { return m_slot; }
    bool IsDummy() const { return (m_flags & FlagDummy) != 0; }
    bool WantsEntityActive() const { return m_wantsActive; }

    std::uint32_t m_flags = 0;
    bool m_wantsActive = true;

private:
    InteractiveEntity* m_entity = nullptr;
    VHPlayer* m_player = nullptr;
    unsigned m_slot = NoSlot;
};

} // namespace game
