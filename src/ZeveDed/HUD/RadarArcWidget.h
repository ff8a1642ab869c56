// The radar's telemetry arc as a widget: a child of the HUD frame's
// "RadarGround" (sort 5, under the radar icons), drawing the arc of the carrier's telemetry zone (RadarArc)
// as a textured strip of the "telradar" image set around the radar centre.
// It draws nothing without the game's answers, without an arc to draw or
// without the image set.
#pragma once

#include <vector>

#include "ZeveDed/HUD/RadarArc.h"
#include "widgets/qlr_widget.h"

namespace qlr {
class IWidgetManager;
}

class HudRadarServices;

class RadarArcWidget : public qlr::Widget {
    QLR_TYPE_INFO(RadarArcWidget, qlr::Widget, 279)
public:
    static constexpr int SORT = 5;

    // Made under the radar ground with its size, shown; null without a
    // manager or a ground.
    static RadarArcWidget* Make(qlr::IWidgetManager* widgets, qlr::Widget* radarGround);

    void SetServices(const HudRadarServices* services) { m_services = services; }
    void Render(const qlr::DrawContext& ctx) override;

    // The strip the last render drew (empty when it drew nothing).
    const std::vector<RadarArc::Vertex>& GetStrip() const { return m_strip; }

private:
    const HudRadarServices* m_services = nullptr;
    std::vector<RadarArc::Vertex> m_strip;
};
