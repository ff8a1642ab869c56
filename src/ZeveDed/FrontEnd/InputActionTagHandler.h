// Expands the rich-text tag "inputaction": the action named by its "id"
// becomes the image of its controller binding when the game prefers the
// controller and the binding has one, else orange text of the binding's key
// with its modifier. Other tags are left to the widget.
#pragma once

#include "widgets/qlr_richtextwidget.h"

class InputActionTagHandler : public qlr::RichTextWidget::TagTranslator {
public:
    bool Translate(qlr::SString<64>& name, qlr::Array<qlr::RichTextWidget::RichTextAttribute>& attributes) override;
    // The unit mask of the controlled unit's script class: 1024 Character,
    // 2048 GroundVehicle, 4096 Aircraft, 8192 NavalVehicle, else 0.
    static unsigned UnitMask();
};
