// The notification panel of an earned achievement: the layout
// "gui/layouts/achievement_info.layout" in the widget workspace with the
// achievement's title ("AchievementTitle") and icon ("AchievementIcon"),
// sliding in from the left of the screen to its layout position.
#pragma once

#include "ZeveDed/Shell/VHAchievements.h"

namespace qlr {
class ImageWidget;
class MultilineTextWidget;
class Widget;
} // namespace qlr

namespace frontend {

class AchievementInfoPanel : public AchievementPanel {
public:
    ~AchievementInfoPanel() override;

    // Makes the panel when there is none; false (and no panel) when the
    // layout does not load or has no title.
    bool Show(const AchievementDefinition& definition) override;
    // x from just left of the screen (0) to the layout's position (1).
    void SetProgress(float t) override;
    // Destroys the panel with its children.
    void Hide() override;

    qlr::Widget* GetRoot() const { return m_root; }

private:
    qlr::Widget* m_root = nullptr;
    qlr::MultilineTextWidget* m_title = nullptr;
    qlr::ImageWidget* m_icon = nullptr;
    float m_width = 0.0f;
    float m_x = 0.0f;
};

} // namespace frontend
