// The achievements with an icon and a two-line title each; those not yet
// earned are drawn at alpha 0x4f.
#pragma once

#include "ZeveDed/GUI/FlexibleListboxWidget.h"

struct AchievementState;

class AchievementsWidget : public FlexibleListboxWidget {
    QLR_TYPE_INFO(AchievementsWidget, FlexibleListboxWidget, 276)
public:
    static constexpr qlr::uint EarnedColour = 0xffffffffu;
    static constexpr qlr::uint UnearnedColour = 0x4fffffffu;

    AchievementsWidget() = default;
    ~AchievementsWidget() override;

    // The achievement (kept by the achievements, not owned) at the top when
    // atFront is set and the list holds entries, else at the end; runs the
    // layout pass. The answer is its index.
    qlr::uint AddAchievement(const AchievementState* achievement, bool atFront);

    FlexibleListboxRow* CreateRow() override;
    void UpdateRowColours() override;
};
