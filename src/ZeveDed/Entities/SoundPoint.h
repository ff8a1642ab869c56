// A sound placed in the world. Its flag word holds how it plays (0x1, 0x2
// a loop, 0x4 a repeating sound) and, while its sound runs, 0x10 (started
// as a loop) or 0x20 (started repeating); its option word holds in bit 28
// whether the listener is within its range.
#pragma once

#include <cstdint>

#include "ZeveDed/Entities/StandIns/StandInEntities.h"

namespace game {

class SoundPoint : public SoundAncestor {
public:
    static constexpr std::uint32_t Loop = 0x2;
    static constexpr std::uint32_t Repeating = 0x4;
    // What the start sets in each mode, and the running bits the stop
    // clears.
    static constexpr std::uint32_t StartedLoop = 0x12;
    static constexpr std::uint32_t StartedRepeating = 0x24;
    static constexpr std::uint32_t Running = 0x30;
    static constexpr std::uint32_t InRange = 0x10000000;

    SoundPoint(const qlr::Class* cls, const qlr::EntitySource* source) : SoundAncestor(cls, source) {}

    // Written with its data exactly when a game entity is.
    bool HasEditableData() override { return GameEntity::HasEditableData(); }
    void AddStateFlags(std::uint32_t bits) { m_soundState |= bits; }
    // Answers the word as it is afterwards.
    std::uint32_t RemoveStateFlags(std::uint32_t bits);
    std::uint32_t GetStateFlags() const { return m_soundState; }
    // Only bit 28 of the option word changes.
    void SetInRange(bool inRange);
    std::uint32_t GetOptionFlags() const { return m_options; }
    bool IsPlayingLoop() { return (m_soundState & Loop) != 0; }

private:
    std::uint32_t m_soundState = 0;
    std::uint32_t m_options = 0;
};

} // namespace game
