#include "widgets/qlr_registeruiwidgets.h"

#include "core/qlr_item.h"
#include "widgets/qlr_baselistboxwidgetclass.h"
#include "widgets/qlr_consolewidget.h"
#include "widgets/qlr_editboxwidget.h"
#include "widgets/qlr_editboxwidgetclass.h"
#include "widgets/qlr_framewidget.h"
#include "widgets/qlr_framewidgetclass.h"
#include "widgets/qlr_genericlistboxwidget.h"
#include "widgets/qlr_genericlistboxwidgetclass.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_imagewidgetclass.h"
#include "widgets/qlr_buttonwidget.h"
#include "widgets/qlr_buttonwidgetclass.h"
#include "widgets/qlr_checkboxwidget.h"
#include "widgets/qlr_checkboxwidgetclass.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_multilinetextwidget.h"
#include "widgets/qlr_multilinetextwidgetclass.h"
#include "widgets/qlr_panelwidget.h"
#include "widgets/qlr_panelwidgetclass.h"
#include "widgets/qlr_progressbarwidget.h"
#include "widgets/qlr_progressbarwidgetclass.h"
#include "widgets/qlr_simpleprogressbarwidget.h"
#include "widgets/qlr_simpleprogressbarwidgetclass.h"
#include "widgets/qlr_sliderwidget.h"
#include "widgets/qlr_sliderwidgetclass.h"
#include "widgets/qlr_richtextwidget.h"
#include "widgets/qlr_richtextwidgetclass.h"
#include "widgets/qlr_rendertargetwidget.h"
#include "widgets/qlr_rendertargetwidgetclass.h"
#include "widgets/qlr_rttexturewidget.h"
#include "widgets/qlr_rttexturewidgetclass.h"
#include "widgets/qlr_textlistboxwidget.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_textwidgetclass.h"
#include "widgets/qlr_uiwidget.h"
#include "widgets/qlr_uiwidgetclass.h"
#include "widgets/qlr_videowidget.h"
#include "widgets/qlr_videowidgetclass.h"
#include "widgets/qlr_windowwidget.h"
#include "widgets/qlr_windowwidgetclass.h"
#include "widgets/qlr_xcomboboxwidget.h"
#include "widgets/qlr_xcomboboxwidgetclass.h"

namespace qlr {

namespace {

struct UIWidgetKinds {
    InstanceFactory<TextWidget> text{"TextWidget"};
    InstanceFactory<MultilineTextWidget> multilineText{"MultilineTextWidget"};
    InstanceFactory<RichTextWidget> richText{"RichTextWidget"};
    InstanceFactory<UIWidget> uiWidget{"UIWidget"};
    InstanceFactory<ImageWidget> image{"ImageWidget"};
    InstanceFactory<FrameWidget> frame{"FrameWidget"};
    InstanceFactory<ConsoleWidget> console{"ConsoleWidget"};
    InstanceFactory<VideoWidget> video{"VideoWidget"};
    InstanceFactory<ButtonWidget> button{"ButtonWidget"};
    InstanceFactory<CheckBoxWidget> checkBox{"CheckBoxWidget"};
    InstanceFactory<SimpleProgressBarWidget> simpleProgressBar{"SimpleProgressBarWidget"};
    InstanceFactory<ProgressBarWidget> progressBar{"ProgressBarWidget"};
    InstanceFactory<SliderWidget> slider{"SliderWidget"};
    InstanceFactory<XComboBoxWidget> comboBox{"XComboBoxWidget"};
    InstanceFactory<WindowWidget> window{"WindowWidget"};
    InstanceFactory<PanelWidget> panel{"PanelWidget"};
    InstanceFactory<EditBoxWidget> editBox{"EditBoxWidget"};
    InstanceFactory<TextListboxWidget> textListbox{"TextListboxWidget"};
    InstanceFactory<GenericListboxWidget> genericListbox{"GenericListboxWidget"};
    InstanceFactory<RenderTargetWidget> renderTarget{"RenderTargetWidget"};
    InstanceFactory<RTTextureWidget> rtTexture{"RTTextureWidget"};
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
    manager->GetFactories().Register(kinds->uiWidget);
    manager->AddWidgetClass(new UIWidgetClass());
    manager->GetFactories().Register(kinds->image);
    manager->AddWidgetClass(new ImageWidgetClass());
    manager->GetFactories().Register(kinds->frame);
    manager->AddWidgetClass(new FrameWidgetClass());
    manager->GetFactories().Register(kinds->console);
    // Layouts give the console the image widget's properties.
    manager->AddWidgetClass(new ImageWidgetClass("ConsoleWidgetClass", ConsoleWidget::CLASS_TYPE_ID));
    manager->GetFactories().Register(kinds->video);
    manager->AddWidgetClass(new VideoWidgetClass());
    manager->GetFactories().Register(kinds->button);
    manager->AddWidgetClass(new ButtonWidgetClass());
    manager->GetFactories().Register(kinds->checkBox);
    manager->AddWidgetClass(new CheckBoxWidgetClass());
    manager->GetFactories().Register(kinds->simpleProgressBar);
    manager->AddWidgetClass(new SimpleProgressBarWidgetClass());
    manager->GetFactories().Register(kinds->progressBar);
    manager->AddWidgetClass(new ProgressBarWidgetClass());
    manager->GetFactories().Register(kinds->slider);
    manager->AddWidgetClass(new SliderWidgetClass());
    manager->GetFactories().Register(kinds->comboBox);
    manager->AddWidgetClass(new XComboBoxWidgetClass());
    manager->GetFactories().Register(kinds->window);
    manager->AddWidgetClass(new WindowWidgetClass());
    manager->GetFactories().Register(kinds->panel);
    manager->AddWidgetClass(new PanelWidgetClass());
    manager->GetFactories().Register(kinds->editBox);
    manager->AddWidgetClass(new EditBoxWidgetClass());
    manager->AddWidgetClass(new BaseListboxWidgetClass());
    manager->GetFactories().Register(kinds->textListbox);
    manager->AddWidgetClass(
        new BaseListboxWidgetClass("TextListboxWidgetClass", BaseListboxWidgetClass::TEXT_LIST_TYPE_ID));
    manager->GetFactories().Register(kinds->genericListbox);
    manager->AddWidgetClass(new GenericListboxWidgetClass());
    manager->GetFactories().Register(kinds->renderTarget);
    manager->AddWidgetClass(new RenderTargetWidgetClass());
    manager->GetFactories().Register(kinds->rtTexture);
    manager->AddWidgetClass(new RTTextureWidgetClass());
}

} // namespace qlr
