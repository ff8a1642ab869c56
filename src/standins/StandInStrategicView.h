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
    void SetContextMenu(bool on) override { m_contextMenu = on; }
    bool m_contextMenu = false;

private:
    bool m_map = false;
};

} // namespace gamestandins
