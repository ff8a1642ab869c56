// Stand-in: the strategic view without its map objects. It records its
// creation with the bridge world, the map's set-up and each switch between
// the map and the action view.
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
    float m_center[3] = {0.0f, 0.0f, 0.0f};
    int m_zoom = 0;

private:
    bool m_map = false;
};

} // namespace gamestandins
