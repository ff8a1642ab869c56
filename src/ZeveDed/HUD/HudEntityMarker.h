// What every unit that can appear on the heads-up display owns: its screen
// marker, the flags the radar detection keeps of it each frame and the
// choice of whether it carries a radar icon. The concrete marker makes the
// image.
#pragma once

#include <cstdint>

#include "ZeveDed/Entities/EntityMarker.h"
#include "ZeveDed/HUD/HudMarker.h"

class HudEntityMarker : public game::EntityMarker {
public:
    // 0x01 sighted this frame, 0x02 radar icon shown, 0x04 inside the own
    // radar range, 0x08 sighted copy, 0x10 shows a radar icon while in
    // range, 0x20 enters the overlay with a strength, 0x40 sighted before.
    static constexpr std::uint8_t SIGHTED_COPY = 0x08, RADAR_OPTION = 0x10, OVERLAY_OPTION = 0x20;

    ~HudEntityMarker() override = default;
    virtual void SetOnRadar(bool shown) = 0;

    std::uint8_t GetFlags() const override { return m_flags; }
    void SetFlag(std::uint8_t flag, bool on) override { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
    bool IsImageShown() const override;
    HudMarker& GetMarker() { return m_marker; }
    const HudMarker& GetMarker() const { return m_marker; }

protected:
    HudEntityMarker() = default;

    HudMarker m_marker;
    std::uint8_t m_flags = SIGHTED_COPY | RADAR_OPTION | OVERLAY_OPTION;
};
