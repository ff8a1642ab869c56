// The push button's class: the caption, its offset and alignments and the
// switch mode, the five states and the nine frame items; its styles are
// button styles with a caption offset.
#pragma once
#include "widgets/qlr_uiwidgetclass.h"

namespace qlr {

class QLR_API ButtonWidgetClass : public UIWidgetClass {
    QLR_TYPE_INFO(ButtonWidgetClass, UIWidgetClass, 3012)
public:
    enum State : uint { NORMAL, PUSHED, HIGHLIGHT, DISABLED, FOCUS };
    static uint TEXT, TEXT_OFFSET, TEXT_HALIGN, TEXT_VALIGN, SWITCH;

    ButtonWidgetClass();
    // A button style whose caption moves by the element's "VerticalOffset".
    WidgetStyle* CreateStyle(uint states, uint items, TiXmlElement* element) override;
};

} // namespace qlr
