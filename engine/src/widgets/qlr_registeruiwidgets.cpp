#include "widgets/qlr_registeruiwidgets.h"

#include "core/qlr_item.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_multilinetextwidget.h"
#include "widgets/qlr_multilinetextwidgetclass.h"
#include "widgets/qlr_richtextwidget.h"
#include "widgets/qlr_richtextwidgetclass.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_textwidgetclass.h"

namespace qlr {

namespace {

struct UIWidgetKinds {
    InstanceFactory<TextWidget> text{"TextWidget"};
    InstanceFactory<MultilineTextWidget> multilineText{"MultilineTextWidget"};
    InstanceFactory<RichTextWidget> richText{"RichTextWidget"};
};

} // namespace

void RegisterUIWidgets(IWidgetManager* manager)
{
    if (!manager)
        return;
    // Kept until the program ends: the manager's collection does not own them.
    static UIWidgetKinds* kinds = new UIWidgetKinds();
    manager->GetFactories().Register(kinds->text);
    manager->AddWidgetClass(new TextWidgetClass());
    manager->GetFactories().Register(kinds->multilineText);
    manager->AddWidgetClass(new MultilineTextWidgetClass());
    manager->GetFactories().Register(kinds->richText);
    manager->AddWidgetClass(new RichTextWidgetClass());
}

} // namespace qlr
