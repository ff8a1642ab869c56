// Stand-in: the widget manager until the widget library is written. It
// makes the console widget the engine object asks for and the script
// widgets the widget natives make, keeps them, and records what it is asked
// (CallRecord), so that a run without a window can be checked. Chosen by
// its module maker (MODULE_WIDGETMANAGER); the widget library's
// IWidgetManager replaces it.
#pragma once

#include <utility>
#include <vector>

#include "common/qlr_strings.h"
#include "standins/qlr_callrecord.h"
#include "standins/qlr_standinrect.h"
#include "standins/qlr_standinconsolewidget.h"
#include "standins/qlr_standinwidgethost.h"

namespace qlr {

class QLR_API StandInWidgetManager : public StandInWidgetHost, public CallRecord {
public:
    StandInWidgetManager();
    ~StandInWidgetManager() override;

    // --- the engine object's face
    void UpdateWidgets(uint width, uint height) override;
    RenderFont* LoadDefaultFont(const char* name) override;
    // Only the console widget, once.
    WidgetService* CreateWidget(uint type, WidgetService* parent, const WidgetRect& rect, uint flags, uint colour,
                                int sort) override;
    void RenderWidgets() override { Record("RenderWidgets"); }
    void GetLastMousePos(int* x, int* y) override
    {
        *x = m_iMouseX;
        *y = m_iMouseY;
    }
    int m_iMouseX = 0;
    int m_iMouseY = 0;

    StandInConsoleWidget* m_pConsole = nullptr;
    WidgetRect m_ConsoleRect = {};
    uint m_iConsoleFlags = 0;
    uint m_iConsoleColour = 0;
    int m_iConsoleSort = 0;

    // --- the script widgets
    StandInWidget* CreateWidget(uint type, StandInWidget* parent, const StandInRect& rect, uint flags, uint colour, int sort) override;
    // A layout holds a "type name" per line, the first line the root; null
    // when the text is empty or a line is not of that form.
    WidgetLayout* LoadLayout(CInputStream& stream, void* callback) override;
    StandInWidget* CreateWidgets(WidgetLayout* layout, void* callback) override;
    void AddChild(StandInWidget* widget) override;
    bool RemoveChild(StandInWidget* widget) override;
    StandInWidget* FindWidget(StandInWidget* parent, const char* name) override;
    bool SetActiveWindow(StandInWidget* widget, bool active) override;
    void SetFocus(StandInWidget* widget, bool keyboard) override;
    StandInWidget* GetFocus() const override { return m_pFocus; }
    void ReportMouse(int x, int y, const uint buttons[3], float wheel, StandInWidget* widget) override;
    void SetMousePointer(StandInWidget* widget) override;
    bool ShowCursor(bool show) override;
    bool LoadImageSet(const char* name) override;
    void LoadStyles(const char* name) override;
    WidgetFont* GetFont(const char* name, float size) override;
    // The text table's entry for a text that is a key of it, else the text
    // itself.
    WString ConvertText(const char* text) const override;
    void SetTextEntry(const char* key, const char* text);
    void Remove(StandInWidget* widget) override;
    StandInWidget* FindLive(const void* address) const override;
    WidgetFont* FindFont(const void* address) const override;
    uint GetNumWidgets() const { return static_cast<uint>(m_Widgets.size()); }
    // Every script widget and font goes.
    void DestroyWidgets();

    StandInWidget* m_pFocus = nullptr;
    StandInWidget* m_pActiveWindow = nullptr;
    StandInWidget* m_pMousePointer = nullptr;
    bool m_bCursorShown = true;
    int m_iReportX = 0, m_iReportY = 0;
    uint m_ReportButtons[3] = {};
    float m_fReportWheel = 0.0f;
    StandInWidget* m_pReportWidget = nullptr;
    String m_LastImageSet;
    String m_LastStyles;
    std::vector<StandInWidget*> m_Roots;

private:
    std::vector<StandInWidget*> m_Widgets;
    std::vector<WidgetFont*> m_Fonts;
    std::vector<std::pair<String, String>> m_TextTable;
};

} // namespace qlr
