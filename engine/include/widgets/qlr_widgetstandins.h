// Stand-ins: the widget kinds not built yet (images, the console,
// videos and render targets), each a real Widget
// that keeps what it is told so that tests can see it. They draw nothing.
// RegisterStandInWidgets, the one place that chooses them, gives each kind
// its factory and its class; each kind goes when its own widget is built.
#pragma once
#include <vector>

#include "common/qlr_containers.h"
#include "common/qlr_strings.h"
#include "core/qlr_services.h"
#include "resources/qlr_rttexturesource.h"
#include "widgets/qlr_widget.h"

namespace qlr {

class BaseWorld;
class IWidgetManager;
class RenderFont;

// Registers the factory and the class of every stand-in kind with the
// manager (the factories are made once and kept).
QLR_API void RegisterStandInWidgets(IWidgetManager* manager);

// A world shown through one of its cameras.
class QLR_API RenderTargetWidget : public Widget {
    QLR_TYPE_INFO(RenderTargetWidget, Widget, WIDGETTYPE_RENDERTARGETWIDGET)
public:
    BaseWorld* m_pWorld = nullptr;
    int m_iCamera = 0;
    uint m_iState = 0xFFFFFFFFu;
};

// Renders into a texture that entities show.
class QLR_API RTTextureWidget : public Widget, public RTTextureSource {
    QLR_TYPE_INFO(RTTextureWidget, Widget, WIDGETTYPE_RTTEXTUREWIDGET)
};

} // namespace qlr
