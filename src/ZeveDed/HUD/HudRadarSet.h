// The HUD frame's radar pieces together: the radar icons, the damage
// indicator, the marker overlay, the radar that detects and places them and
// the telemetry arc under the icons.
// The frame binds them to its widgets as its layout loads, steps them in
// its update and lets them go with its widgets; the game hands in what they
// read of it.
#pragma once

#include <memory>

#include "ZeveDed/HUD/HudDamageIndicator.h"
#include "ZeveDed/HUD/HudMarkerOverlay.h"
#include "ZeveDed/HUD/HudRadarIcons.h"
#include "ZeveDed/HUD/Radar.h"
#include "ZeveDed/HUD/RadarArcWidget.h"

namespace qlr {
class ImageWidget;
class IWidgetManager;
class Widget;
} // namespace qlr

class HudMarkerHost;
class HudRadarServices;
class HudTargetMarker;
class HudView;

class HudRadarSet {
public:
    HudRadarSet() = default;
    HudRadarSet(const HudRadarSet&) = delete;
    HudRadarSet& operator=(const HudRadarSet&) = delete;

    // Null services stand for no game: the radar then does nothing.
    void SetContext(const HudView* view, HudMarkerHost* host, HudRadarServices* services);
    void SetFrames(HudTargetMarker* selection, HudTargetMarker* lock) { m_overlay.SetFrames(selection, lock); }
    // The layout's widgets under the root; the layout file is read once
    // more for the damage indicator's element. The telemetry arc becomes
    // the radar ground's first child.
    void Bind(qlr::IWidgetManager* widgets, qlr::Widget* root, qlr::ImageWidget* radarGround, qlr::Widget* radar,
              const char* layoutPath);
    // The widgets went with their tree.
    void Forget();
    // The display, the icons' growth, the damage marks and the overlay's
    // transitions.
    void Update(float timeSlice);

    HudRadarIcons& GetIcons() { return m_icons; }
    HudDamageIndicator& GetDamageIndicator() { return m_damage; }
    HudMarkerOverlay& GetOverlay() { return m_overlay; }
    Radar* GetRadar() { return m_radar.get(); }
    // Null before the layout binds or without a radar ground.
    RadarArcWidget* GetArc() const { return m_arc; }

private:
    HudRadarIcons m_icons;
    HudDamageIndicator m_damage;
    HudMarkerOverlay m_overlay;
    std::unique_ptr<Radar> m_radar;
    qlr::Widget* m_radarWidget = nullptr;
    RadarArcWidget* m_arc = nullptr;
    const HudRadarServices* m_services = nullptr;
};
