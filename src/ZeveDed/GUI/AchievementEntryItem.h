// One row of the achievements list: an achievement with its title, always
// two lines high.
#pragma once

#include "ZeveDed/GUI/FlexibleListboxItem.h"

struct AchievementState;

class AchievementEntryItem : public FlexibleListboxItem {
public:
    explicit AchievementEntryItem(const AchievementState* achievement)
        : FlexibleListboxItem(2), m_achievement(achievement)
    {
    }

    void GetText(qlr::String& text) const override;
    const char* const* GetParams(ParamScratch&) const override { return nullptr; }

    const AchievementState* GetAchievement() const { return m_achievement; }

private:
    const AchievementState* m_achievement;
};
