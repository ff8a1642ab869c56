// A widget manager with plain widgets, a test button kind with a class of
// its own, and a handler that records the events it sees.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_widgetclass.h"

namespace widgettest {

using namespace qlr;

// A widget kind of the tests, with its own class.
class TestButton : public Widget {
    QLR_TYPE_INFO(TestButton, Widget, 5002)
public:
    TestButton() { ++s_iLive; }
    ~TestButton() override { --s_iLive; }
    uint GetClassTypeID() const override { return 3900; }
    static inline int s_iLive = 0;
};

class TestButtonClass : public WidgetClass {
    QLR_TYPE_INFO(TestButtonClass, WidgetClass, 3900)
};

// Answers as a render-to-texture widget does: its subtree is not scaled.
class TestTextureWidget : public Widget {
    QLR_TYPE_INFO(TestTextureWidget, Widget, WIDGETTYPE_RTTEXTUREWIDGET)
};

struct WidgetFixture : ::testing::Test {
    WidgetFixture() : manager(nullptr, 1280, 720), plain("Widget"), button("TestButton"), texture("TestTexture")
    {
        manager.GetFactories().Register(plain);
        manager.GetFactories().Register(button);
        manager.GetFactories().Register(texture);
        manager.AddWidgetClass(new TestButtonClass());
    }

    Widget* Make(Widget* parent, const char* name, int sort = 0)
    {
        Widget* w = manager.Create(WIDGETTYPE_WIDGET);
        w->SetName(name);
        w->SetSort(sort, false);
        if (parent)
            parent->AddChild(w, true);
        return w;
    }

    // The names of the children, in order.
    static std::string Children(const Widget* parent)
    {
        std::string out;
        for (const Widget* w = parent->GetChildren(); w; w = w->GetSibling())
            out += std::string(out.empty() ? "" : " ") + w->GetName().cstr();
        return out;
    }

    IWidgetManager manager;
    InstanceFactory<Widget> plain;
    InstanceFactory<TestButton> button;
    InstanceFactory<TestTextureWidget> texture;
};

// Records "name:type" for each event it sees; answers true for the event
// types listed in answer.
class RecordingHandler : public WidgetEventHandler {
public:
    explicit RecordingHandler(std::string name, std::vector<std::string>* log) : m_Name(std::move(name)), m_pLog(log)
    {
    }
    bool OnEvent(const WidgetEvent& event) override
    {
        m_pLog->push_back(m_Name + ":" + std::to_string(event.GetTypeID()));
        for (uint type : answer) {
            if (type == event.GetTypeID())
                return true;
        }
        return false;
    }
    std::vector<uint> answer;

private:
    std::string m_Name;
    std::vector<std::string>* m_pLog;
};

} // namespace widgettest
