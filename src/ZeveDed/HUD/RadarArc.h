// The edge of the carrier's telemetry zone as the radar shows it: where the
// telemetry circle crosses the radar circle of the entity under direct
// control, the arc between the two crossings (the short way, and never the
// arc that holds the radar centre's side when the radar reaches further),
// scaled into the radar's 78-pixel radius and turned by the heading; the
// whole circle when the zone lies inside the radar; nothing when the radar
// lies inside the zone. The strip of the arc is 16 pixels wide.
#pragma once

#include <cstdint>
#include <vector>

#include "ZeveDed/HUD/HudRadarServices.h"
#include "math/qlr_vector.h"

class RadarArc {
public:
    static constexpr float RADAR_HALF = 78.0f, OFFSET_X = 17.0f, OFFSET_Y = 28.0f, STRIP_WIDTH = 16.0f;
    static constexpr unsigned FULL_SEGMENTS = 90;
    static constexpr const char* IMAGE_SET = "telradar";

    struct Vertex {
        float x, y, u, v;
        std::uint32_t colour;
    };

    // What the arc draws; segments 0 draws nothing.
    struct Plan {
        unsigned segments = 0;
        float strength = 0.0f;
        float start = 0.0f, end = 0.0f;
        // The telemetry circle in radar pixels around the radar centre.
        float radius = 0.0f;
        qlr::Vector2 centre{0.0f, 0.0f};
        float rotation = 0.0f;
        std::uint32_t colour = 0;
    };

    static Plan Compute(const HudRadarServices::ArcState& state);
    // Six vertices a segment, around the widget's radar centre.
    static void BuildStrip(const Plan& plan, const qlr::Vector2& widgetPosition, std::vector<Vertex>& out);
};
