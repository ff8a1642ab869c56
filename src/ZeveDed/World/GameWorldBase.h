// The game's world class: an engine world with the handler of its sky's
// events, the entities registered with it and a word of flags; the base of
// the strategy world and the interface's model world.
#pragma once

#include <cstdint>
#include <vector>

#include "world/qlr_world.h"

namespace qlr {
class Entity;
class EventHandler;
} // namespace qlr

class GameWorldBase : public qlr::World {
public:
    GameWorldBase() = default;

    void SetSkyEventHandler(qlr::EventHandler* handler) { m_skyEvents = handler; }
    qlr::EventHandler* GetSkyEventHandler() const { return m_skyEvents; }
    // Each entity once.
    void Register(qlr::Entity* entity);
    void Unregister(qlr::Entity* entity);
    const std::vector<qlr::Entity*>& GetRegistered() const { return m_registered; }
    std::uint32_t GetWord() const { return m_word; }
    void SetWord(std::uint32_t word) { m_word = word; }

private:
    qlr::EventHandler* m_skyEvents = nullptr;
    std::vector<qlr::Entity*> m_registered;
    std::uint32_t m_word = 0;
};
