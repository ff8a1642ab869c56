#include "widgets/qlr_registeruiwidgets.h"

#include "core/qlr_item.h"
#include "widgets/qlr_buttonwidget.h"
#include "widgets/qlr_buttonwidgetclass.h"
#include "widgets/qlr_checkboxwidget.h"
#include "widgets/qlr_checkboxwidgetclass.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_uiwidget.h"
#include "widgets/qlr_uiwidgetclass.h"

namespace qlr {

namespace {

struct UIWidgetKinds {
    InstanceFactory<UIWidget> uiWidget{"UIWidget"};
    InstanceFactory<ButtonWidget> button{"ButtonWidget"};
    InstanceFactory<CheckBoxWidget> checkBox{"CheckBoxWidget"};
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
    manager->GetFactories().Register(kinds->button);
    manager->AddWidgetClass(new ButtonWidgetClass());
    manager->GetFactories().Register(kinds->checkBox);
    manager->AddWidgetClass(new CheckBoxWidgetClass());
}

} // namespace qlr
