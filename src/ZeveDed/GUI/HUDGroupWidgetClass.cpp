#include "ZeveDed/GUI/HUDGroupWidgetClass.h"

HUDGroupWidgetClass::HUDGroupWidgetClass()
{
    static const char* const states[] = {"Normal", nullptr};
    static const char* const images[] = {"LeftTop", "RightTop", "RightBottom", "LeftBottom", nullptr};
    SetStates(states);
    SetImages(images);
}
