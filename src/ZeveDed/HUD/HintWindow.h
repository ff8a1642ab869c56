// The hint window: a box of rich text with an optional picture that slides
// in from the left edge of the screen over a quarter of a second, stays for
// its display time (-1: until hidden) and slides out again, over
// "gui/layouts/hintwindow.layout" ("HintWindowText", "HintWindowImage").
// Each hint shown takes the next number of the window's counter, from 1.
#pragma once

#include "ZeveDed/Shell/ScreenHandler.h"
#include "widgets/qlr_richtextwidget.h"

namespace qlr {
class IWidgetManager;
class ImageWidget;
} // namespace qlr

class HintWindow : public ScreenHandler {
public:
    static constexpr int KIND = ID_HINT;
    static constexpr const char* LAYOUT = "gui/layouts/hintwindow.layout";
    enum State { STATE_HIDDEN = 0, STATE_SLIDING_IN = 1, STATE_SLIDING_OUT = 2, STATE_SHOWN = 3 };

    HintWindow(qlr::IWidgetManager* widgets, qlr::RichTextWidget::TagTranslator* translator);
    ~HintWindow() override;

    // False when the layout does not load.
    bool Load() override;
    bool IsBuilt() const override { return m_root != nullptr; }
    void Clear() override;
    // Lays the text (a negative width: the layout's) and the picture (none
    // when it is empty or does not load) out and starts sliding in; the
    // hint's number. The caller shows the window.
    int ShowHint(const char* text, const char* image, float displayTime, float width, const char* a1 = nullptr,
                 const char* a2 = nullptr, const char* a3 = nullptr, const char* a4 = nullptr);
    // Hidden at once, the slide ended.
    void Hide();
    // Hiding forgets the hint's number; the slide state stays.
    void SetVisible(bool visible) override;
    void Update(float timeSlice) override;
    void Reset() override { Hide(); }

    // Whether the window is shown with that hint (-1: any hint).
    bool IsHintVisible(int id) const;
    int GetState() const { return m_state; }
    int GetHintId() const { return m_hintId; }
    bool HasImage() const { return m_hasImage; }
    float GetProgress() const { return m_progress; }
    qlr::RichTextWidget* GetText() const { return m_text; }
    qlr::ImageWidget* GetImage() const { return m_image; }

private:
    // The root's x between hidden (0) and shown (1); 0 hides the window.
    void SetSlide(float p);

    qlr::IWidgetManager* m_widgets;
    qlr::RichTextWidget::TagTranslator* m_translator;
    qlr::RichTextWidget* m_text = nullptr;
    qlr::ImageWidget* m_image = nullptr;
    bool m_hasImage = false;
    float m_progress = 0.0f;
    float m_displayTime = 0.0f;
    float m_hiddenOffset = 0.0f;
    float m_defaultTextWidth = 0.0f;
    float m_shownX = 0.0f;
    int m_state = STATE_HIDDEN;
    int m_hintId = 0;
    int m_lastHintNumber = 0;
};
