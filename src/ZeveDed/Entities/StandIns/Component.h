// The loose piece of the parts as far as the game is built: a part made of
// a Component row (the session's preloaded object of that row is its look),
// its part flags, a lifetime counted down by the world's time slice after
// which it removes itself, a moving body from its object's geometry in the
// world's physics, and the impulse posted on the game's deferred calls.
// Parts of an entity world are Components as well: their root is the
// entity that loaded them. Its state and the loose piece's face are the
// part's own (CPart): the class adds no data.
#pragma once

#include <cstdint>

#include "ZeveDed/Entities/StandIns/StandInEntities.h"

namespace game {

class Component : public CPart {
public:
    Component(const qlr::Class* cls, const qlr::EntitySource* source) : CPart(cls, source) {}

    const CComponentTemplate* GetComponentStyle() const { return m_partStyle; }
    std::uint32_t GetPartFlags() const { return m_partFlags; }
    // Any of the bits.
    bool HasPartFlag(std::uint32_t bits) const { return (m_partFlags & bits) != 0; }
    // The time left; 0 while no countdown runs.
    float GetLifetime() const { return m_partLifetime; }

    void SetRootLink(GameEntity* root) override { m_partRoot = root; }
    GameEntity* GetRootLink() override { return m_partRoot ? m_partRoot : this; }
    // Counts the lifetime down; at its end the piece asks for its removal.
    void EOnFrame(qlr::Entity* other, int extra) override;
    // The removal the deferred calls run: the piece is deleted.
    void Remove() override { Delete(); }
};

} // namespace game
