// One line of the live feed's status stack: a line widget made from one of
// the layout's two line templates (owned: destroyed with the line) with its
// children "<name>Text", "<name>Bar" and "<name>Icon", each optional, and
// two cached values (-1 at first) that let the panel skip texts whose
// values did not change.
#pragma once

namespace qlr {
class IWidgetManager;
class ImageWidget;
class SimpleProgressBarWidget;
class TextWidget;
class Widget;
class WidgetStyle;
} // namespace qlr

class StatusLine {
public:
    static constexpr const char* FAILED_ICON = "set:vhgui_quellar image:MarkFailed";

    StatusLine(qlr::IWidgetManager* widgets, qlr::Widget* line);
    ~StatusLine();
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    // Only with a text widget; the two values are kept.
    void SetText(const char* text, int cacheA, int cacheB);
    void SetProgress(float value);
    // An image that does not load shows the failed mark; a line without
    // an icon ignores it.
    void SetIcon(const char* image);
    void SetStyle(qlr::WidgetStyle* style);
    void SetColour(unsigned argb);

    int GetCacheA() const { return m_cacheA; }
    int GetCacheB() const { return m_cacheB; }
    qlr::Widget* GetWidget() const { return m_line; }
    qlr::TextWidget* GetTextWidget() const { return m_text; }
    qlr::SimpleProgressBarWidget* GetBar() const { return m_bar; }
    qlr::ImageWidget* GetIcon() const { return m_icon; }

private:
    qlr::IWidgetManager* m_widgets;
    qlr::Widget* m_line;
    qlr::TextWidget* m_text = nullptr;
    qlr::SimpleProgressBarWidget* m_bar = nullptr;
    qlr::ImageWidget* m_icon = nullptr;
    int m_cacheA = -1;
    int m_cacheB = -1;
};
