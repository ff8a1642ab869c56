// The widget manager as the engine and the widgets see it: the module that
// owns the widget classes, every live widget and the top-level widgets, the
// physical and workspace sizes, and the expansion of texts through the
// string table. IWidgetManager implements it.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_strings.h"
#include "core/qlr_services.h"
#include "math/qlr_rect2d.h"

namespace qlr {

class CInputStream;
class COutputStream;
class LayerLoadCallback;
class RenderFont;
class StringTable;
class Widget;
class WidgetClass;
class WidgetSource;

class QLR_API WidgetManager : public WidgetManagerService {
    QLR_TYPE_INFO(WidgetManager, WidgetManagerService, MODULE_WIDGETMANAGER)
public:
    using WidgetManagerService::CreateWidget;

    void OnResize(uint width, uint height, bool) override { UpdateWidgets(width, height); }

    // Focus, active window, pointer and cursor.
    virtual bool SetActiveWindow(Widget* widget, bool searchAgain) = 0;
    virtual void SetFocus(Widget* widget, bool immediate) = 0;
    // The pointer at (x, y) with the three buttons' states and the wheel.
    virtual void ReportMouse(int x, int y, const uint buttons[3], int wheel, Widget* root) = 0;
    virtual void SetMousePointer(Widget* widget) = 0;
    // Answers what the renderer's cursor answers (whether it showed before).
    virtual bool ShowCursor(bool show) = 0;
    // Fonts, image sets and styles.
    virtual bool LoadImageSet(CStr name) = 0;
    virtual RenderFont* GetFont(CStr name, float scale) = 0;
    virtual void LoadStyles(CStr name) = 0;

    virtual void AddWidgetClass(WidgetClass* cls) = 0;
    // The class registered as name + "Class".
    virtual WidgetClass* FindWidgetClass(CStr name) = 0;
    virtual WidgetSource* LoadLayout(CInputStream& stream, LayerLoadCallback* callback) = 0;
    virtual bool SaveLayout(COutputStream& stream, const WidgetSource* root,
                            const Array<CStr>* imageSets) const = 0;
    virtual Widget* CreateWidgets(WidgetSource* source, LayerLoadCallback* callback) = 0;
    virtual Widget* Create(WidgetClass* cls) = 0;
    virtual Widget* Create(CStr name) = 0;
    virtual Widget* Create(uint typeId) = 0;
    virtual void SetWorkspaceSize(uint width, uint height) = 0;
    virtual void SetSafeZone(bool keep) = 0;
    virtual Widget* CreateWidget(uint type, Widget* parent, const Rect2D& rect, uint flags, uint colour,
                                 int sort) = 0;
    virtual void AddChild(Widget* widget) = 0;
    virtual bool RemoveChild(Widget* widget) = 0;
    virtual Widget* FindWidget(Widget* parent, CStr path) = 0;
    virtual Widget* FindRecursively(Widget* start, CStr name) = 0;
    virtual WidgetClass* GetWidgetClass(uint index) = 0;
    virtual uint GetNumWidgetClasses() = 0;

    int GetWidth() const { return m_iWidth; }
    int GetHeight() const { return m_iHeight; }
    int GetWorkspaceWidth() const { return m_iWorkspaceWidth; }
    int GetWorkspaceHeight() const { return m_iWorkspaceHeight; }
    bool KeepSafeZone() const { return m_bKeepSafeZone; }
    StringTable* GetStringTable() const { return m_pStringTable; }
    // The table "#id" texts are looked up in (one reference taken, the
    // one held before given back); null leaves the ids as they are.
    void SetStringTable(StringTable* strings);
    Widget* GetModal() const { return m_pModal; }
    Widget* GetActiveWindow() const { return m_pActiveWindow; }
    Widget* GetFocus() const { return m_pFocus; }
    Widget* GetWidgetUnderCursor() const { return m_pUnderCursor; }
    Widget* GetWidgetOnMouseDown(uint button) const { return button < 3 ? m_pOnMouseDown[button] : nullptr; }
    void SetCaptureMouse(Widget* widget) { m_pCapture = widget; }
    Widget* GetCaptureMouse() const { return m_pCapture; }
    void SetTransitionSpeed(uint speed) { m_iTransitionSpeed = speed; }
    bool EnableRenderTargetClear(bool enable)
    {
        const bool before = m_bRenderTargetClear;
        m_bRenderTargetClear = enable;
        return before;
    }
    bool IsRenderTargetClearEnabled() const { return m_bRenderTargetClear; }

    // Expands the text into out: "#id" becomes the string table's text
    // (markup tags "<...>/" dropped) and "%1" to "%9" the values (a
    // null-terminated list, or null), both in the text and in the localised
    // texts it names. Values are inserted as they are: what they hold is
    // never expanded.
    void TranslateString(WString& out, const char* text, const char* const* values) const;

protected:
    int m_iWidth = 0, m_iHeight = 0;
    StringTable* m_pStringTable = nullptr;
    RenderFont* m_pDefaultFont = nullptr;
    Widget* m_pActiveWindow = nullptr;
    Widget* m_pFocus = nullptr;
    Widget* m_pCapture = nullptr;
    Widget* m_pUnderCursor = nullptr;
    Widget* m_pOnMouseDown[3] = {};
    Widget* m_pModal = nullptr;
    uint m_iTransitionSpeed = 10;
    bool m_bRenderTargetClear = false;
    bool m_bKeepSafeZone = false;
};

} // namespace qlr
