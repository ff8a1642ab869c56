// Stand-ins for the modules the engine drives before the real ones are
// written: a widget manager with its console and the script widgets. Each
// records what it is asked, in order, as a text of names separated by ';',
// so a run without a window can be checked. The real modules replace them.
#pragma once
#include <vector>

#include "common/qlr_strings.h"
#include "core/qlr_services.h"
#include "standins/qlr_widgetstandin.h"

namespace qlr {

// The calls a stand-in received.
class QLR_API CallRecord {
public:
    void Record(const char* call)
    {
        m_Calls += call;
        m_Calls += ";";
    }
    const char* GetCalls() const { return m_Calls.cstr(); }
    void ClearCalls() { m_Calls.Empty(); }

private:
    BaseString<CStrTraits> m_Calls;
};

class QLR_API StandInConsoleWidget : public ConsoleWidgetService, public CallRecord {
public:
    bool LoadImageFile(int index, const char* image, bool flag) override;
    void AddString(const char* line) override;
    BaseString<CStrTraits> m_LastLine;
    uint m_iLines = 0;
};

class CInputStream;

class QLR_API StandInWidgetManager : public WidgetManagerService, public CallRecord {
    QLR_TYPE_INFO(StandInWidgetManager, WidgetManagerService, TYPEID_STANDINWIDGETMANAGER)
public:
    StandInWidgetManager();
    ~StandInWidgetManager() override;
    void UpdateWidgets(uint width, uint height) override;
    RenderFont* LoadDefaultFont(const char* name) override;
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
    // A new widget of the type (see WidgetTypeId; any other type is a
    // plain widget), the child of parent or, without one, a root.
    Widget* CreateWidget(uint type, Widget* parent, const Rect2D& rect, uint flags, uint colour, int sort);
    // Reads a layout ("type name" per line, the first line the root);
    // null when the text is empty or a line is not of that form.
    WidgetLayout* LoadLayout(CInputStream& stream, void* callback);
    // The layout's widgets, the root not yet attached anywhere.
    Widget* CreateWidgets(WidgetLayout* layout, void* callback);
    // The widget becomes a root.
    void AddChild(Widget* widget);
    // The first widget of that name under parent, or under every root.
    Widget* FindWidget(Widget* parent, const char* name);
    bool SetActiveWindow(Widget* widget, bool active);
    void SetFocus(Widget* widget, bool keyboard);
    void ReportMouse(int x, int y, const uint buttons[3], float wheel, Widget* widget);
    void SetMousePointer(Widget* widget);
    // Answers whether the cursor was shown before.
    bool ShowCursor(bool show);
    // False for an empty name.
    bool LoadImageSet(const char* name);
    void LoadStyles(const char* name);
    // The one font of that name and size.
    WidgetFont* GetFont(const char* name, float size);
    // The text as the widgets show it: the text table's entry for a text
    // that is a key of it, else the text itself.
    WString ConvertText(const char* text) const;
    void SetTextEntry(const char* key, const char* text);

    // The live widget or font at that address; null for anything else.
    Widget* FindLive(const void* address) const;
    WidgetFont* FindFont(const void* address) const;
    // Called by Widget::DestroyWithChildren: the manager forgets the
    // widget and everything that pointed at it.
    void Forget(Widget* widget);
    uint GetNumWidgets() const { return static_cast<uint>(m_Widgets.size()); }
    // Every script widget and font goes.
    void DestroyWidgets();

    Widget* m_pFocus = nullptr;
    Widget* m_pActiveWindow = nullptr;
    Widget* m_pMousePointer = nullptr;
    bool m_bCursorShown = true;
    int m_iReportX = 0, m_iReportY = 0;
    uint m_ReportButtons[3] = {};
    float m_fReportWheel = 0.0f;
    Widget* m_pReportWidget = nullptr;
    String m_LastImageSet;
    String m_LastStyles;
    std::vector<Widget*> m_Roots;

private:
    std::vector<Widget*> m_Widgets;
    std::vector<WidgetFont*> m_Fonts;
    std::vector<std::pair<String, String>> m_TextTable;
};

} // namespace qlr
