// The widget event records: each names its target widget and the pointer
// position (0, 0 where the event has none) and adds its own data. The type
// number (GetTypeID) picks the handler operation that receives the record.
#pragma once
#include "core/qlr_item.h"

namespace qlr {

class Widget;

class QLR_API WidgetEvent : public BaseItem {
    QLR_TYPE_INFO(WidgetEvent, BaseItem, 0)
public:
    WidgetEvent(Widget* widget, int x, int y) : m_pWidget(widget), m_iX(x), m_iY(y) {}

    Widget* m_pWidget;
    int m_iX, m_iY;
};

#define QLR_WIDGET_EVENT(Name, Id)                                                                                  \
    class QLR_API Name : public WidgetEvent {                                                                       \
        QLR_TYPE_INFO(Name, WidgetEvent, Id)                                                                        \
    public:                                                                                                         \
        Name(Widget* widget, int x, int y) : WidgetEvent(widget, x, y) {}                                           \
    };
#define QLR_WIDGET_EVENT_1(Name, Id, Type, Field)                                                                   \
    class QLR_API Name : public WidgetEvent {                                                                       \
        QLR_TYPE_INFO(Name, WidgetEvent, Id)                                                                        \
    public:                                                                                                         \
        Name(Widget* widget, int x, int y, Type field) : WidgetEvent(widget, x, y), Field(field) {}                 \
        Type Field;                                                                                                 \
    };

QLR_WIDGET_EVENT(WidgetEventSelect, 1)
QLR_WIDGET_EVENT_1(WidgetEventFocus, 2, Widget*, m_pLost)
QLR_WIDGET_EVENT_1(WidgetEventFocusLost, 3, Widget*, m_pGained)
QLR_WIDGET_EVENT(WidgetEventMouseEnter, 4)
QLR_WIDGET_EVENT_1(WidgetEventMouseLeave, 5, Widget*, m_pNow)
QLR_WIDGET_EVENT(WidgetEventMouseMove, 6)
QLR_WIDGET_EVENT_1(WidgetEventMouseButton, 7, int, m_iButton)
QLR_WIDGET_EVENT_1(WidgetEventMouseButtonDown, 8, int, m_iButton)
QLR_WIDGET_EVENT_1(WidgetEventMouseButtonUp, 9, int, m_iButton)
QLR_WIDGET_EVENT_1(WidgetEventMouseWheel, 10, int, m_iWheel)
QLR_WIDGET_EVENT_1(WidgetEventMouseDoubleClick, 11, int, m_iButton)
QLR_WIDGET_EVENT_1(WidgetEventClick, 12, int, m_iButton)
QLR_WIDGET_EVENT_1(WidgetEventKeyDown, 13, uint, m_iKey)
QLR_WIDGET_EVENT(WidgetEventKeyUp, 14)
QLR_WIDGET_EVENT_1(WidgetEventKeyPress, 15, uint, m_iChar)
QLR_WIDGET_EVENT(WidgetEventChange, 16)
QLR_WIDGET_EVENT_1(WidgetEventSliderChange, 18, float, m_fValue)

class QLR_API WidgetEventModalResult : public WidgetEvent {
    QLR_TYPE_INFO(WidgetEventModalResult, WidgetEvent, 17)
public:
    WidgetEventModalResult(Widget* widget, int x, int y, const uint (&words)[4]) : WidgetEvent(widget, x, y)
    {
        for (uint i = 0; i < 4; ++i)
            m_Words[i] = words[i];
    }
    uint m_Words[4];
};

class QLR_API WidgetEventItemSelected : public WidgetEvent {
    QLR_TYPE_INFO(WidgetEventItemSelected, WidgetEvent, 19)
public:
    WidgetEventItemSelected(Widget* widget, uint row, uint column, uint oldRow, uint oldColumn)
        : WidgetEvent(widget, 0, 0), m_iRow(row), m_iColumn(column), m_iOldRow(oldRow), m_iOldColumn(oldColumn)
    {
    }
    uint m_iRow, m_iColumn, m_iOldRow, m_iOldColumn;
};

class QLR_API WidgetEventController : public WidgetEvent {
    QLR_TYPE_INFO(WidgetEventController, WidgetEvent, 20)
public:
    // Codes 16-19 are the directions left, right, up, down and 20 activate;
    // a negative value is a press.
    WidgetEventController(Widget* widget, uint code, int value)
        : WidgetEvent(widget, 0, 0), m_iCode(code), m_iValue(value)
    {
    }
    uint m_iCode;
    int m_iValue;
};

#undef QLR_WIDGET_EVENT
#undef QLR_WIDGET_EVENT_1

} // namespace qlr
