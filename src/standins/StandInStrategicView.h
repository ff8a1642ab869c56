// Stand-in: the strategic view without its map objects. It records its
// creation with the bridge world, the map's set-up and each switch between
// the map and the action view, and keeps the context menu's flag.
#pragma once

#include "ZeveDed/Shell/StrategicView.h"

namespace gamestandins {

class StandInStrategicView : public StrategicView {
public:
    bool Init(const char* bridgeWorld) override;
    void SetUpMap() override;
    void ShowMap(bool map) override;
    bool IsMapShown() const override { return m_map; }
    void CenterCamera(const float point[3]) override
    {
        for (int k = 0; k < 3; ++k)
            m_center[k] = point[k];
    }
    int SetZoomLevel(int level) override { return m_zoom = level; }
    // The strategic camera's answers, as a test sets them: zoom level 16
    // (the others 1) and the island-selection state. The camera looks
    // straight down on the map, centred on the point CenterCamera gave it
    // (the origin until then): the map's x runs to the right of the view
    // and its y up the view, UnitsPerPixel map units to a pixel, so the
    // middle of the view shows the centre.
    void ActivateCamera() override { ++m_activations; }
    void TrackEntity(qlr::Entity* entity) override { m_tracked = entity; }
    float GetZoomLevel(int level) const override { return level == 16 ? m_zoom16 : 1.0f; }
    bool IsIslandSelection() const override { return m_islandSelection; }
    bool CursorToMap(float x, float y, float width, float height, qlr::Vector3& point) const override;
    void SetContextMenu(bool on) override { m_contextMenu = on; }
    bool m_contextMenu = false;
    static constexpr float UnitsPerPixel = 0.1f;
    unsigned m_activations = 0;
    qlr::Entity* m_tracked = nullptr;
    float m_zoom16 = 1.0f;
    bool m_islandSelection = false;
    float m_center[3] = {0.0f, 0.0f, 0.0f};
    int m_zoom = 0;

private:
    bool m_map = false;
};

} // namespace gamestandins
