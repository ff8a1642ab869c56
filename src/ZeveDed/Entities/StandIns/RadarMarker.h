// The map, radar and heads-up marker of an interactive entity as far as the
// game is built: its visibility bits and the discovered bit, and how often
// it was refreshed.
#pragma once

#include <cstdint>

namespace game {

class RadarMarker {
public:
    static constexpr std::uint32_t MapVisible = 0x1;
    static constexpr std::uint32_t RadarVisible = 0x2;
    static constexpr std::uint32_t HudVisible = 0x4;
    static constexpr std::uint32_t Discovered = 0x40;

    bool IsDiscovered() const { return (m_bits & Discovered) != 0; }
    void SetDiscovered(bool on) { m_bits = on ? (m_bits | Discovered) : (m_bits & ~Discovered); }
    void Refresh() { ++m_refreshes; }
    // Hides the marker on the map, the radar and the heads-up display.
    void ClearDisplayBits() { m_bits &= ~(MapVisible | RadarVisible | HudVisible); }

    std::uint32_t m_bits = 0;
    // Whether the marker's heads-up element shows.
    bool m_hudElementVisible = true;
    unsigned m_refreshes = 0;
};

} // namespace game
