// A line of the scrolling credits: its offset from the start of the credits
// and its height in pixels, and its widget while it is on screen. The kinds
// make their own widget.
#pragma once

namespace qlr {
class IWidgetManager;
class Widget;
} // namespace qlr

class CreditsLine {
public:
    CreditsLine(int top, int height) : m_top(top), m_height(height) {}
    virtual ~CreditsLine();
    virtual bool IsTextLine() const { return false; }
    virtual bool IsImageLine() const { return false; }
    // Makes the line's widget under the parent at (0, 0).
    virtual qlr::Widget* CreateWidget(qlr::IWidgetManager* widgets, qlr::Widget* parent, int screenWidth) = 0;
    virtual int GetWidth(int screenWidth) const = 0;
    void DestroyWidget();

    int m_top;
    int m_height;
    qlr::Widget* m_widget = nullptr;
};
