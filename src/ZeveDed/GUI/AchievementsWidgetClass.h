// The class layouts name for the achievements list: the variable-height
// list's properties, states and images.
#pragma once
#include "ZeveDed/GUI/FlexibleListboxWidgetClass.h"

class AchievementsWidgetClass : public FlexibleListboxWidgetClass {
    QLR_TYPE_INFO(AchievementsWidgetClass, FlexibleListboxWidgetClass, 3030)
};
