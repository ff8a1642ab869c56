#include "widgets/qlr_registeruiwidgets.h"

#include "core/qlr_item.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_uiwidget.h"
#include "widgets/qlr_uiwidgetclass.h"

namespace qlr {

namespace {

struct UIWidgetKinds {
    InstanceFactory<UIWidget> uiWidget{"UIWidget"};
};

} // namespace

void RegisterUIWidgets(IWidgetManager* manager)
{
    if (!manager)
        return;
    // Kept until the program ends: the manager's collection does not own them.
    static UIWidgetKinds* kinds = new UIWidgetKinds();
    manager->GetFactories().Register(kinds->uiWidget);
    manager->AddWidgetClass(new UIWidgetClass());
}

} // namespace qlr
