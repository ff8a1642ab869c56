// Script handlers of widget events: each handler answers through the
// methods of its own script class.
#include "scriptapi_fixture.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_scriptedwidgeteventhandler.h"
#include "widgets/qlr_widget.h"

namespace qlr_test {

namespace {

const char* kHandlers =
    "class widget\n{\n}\n"
    "class ScriptedWidgetEventHandler\n{\n}\n"
    "int clicks;\n"
    "int seconds;\n"
    "int lastType;\n"
    "int keyX;\n"
    "int keyY;\n"
    "class First extends ScriptedWidgetEventHandler\n{\n"
    " int OnClick(widget w, int x, int y, int button)\n {\n  clicks = clicks + 1;\n  return 1;\n }\n"
    "}\n"
    "class Second extends ScriptedWidgetEventHandler\n{\n"
    " int Unrelated()\n {\n  return 0;\n }\n"
    " int OnKeyPress(widget w, int x, int y)\n {\n  keyX = x + 7;\n  keyY = y + 9;\n  return 0;\n }\n"
    " int OnClick(widget w, int x, int y, int button)\n {\n  seconds = seconds + 10 + button;\n  return 1;\n }\n"
    "}\n"
    "class Quiet extends ScriptedWidgetEventHandler\n{\n}\n"
    "class Catcher extends ScriptedWidgetEventHandler\n{\n"
    " int OnEvent(int type, widget w, int x, int y)\n {\n  lastType = type;\n  return 1;\n }\n"
    " int OnClick(widget w, int x, int y, int button)\n {\n  clicks = 100;\n  return 1;\n }\n"
    "}\n"
    "First first;\nSecond second;\nQuiet quiet;\nCatcher catcher;\n"
    "void main()\n{\n first = new First;\n second = new Second;\n quiet = new Quiet;\n catcher = new Catcher;\n}\n";

class ScriptedHandlerTest : public ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        ASSERT_TRUE(Load(kHandlers)) << LogText();
        ASSERT_TRUE(Run());
        manager = new IWidgetManager(nullptr, 640, 480);
        manager->GetFactories().Register(plain);
        window = manager->Create(Widget::TYPE_ID);
        button = manager->Create(Widget::TYPE_ID);
        window->AddChild(button, true);
    }
    void TearDown() override
    {
        delete manager;
        ScriptAPITest::TearDown();
    }
    ScriptedWidgetEventHandler* Handler(const char* name)
    {
        return static_cast<ScriptedWidgetEventHandler*>(static_cast<Instance*>(Global(name)->value.p));
    }

    InstanceFactory<Widget> plain{"Widget"};
    IWidgetManager* manager = nullptr;
    Widget* window = nullptr;
    Widget* button = nullptr;
};

TEST_F(ScriptedHandlerTest, EachHandlerAnswersThroughItsOwnClass)
{
    button->SetHandler(Handler("first"));
    EXPECT_TRUE(button->HandleEvent(WidgetEventClick(button, 1, 2, 0)));
    EXPECT_EQ(IntOf("clicks"), 1);

    // The second class keeps its click handler elsewhere than the first.
    button->SetHandler(Handler("second"));
    EXPECT_TRUE(button->HandleEvent(WidgetEventClick(button, 1, 2, 2)));
    EXPECT_EQ(IntOf("seconds"), 12);
    EXPECT_EQ(IntOf("clicks"), 1);

    // A key press passes the widget and the two position words (0 for
    // keys); answering 0 lets it climb.
    EXPECT_FALSE(button->HandleEvent(WidgetEventKeyPress(button, 0, 0, 'a')));
    EXPECT_EQ(IntOf("keyX"), 7);
    EXPECT_EQ(IntOf("keyY"), 9);
}

TEST_F(ScriptedHandlerTest, AMethodTheClassLacksHandlesNothingAndTheEventClimbs)
{
    button->SetHandler(Handler("quiet"));
    window->SetHandler(Handler("first"));
    EXPECT_TRUE(button->HandleEvent(WidgetEventClick(button, 0, 0, 0)));
    EXPECT_EQ(IntOf("clicks"), 1);
    EXPECT_FALSE(button->HandleEvent(WidgetEventMouseMove(button, 0, 0)));
}

TEST_F(ScriptedHandlerTest, OnEventAnsweringFirstKeepsTheOperationFromRunning)
{
    button->SetHandler(Handler("catcher"));
    EXPECT_TRUE(button->HandleEvent(WidgetEventClick(button, 0, 0, 0)));
    EXPECT_EQ(IntOf("lastType"), 12);
    EXPECT_EQ(IntOf("clicks"), 0);
}

} // namespace

} // namespace qlr_test
