// Stand-in: a widget that renders into a texture (entities show it); it
// draws nothing yet.
#pragma once

#include "resources/qlr_rttexturesource.h"
#include "standins/qlr_standinwidget.h"

namespace qlr {

class QLR_API RTTextureWidget : public StandInWidget, public RTTextureSource {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_RTTEXTURE;
    explicit RTTextureWidget(StandInWidgetHost* manager = nullptr) : StandInWidget(WIDGET_TYPE, manager) {}
};

} // namespace qlr
