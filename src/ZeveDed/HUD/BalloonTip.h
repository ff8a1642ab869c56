// The balloon tip: a tooltip of rich text that follows the pointer on the
// strategic map, 22 units below and right of it and flipped to the other
// side at the screen's right or bottom edge, over
// "gui/layouts/balloon_tip.layout" ("BalloonTipText"). An empty text hides
// it.
#pragma once

#include "ZeveDed/Shell/ScreenHandler.h"
#include "widgets/qlr_richtextwidget.h"

namespace qlr {
class IWidgetManager;
}

class BalloonHost;

class BalloonTip : public ScreenHandler {
public:
    static constexpr int KIND = ID_BALLOON;
    static constexpr const char* LAYOUT = "gui/layouts/balloon_tip.layout";
    static constexpr float MARGIN = 8.0f;
    static constexpr float POINTER_OFFSET = 22.0f;

    BalloonTip(qlr::IWidgetManager* widgets, qlr::RichTextWidget::TagTranslator* translator,
               const BalloonHost* host);
    ~BalloonTip() override;

    // False when the layout does not load.
    bool Load() override;
    bool IsBuilt() const override { return m_root != nullptr; }
    void Clear() override;
    void SetText(const char* text, const char* a1 = nullptr, const char* a2 = nullptr, const char* a3 = nullptr,
                 const char* a4 = nullptr);
    // Hides the balloon when the game does not allow it, else places it by
    // the pointer.
    void Update(float timeSlice) override;
    void Reset() override { SetVisible(false); }

    qlr::RichTextWidget* GetText() const { return m_text; }
    float GetContentWidth() const { return m_contentWidth; }

private:
    qlr::IWidgetManager* m_widgets;
    qlr::RichTextWidget::TagTranslator* m_translator;
    const BalloonHost* m_host;
    qlr::RichTextWidget* m_text = nullptr;
    int m_lineCount = 1;
    float m_contentWidth = 32.0f;
    float m_layoutWidth = 32.0f;
};
