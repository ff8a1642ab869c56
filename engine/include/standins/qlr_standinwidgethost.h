// The widget manager as the widgets and the widget natives use it, in the
// shape of the widget library's StandInWidgetHost: its IWidgetManager implements
// these operations when the library is written; until then the stand-in
// StandInWidgetManager does. The engine object holds it as its
// WidgetManagerService (core/qlr_services.h).
#pragma once

#include "common/qlr_strings.h"
#include "core/qlr_services.h"

namespace qlr {

class CInputStream;
class StandInWidget;
struct StandInRect;
struct WidgetFont;
struct WidgetLayout;

class QLR_API StandInWidgetHost : public WidgetManagerService {
    QLR_TYPE_INFO(StandInWidgetHost, WidgetManagerService, MODULE_WIDGETMANAGER)
public:
    using WidgetManagerService::CreateWidget;
    // A new widget of the type (WidgetTypeId; any other type is a plain
    // widget), the child of parent or, without one, a top-level widget.
    virtual StandInWidget* CreateWidget(uint type, StandInWidget* parent, const StandInRect& rect, uint flags, uint colour,
                                 int sort) = 0;
    // Reads a layout; null when the stream holds none.
    virtual WidgetLayout* LoadLayout(CInputStream& stream, void* callback) = 0;
    // The layout's widgets, the root not yet attached anywhere.
    virtual StandInWidget* CreateWidgets(WidgetLayout* layout, void* callback) = 0;
    // The widget becomes a top-level widget, or stops being one (false
    // when it was none).
    virtual void AddChild(StandInWidget* widget) = 0;
    virtual bool RemoveChild(StandInWidget* widget) = 0;
    // The first widget of that name under parent, or under every top-level
    // widget.
    virtual StandInWidget* FindWidget(StandInWidget* parent, const char* name) = 0;
    virtual bool SetActiveWindow(StandInWidget* widget, bool active) = 0;
    virtual void SetFocus(StandInWidget* widget, bool keyboard) = 0;
    virtual StandInWidget* GetFocus() const = 0;
    virtual void ReportMouse(int x, int y, const uint buttons[3], float wheel, StandInWidget* widget) = 0;
    virtual void SetMousePointer(StandInWidget* widget) = 0;
    // Answers whether the cursor was shown before.
    virtual bool ShowCursor(bool show) = 0;
    // False for an empty name.
    virtual bool LoadImageSet(const char* name) = 0;
    virtual void LoadStyles(const char* name) = 0;
    // The one font of that name and size.
    virtual WidgetFont* GetFont(const char* name, float size) = 0;
    // The text as the widgets show it, through the manager's text table.
    virtual WString ConvertText(const char* text) const = 0;
    // The manager forgets the widget and everything that pointed at it.
    virtual void Remove(StandInWidget* widget) = 0;
    // The live widget or font at that address; null for anything else.
    virtual StandInWidget* FindLive(const void* address) const = 0;
    virtual WidgetFont* FindFont(const void* address) const = 0;
};

} // namespace qlr
