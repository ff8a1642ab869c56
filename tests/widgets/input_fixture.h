// Widgets for the input and focus tests: a control with neighbour names, a
// window, a clock the tests step, and a recorder of the events widgets see.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_widgetclock.h"
#include "widgets/qlr_widgetevent.h"

namespace inputtest {

using namespace qlr;

// Milliseconds.
class StepClock : public WidgetClock {
public:
    uint64 GetTicks() const override { return ticks; }
    uint64 GetFrequency() const override { return 1000; }
    uint64 ticks = 10000;
};

class InputControl : public Widget {
public:
    bool IsControlClass() const override { return true; }
    CStr GetNextLeft() const override { return CStr(next[0].c_str()); }
    CStr GetNextRight() const override { return CStr(next[1].c_str()); }
    CStr GetNextUp() const override { return CStr(next[2].c_str()); }
    CStr GetNextDown() const override { return CStr(next[3].c_str()); }
    std::string next[4];
};

class InputWindow : public Widget {
public:
    bool IsWindowClass() const override { return true; }
};

// "name:Kind" per event (with the leave's widget, the focus partner, the
// button or the controller's code and value); answers as told.
class EventLog : public WidgetEventHandler {
public:
    EventLog(std::string name, std::vector<std::string>* log, bool answer = true)
        : m_Name(std::move(name)), m_pLog(log), m_bAnswer(answer)
    {
    }
    static std::string NameOf(const Widget* w) { return w ? w->GetName().cstr() : "null"; }
    bool OnEvent(const WidgetEvent& e) override
    {
        std::string text;
        char buffer[64];
        switch (e.GetTypeID()) {
        case 2: text = "Focus(" + NameOf(static_cast<const WidgetEventFocus&>(e).m_pLost) + ")"; break;
        case 3: text = "FocusLost(" + NameOf(static_cast<const WidgetEventFocusLost&>(e).m_pGained) + ")"; break;
        case 4: text = "Enter"; break;
        case 5: text = "Leave(" + NameOf(static_cast<const WidgetEventMouseLeave&>(e).m_pNow) + ")"; break;
        case 6: text = "Move"; break;
        case 8: text = "Down" + std::to_string(static_cast<const WidgetEventMouseButtonDown&>(e).m_iButton); break;
        case 9: text = "Up" + std::to_string(static_cast<const WidgetEventMouseButtonUp&>(e).m_iButton); break;
        case 10: text = "Wheel" + std::to_string(static_cast<const WidgetEventMouseWheel&>(e).m_iWheel); break;
        case 11:
            text = "Double" + std::to_string(static_cast<const WidgetEventMouseDoubleClick&>(e).m_iButton);
            break;
        case 12: text = "Click" + std::to_string(static_cast<const WidgetEventClick&>(e).m_iButton); break;
        case 16: text = "Change@" + std::to_string(e.m_iX) + "," + std::to_string(e.m_iY); break;
        case 20: {
            const auto& c = static_cast<const WidgetEventController&>(e);
            std::snprintf(buffer, sizeof(buffer), "Ctrl%u=%08X", c.m_iCode, static_cast<uint>(c.m_iValue));
            text = buffer;
            break;
        }
        default: text = "Event" + std::to_string(e.GetTypeID()); break;
        }
        m_pLog->push_back(m_Name + ":" + text);
        if (onEvent)
            onEvent(e);
        for (uint type : take) {
            if (type == e.GetTypeID())
                return true;
        }
        return m_bAnswer;
    }
    std::function<void(const WidgetEvent&)> onEvent;
    // Event types answered as handled whatever the answer.
    std::vector<uint> take;

private:
    std::string m_Name;
    std::vector<std::string>* m_pLog;
    bool m_bAnswer;
};

// Only the entries of these kinds ("name:Kind..."), in order.
inline std::vector<std::string> Only(const std::vector<std::string>& log, std::initializer_list<const char*> kinds)
{
    std::vector<std::string> out;
    for (const std::string& entry : log) {
        for (const char* kind : kinds) {
            if (entry.find(std::string(":") + kind) != std::string::npos) {
                out.push_back(entry);
                break;
            }
        }
    }
    return out;
}

struct InputFixture : ::testing::Test {
    InputFixture() : manager(nullptr, 640, 480)
    {
        IWidgetManager::ResetClickTracking();
        manager.SetClock(&clock);
    }
    ~InputFixture() override { IWidgetManager::ResetClickTracking(); }

    template <class T = Widget> T* Add(Widget* parent, const char* name, float x, float y, float w, float h)
    {
        T* widget = new T();
        widget->SetName(CStr(name));
        if (parent)
            parent->AddChild(widget, false);
        else
            manager.AddChild(widget);
        widget->SetFlags(WF_VISIBLE, false);
        widget->SetPos(Rect2D{x, y, w, h}, true);
        return widget;
    }
    EventLog* Record(Widget* w, bool answer = true)
    {
        handlers.push_back(std::make_unique<EventLog>(w->GetName().cstr(), &log, answer));
        w->SetHandler(handlers.back().get());
        return handlers.back().get();
    }
    // Left button state words.
    void Mouse(int x, int y, bool left = false, bool right = false, int wheel = 0)
    {
        const uint buttons[3] = {left ? 0x80000000u : 0u, 0u, right ? 0x80000000u : 0u};
        manager.ReportMouse(x, y, buttons, wheel, nullptr);
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    // The handlers outlive the manager's widgets.
    std::vector<std::string> log;
    std::vector<std::unique_ptr<EventLog>> handlers;
    StepClock clock;
    IWidgetManager manager;
};

} // namespace inputtest
