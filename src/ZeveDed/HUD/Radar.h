// The radar of the player's side. Each frame the game's HUD step runs the
// HUD entity markers within the local unit's radar range through the
// detection (which decides whether each entity is sighted, whether it lies
// inside the own radar range and how strongly its marker is drawn) and hands
// the sighted ones to the marker overlay; and the HUD frame's update places
// the radar icons around the radar's centre by bearing and distance,
// coloured by side and sized by their growth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/qlr_vector.h"

namespace qlr {
class Entity;
class Widget;
} // namespace qlr

class HudMarkerHost;
class HudMarkerOverlay;
class HudRadarIcons;
class HudRadarServices;
class HudTargetMarker;
class HudView;

class Radar {
public:
    // "ai_telMult": multiplier of every radar range; "radar_power": the
    // exponent of the display's distance curve.
    static constexpr float TEL_MULT = 1.0f, RADAR_POWER = 3.0f;
    static constexpr std::uint32_t LOCK_COLOUR = 0xFFFFFFFFu, CANDIDATE_COLOUR = 0xFFFFAC09u,
                                   TRACKED_ENEMY_COLOUR = 0xFFFF0000u;

    // What the last HUD step found.
    struct Counts {
        std::size_t candidates = 0;
        std::size_t sighted = 0;
        std::size_t inRange = 0;
    };

    Radar(HudRadarServices* services, HudMarkerHost* host) : m_services(services), m_host(host) {}

    // The strength of a marker at the fraction m of the own radar range.
    static float Strength(float m);

    // The game's HUD step: the overlay's entries emptied, every marker
    // hidden, the candidates detected with the player's entities and the
    // overlay laid out.
    void Step(const std::vector<HudTargetMarker*>& markers, const std::vector<qlr::Entity*>& playerEntities,
              HudMarkerOverlay& overlay);
    // One marker; answers its flags.
    std::uint8_t Detect(HudTargetMarker& marker, const std::vector<qlr::Entity*>& playerEntities,
                        HudMarkerOverlay& overlay);
    // The radar display: the geometry from the radar widget's rectangle,
    // then each icon placed, coloured and grown.
    void UpdateDisplay(HudRadarIcons& icons, const qlr::Widget* radar, float timeSlice) const;

    const Counts& GetCounts() const { return m_counts; }

private:
    bool IsSighted(const HudTargetMarker& marker, const std::vector<qlr::Entity*>& playerEntities) const;
    qlr::Entity* LocalEntity() const;
    float PlanarDistanceSquared(const qlr::Entity* a, const qlr::Entity* b) const;

    HudRadarServices* m_services;
    HudMarkerHost* m_host;
    Counts m_counts;
    std::vector<HudTargetMarker*> m_candidates;
};
