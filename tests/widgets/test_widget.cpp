#include <cmath>

#include "support/log_capture.h"
#include "widget_fixture.h"
#include "widgets/qlr_widgetref.h"
#include "widgets/qlr_widgetsource.h"
#include "support/identity.h"

namespace widgettest {

using WidgetTree = WidgetFixture;

TEST_F(WidgetTree, ChildrenStandBySortWithTiesInTheOrderAdded)
{
    Widget* parent = Make(nullptr, "parent");
    Make(parent, "a", 5);
    Make(parent, "b", 1);
    Make(parent, "c", 5);
    Make(parent, "d", 3);
    EXPECT_EQ(Children(parent), "b d a c");

    // Adding a child that is already there changes nothing, even when its
    // sort value no longer fits; SetSort moves it.
    Widget* b = parent->FindWidget("b");
    manager.GetMutex().Lock();
    parent->AddChild(b, false);
    manager.GetMutex().Unlock();
    EXPECT_EQ(Children(parent), "b d a c");
    b->SetSort(4, false);
    EXPECT_EQ(Children(parent), "d b a c");

    // The top-level list follows the same rule.
    Widget* first = Make(nullptr, "first", 2);
    Widget* second = Make(nullptr, "second", 2);
    Widget* low = Make(nullptr, "low", 1);
    manager.AddChild(first);
    manager.AddChild(second);
    manager.AddChild(low);
    manager.AddChild(first);
    std::string top;
    for (Widget* w = manager.GetFirstChild(); w; w = w->GetSibling())
        top += std::string(w->GetName().cstr()) + " ";
    EXPECT_EQ(top, "low first second ");
}

TEST_F(WidgetTree, ThreeDottedPathRules)
{
    // Panel1 { Button1, OK { Inner } }, Panel2 { Cancel }
    Widget* root = Make(nullptr, "root");
    manager.AddChild(root);
    Widget* panel1 = Make(root, "Panel1");
    Widget* button1 = Make(panel1, "Button1");
    Widget* ok = Make(panel1, "OK");
    Widget* inner = Make(ok, "Inner");
    Widget* panel2 = Make(root, "Panel2");
    Widget* cancel = Make(panel2, "Cancel");

    struct Case {
        const char* path;
        Widget* widget; // Widget::FindWidget on root: every segment a prefix
        Widget* manager; // the manager below root: the last segment exact
    } cases[] = {
        {"Panel", panel1, nullptr},  {"Panel1", panel1, panel1}, {"Panel.OK", ok, ok},
        {"Panel.Button", button1, nullptr}, {"Panel.", button1, nullptr}, {"Panel1.OK.", inner, nullptr},
        {"Panel2.Cancel", cancel, cancel},  {"Nothing", nullptr, nullptr}, {"", panel1, panel1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(identity::SerialOf(root->FindWidget(c.path)), identity::SerialOf(c.widget)) << c.path;
        EXPECT_EQ(identity::SerialOf(manager.FindWidget(root, c.path)), identity::SerialOf(c.manager)) << c.path;
    }
    // Without a parent the manager starts at the top-level list.
    EXPECT_EQ(identity::SerialOf(manager.FindWidget(nullptr, "root.Panel1.OK")), identity::SerialOf(ok));
    EXPECT_EQ(manager.FindWidget(nullptr, "ro"), nullptr);
    EXPECT_EQ(identity::SerialOf(manager.FindWidget(nullptr, "ro.Panel2")), identity::SerialOf(panel2));

    // A source tree's path starts with the source itself and its siblings.
    WidgetClass* cls = manager.FindWidgetClass("Widget");
    auto* sroot = new WidgetSource(cls);
    sroot->SetName("root");
    auto* spanel = new WidgetSource(cls);
    spanel->SetName("Panel1");
    auto* sok = new WidgetSource(cls);
    sok->SetName("OK");
    sroot->AddChild(spanel);
    spanel->AddChild(sok);
    // The source found, by its name (each is named once here).
    const auto found = [sroot](const char* path) {
        const WidgetSource* source = sroot->FindWidget(CStr(path));
        return source ? std::string(source->GetName().cstr()) : std::string("none");
    };
    EXPECT_EQ(found("root.Panel.OK"), "OK");
    EXPECT_EQ(sroot->FindWidget("Panel1"), nullptr);
    EXPECT_EQ(found(""), "root");
    EXPECT_EQ(found("root.Panel1."), "OK");
    EXPECT_EQ(sroot->FindWidget("root.Panel1.OK."), nullptr);
    delete sroot;
}

TEST_F(WidgetTree, NameSearchesVisitAChildBeforeItsSubtreeAndTheSubtreeBeforeTheNextChild)
{
    Widget* root = Make(nullptr, "root");
    Widget* a = Make(root, "a");
    Widget* deep = Make(a, "x");
    Make(root, "x");
    EXPECT_EQ(identity::SerialOf(root->FindAnyWidget("x")), identity::SerialOf(deep));
    EXPECT_EQ(root->FindAnyWidget("root"), nullptr);
    EXPECT_EQ(root->FindAnyWidget(CStr(nullptr)), nullptr);
    EXPECT_EQ(identity::SerialOf(manager.FindRecursively(root, "root")), identity::SerialOf(root));
    EXPECT_EQ(manager.FindRecursively(deep, "a"), nullptr);
}

TEST_F(WidgetTree, DestroyDetachesTheChildrenAndDestroyWithChildrenFreesTheSubtree)
{
    Widget* root = Make(nullptr, "root");
    Widget* child = Make(root, "child");
    const uint live = manager.GetNumLiveWidgets();
    root->Destroy();
    EXPECT_EQ(manager.GetNumLiveWidgets(), live - 1);
    EXPECT_TRUE(manager.IsLive(child));
    EXPECT_EQ(child->GetParent(), nullptr);

    const int before = TestButton::s_iLive;
    Widget* top = manager.Create("TestButton");
    top->AddChild(manager.Create("TestButton"), false);
    top->GetChildren()->AddChild(manager.Create("TestButton"), false);
    manager.AddChild(top);
    EXPECT_EQ(TestButton::s_iLive, before + 3);
    top->DestroyWithChildren();
    EXPECT_EQ(TestButton::s_iLive, before);
    EXPECT_EQ(manager.GetFirstChild(), nullptr);
}

// A kept widget is let go of once it ends, also when the next widget of
// its class is made in its memory (script instances are pooled).
TEST_F(WidgetTree, AKeptWidgetIsNotTakenForOneMadeInItsMemory)
{
    Widget* old = manager.Create("TestButton");
    ASSERT_NE(old, nullptr);
    const WidgetRef kept(old);
    ASSERT_NE(kept.Get(&manager), nullptr);
    old->DestroyWithChildren();
    Widget* next = manager.Create("TestButton");
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(kept.IsSet());
    EXPECT_EQ(kept.Get(&manager), nullptr);
    EXPECT_NE(WidgetRef(next).Get(&manager), nullptr);
    next->DestroyWithChildren();
}

TEST_F(WidgetTree, AWidgetDestroyedUnderLockIsUnregisteredAtOnceAndFreedAtUnlock)
{
    const int before = TestButton::s_iLive;
    Widget* w = manager.Create("TestButton");
    manager.AddChild(w);
    manager.SetCaptureMouse(w);
    manager.Lock();
    manager.Lock();
    w->Destroy();
    EXPECT_FALSE(manager.IsLive(w));
    EXPECT_EQ(manager.GetFirstChild(), nullptr);
    EXPECT_EQ(manager.GetCaptureMouse(), nullptr);
    EXPECT_EQ(TestButton::s_iLive, before + 1);
    manager.Unlock();
    EXPECT_EQ(TestButton::s_iLive, before + 1);
    manager.Unlock();
    EXPECT_EQ(TestButton::s_iLive, before);
}

TEST_F(WidgetTree, FlagsAndVisibility)
{
    Widget* parent = Make(nullptr, "p");
    Widget* child = Make(parent, "c");
    parent->SetFlags(WF_VISIBLE);
    EXPECT_EQ(child->_Show(1), 0);
    EXPECT_TRUE(child->IsVisibleHierarchy());
    EXPECT_EQ(parent->_Show(0), 1);
    EXPECT_FALSE(child->IsVisibleHierarchy());
    EXPECT_EQ(child->_Enable(0), 1);
    EXPECT_TRUE(child->IsFlagSet(WF_DISABLED));
    EXPECT_EQ(child->_Enable(1), 0);
    EXPECT_EQ(child->SetFlags(0x40000), WF_VISIBLE);
    EXPECT_EQ(child->ClearFlags(0x40000), WF_VISIBLE | 0x40000u);
}

TEST_F(WidgetTree, ColoursWrapThroughAWideInteger)
{
    Widget* w = Make(nullptr, "w");
    struct Case {
        FColor colour;
        uint packed;
    } cases[] = {
        {{1.0f, 0.0f, 0.0f, 1.0f}, 0xFFFF0000u},
        {{1.5f, 0.0f, 0.0f, 1.0f}, 0xFF7E0000u}, // 382 mod 256
        {{-0.5f, 0.0f, 0.0f, 0.0f}, 0x00810000u}, // -127 mod 256
        {{1e30f, 0.0f, 0.0f, 0.0f}, 0x00000000u},
    };
    for (const Case& c : cases) {
        w->SetFColor(c.colour);
        EXPECT_EQ(w->GetColor(), c.packed) << c.colour.r;
    }
    w->SetColor(0x00123456);
    w->SetAlpha(0.5f);
    EXPECT_EQ(w->GetColor(), 0x7F123456u);
    EXPECT_FLOAT_EQ(w->GetFColor().a, 127.0f / 255.0f);
}

TEST_F(WidgetTree, ASourceWithNothingSetGivesTheWidgetDefaults)
{
    WidgetSource source(manager.FindWidgetClass("Widget"));
    source.SetName("plain");
    Widget* w = manager.CreateWidgets(&source, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->GetName().cstr(), "plain");
    EXPECT_EQ(w->GetFlags(), WF_VISIBLE | WF_CLIPCHILDREN);
    EXPECT_EQ(w->GetSize().x, 1.0f);
    EXPECT_EQ(w->GetSize().y, 1.0f);
    EXPECT_EQ(w->GetColor(), 0xFFFFFFFFu);
    // The class the manager registered under the name: the one named so,
    // and one the manager took in.
    ASSERT_NE(w->GetClass(), nullptr);
    EXPECT_STREQ(w->GetClass()->GetName().cstr(), manager.FindWidgetClass("Widget")->GetName().cstr());
    EXPECT_NE(w->GetClass()->GetManager(), nullptr);
}

TEST_F(WidgetTree, ClassesAreFoundByTheirWidgetsName)
{
    EXPECT_NE(manager.FindWidgetClass("TestButton"), nullptr);
    EXPECT_EQ(manager.FindWidgetClass("TestButtonClass"), nullptr);
    ASSERT_NE(manager.FindWidgetClass(3900u), nullptr);
    EXPECT_STREQ(manager.FindWidgetClass(3900u)->GetName().cstr(), "TestButton");
    EXPECT_EQ(manager.FindWidgetClass(3900u)->GetTypeID(), 3900u);
    EXPECT_STREQ(manager.FindWidgetClass("TestButton")->GetName().cstr(), "TestButton");
    EXPECT_STREQ(manager.FindWidgetClass("Widget")->GetName().cstr(), "Widget");
    // A button made by type id gets its own class; an unknown id gives null.
    Widget* b = manager.Create(5002u);
    ASSERT_NE(b->GetClass(), nullptr);
    EXPECT_STREQ(b->GetClass()->GetName().cstr(), "TestButton");
    EXPECT_NE(b->GetClass()->GetManager(), nullptr);
    EXPECT_EQ(manager.Create(77u), nullptr);
    EXPECT_EQ(manager.CreateWidget(77u, b, Rect2D{}, 0, 0, 0), nullptr);
    EXPECT_EQ(b->GetChildren(), nullptr);
}

TEST(WidgetManagerModule, CreateWidgetManagerPublishesTheManager)
{
    WidgetManager* made = CreateWidgetManager(nullptr, 1280, 720);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(identity::IsSameItem(made, g_pWidgetManager));
    EXPECT_STREQ(made->GetTypeName(), "WidgetManager");
    EXPECT_TRUE(made->HasType(100014));
    EXPECT_TRUE(made->HasType(100000));
    EXPECT_EQ(made->GetWidth(), 1280);
    EXPECT_EQ(made->GetWorkspaceHeight(), 720);
    // The engine's resize reaches the physical size only.
    made->OnResize(640, 360, false);
    EXPECT_EQ(made->GetWidth(), 640);
    EXPECT_EQ(made->GetWorkspaceWidth(), 1280);
    delete made;
    EXPECT_EQ(g_pWidgetManager, nullptr);
}

// --- geometry

TEST_F(WidgetTree, AspectFixesOnAWiderScreen)
{
    manager.SetWorkspaceSize(800, 600);
    manager.UpdateWidgets(1600, 900);
    struct Case {
        WidgetAspectFix fix;
        float width, height;
    } cases[] = {
        {WAF_NONE, 200, 150},
        {WAF_INSIDE, 150, 150},
        {WAF_FIXWIDTH, 150, 150},
        {WAF_OUTSIDE, 200, 200},
    };
    for (const Case& c : cases) {
        Widget* w = manager.CreateWidget(WIDGETTYPE_WIDGET, nullptr, Rect2D{10, 20, 100, 100}, 0, 0, 0);
        w->SetAspectFix(c.fix, true);
        EXPECT_EQ(w->GetPhysicalRect().width, c.width) << c.fix;
        EXPECT_EQ(w->GetPhysicalRect().height, c.height) << c.fix;
        EXPECT_EQ(w->GetPhysicalRect().x, 20.0f);
        EXPECT_EQ(w->GetPhysicalRect().y, 30.0f);
    }
    // Inside a render-to-texture widget nothing is scaled.
    Widget* texture = manager.CreateWidget(WIDGETTYPE_RTTEXTUREWIDGET, nullptr, Rect2D{0, 0, 100, 100}, 0, 0, 0);
    Widget* inside = manager.CreateWidget(WIDGETTYPE_WIDGET, texture, Rect2D{5, 5, 40, 30}, 0, 0, 0);
    EXPECT_EQ(inside->GetPhysicalRect().width, 40.0f);
    EXPECT_EQ(inside->GetPhysicalRect().x, 5.0f);
}

TEST_F(WidgetTree, AlignmentsPlaceAgainstTheParentAndInvertBack)
{
    manager.SetWorkspaceSize(800, 600);
    manager.UpdateWidgets(800, 600);
    Widget* parent = manager.CreateWidget(WIDGETTYPE_WIDGET, nullptr, Rect2D{200, 0, 800, 600}, 0, 0, 0);
    struct Case {
        WidgetAlignment h;
        float x, width, physical;
    } cases[] = {
        {WA_LEFT, 10, 50, 210},       {WA_CENTER, 100, 40, 280}, {WA_RIGHT, 100, 40, 260},
        {WA_RIGHT_REF, 10, 50, 940}, {WA_CENTER_REF, 10, 40, 590},
    };
    for (const Case& c : cases) {
        Widget* w = manager.CreateWidget(WIDGETTYPE_WIDGET, parent, Rect2D{c.x, 0, c.width, 10}, 0, 0, 0);
        w->SetHorizontalAlignment(c.h, true);
        EXPECT_EQ(w->GetPhysicalRect().x, c.physical) << c.h;
        EXPECT_EQ(w->ComputeLogicalRect(w->GetPhysicalRect()).x, c.x) << c.h;
    }
    Widget* top = manager.CreateWidget(WIDGETTYPE_WIDGET, nullptr, Rect2D{10, 0, 50, 10}, 0, 0, 0);
    top->SetHorizontalAlignment(WA_RIGHT_REF, true);
    EXPECT_EQ(top->GetPhysicalRect().x, 740.0f);
    top->SetVerticalAlignment(WA_BOTTOM_REF, true);
    EXPECT_EQ(top->GetPhysicalRect().y, 590.0f);
}

TEST_F(WidgetTree, OnlyChangesThatMoveTheWidgetUpdateIt)
{
    manager.SetWorkspaceSize(800, 600);
    manager.UpdateWidgets(1600, 1200);
    Widget* w = manager.CreateWidget(WIDGETTYPE_WIDGET, nullptr, Rect2D{10, 10, 10, 10}, 0, 0, 0);
    EXPECT_EQ(w->GetPhysicalRect().x, 20.0f);
    // Exact position is in pixels; other bits never move the widget.
    w->SetFlags(WF_EXACTPOS);
    EXPECT_EQ(w->GetPhysicalRect().x, 10.0f);
    w->SetFlags(WF_KEEPSAFEZONE | 0x40000);
    EXPECT_EQ(w->GetPhysicalRect().x, 10.0f);
    w->ClearFlags(WF_EXACTPOS);
    EXPECT_EQ(w->GetPhysicalRect().x, 20.0f);
    // Setting the stored values does not update; the same size on the
    // manager neither.
    manager.UpdateWidgets(1600, 1200);
    EXPECT_EQ(w->GetPhysicalRect().x, 20.0f);
    manager.UpdateWidgets(800, 600);
    EXPECT_EQ(w->GetPhysicalRect().x, 10.0f);
}

TEST_F(WidgetTree, SafeZoneClampsAgainstTheWorkspace)
{
    manager.SetWorkspaceSize(1000, 1000);
    manager.UpdateWidgets(1000, 1000);
    Widget* w = manager.CreateWidget(WIDGETTYPE_WIDGET, nullptr, Rect2D{0, 990, 100, 100}, WF_KEEPSAFEZONE, 0, 0);
    EXPECT_EQ(w->GetPhysicalRect().y, 990.0f);
    manager.SetSafeZone(true);
    EXPECT_EQ(w->GetPhysicalRect().x, 50.0f);
    EXPECT_EQ(w->GetPhysicalRect().y, 850.0f);
}

TEST_F(WidgetTree, PixelRectsHitsAndRotation)
{
    const Rect2D r = Widget::GetPixelRect(Rect2D{10.6f, 5.2f, 20.5f, 3.9f});
    EXPECT_EQ(r.x, 10.0f);
    EXPECT_EQ(r.y, 5.0f);
    EXPECT_EQ(r.width, 20.0f);
    EXPECT_EQ(r.height, 3.0f);

    Widget* w = manager.CreateWidget(WIDGETTYPE_WIDGET, nullptr, Rect2D{10, 10, 20, 20}, WF_VISIBLE, 0, 0);
    EXPECT_TRUE(w->PointerQuery(30, 30));
    EXPECT_TRUE(w->PointerQuery(10, 10));
    EXPECT_FALSE(w->PointerQuery(31, 30));
    w->SetFlags(WF_IGNOREPOINTER);
    EXPECT_FALSE(w->PointerQuery(20, 20));
    w->ClearFlags(WF_IGNOREPOINTER | WF_VISIBLE);
    EXPECT_FALSE(w->PointerQuery(20, 20));

    w->SetRotation(0, 0, 90);
    EXPECT_TRUE(w->IsFlagSet(WF_TRANSFORM));
    const float x = w->GetTransform(0, 0) * 1 + w->GetTransform(0, 3);
    const float y = w->GetTransform(1, 0) * 1 + w->GetTransform(1, 3);
    EXPECT_NEAR(x, 0.0f, 1e-6f);
    EXPECT_NEAR(y, 1.0f, 1e-6f);
}

// The engine asks the manager for its console through its own face: the
// console comes as a top-level widget; a kind the engine has no face for
// is not made at all (nothing stays live), and neither is an unknown type.
TEST_F(WidgetTree, TheEngineGetsOnlyWidgetsItHasAFaceFor)
{
    manager.RegisterWidgetKinds();
    const WidgetRect rect = {10, 20, 110, 70};
    WidgetService* console = manager.CreateWidget(TYPEID_CONSOLEWIDGET, nullptr, rect, 1, 0xff00ff00u, 5);
    ASSERT_NE(console, nullptr);
    auto* widget = dynamic_cast<Widget*>(console);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->GetTypeID(), static_cast<uint>(WIDGETTYPE_CONSOLEWIDGET));
    EXPECT_EQ(identity::SerialOf(manager.GetFirstChild()), identity::SerialOf(widget));
    EXPECT_EQ(widget->GetRect().x, 10.0f);
    EXPECT_EQ(widget->GetRect().height, 50.0f);
    EXPECT_EQ(widget->GetColor(), 0xff00ff00u);
    EXPECT_EQ(widget->GetSort(), 5);
    const uint live = manager.GetNumLiveWidgets();
    for (uint type : {static_cast<uint>(WIDGETTYPE_WIDGET), 258u, 12345u}) {
        EXPECT_EQ(manager.CreateWidget(type, nullptr, rect, 1, 0, 0), nullptr) << type;
        EXPECT_EQ(manager.GetNumLiveWidgets(), live) << type;
        EXPECT_EQ(identity::SerialOf(manager.GetFirstChild()), identity::SerialOf(widget)) << type;
        EXPECT_EQ(widget->GetSibling(), nullptr) << type;
    }
}

// The pointer widget follows the cursor: hidden and shown with it.
// Activating no window lets the capture and the focus go.
class TreeWindow : public Widget {
public:
    bool IsWindowClass() const override { return true; }
};

TEST_F(WidgetTree, PointerCursorAndActiveWindow)
{
    Widget* pointer = Make(nullptr, "pointer");
    auto* window = new TreeWindow();
    manager.AddChild(window);
    manager.SetMousePointer(pointer);
    manager.ShowCursor(false);
    EXPECT_FALSE(manager.IsCursorShown());
    EXPECT_FALSE(pointer->IsVisible());
    manager.ShowCursor(true);
    EXPECT_TRUE(manager.IsCursorShown());
    EXPECT_TRUE(pointer->IsVisible());
    EXPECT_TRUE(manager.SetActiveWindow(window, false));
    manager.SetFocus(window, false);
    manager.SetCaptureMouse(window);
    EXPECT_EQ(identity::SerialOf(manager.GetActiveWindow()), identity::SerialOf(window));
    EXPECT_TRUE(manager.SetActiveWindow(nullptr, false));
    EXPECT_EQ(manager.GetActiveWindow(), nullptr);
    EXPECT_EQ(manager.GetFocus(), nullptr);
    EXPECT_EQ(manager.GetCaptureMouse(), nullptr);
}

} // namespace widgettest
