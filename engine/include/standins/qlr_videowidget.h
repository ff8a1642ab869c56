// Stand-in: a video widget; keeps the commands it was given ("VP_" values).
#pragma once

#include "common/qlr_containers.h"
#include "standins/qlr_standinwidget.h"

namespace qlr {

class QLR_API VideoWidget : public StandInWidget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_VIDEO;
    explicit VideoWidget(StandInWidgetHost* manager = nullptr) : StandInWidget(WIDGET_TYPE, manager) {}
    // 0 for an unknown command; "VP_ISPLAYING" answers whether it plays.
    int Play(int command);
    Array<int> m_Commands;
    bool m_bPlaying = false;
};

} // namespace qlr
