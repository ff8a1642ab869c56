// The widget natives through scripts: the widget check, widgets that are
// gone or made up, widgets of the wrong kind, image indices and texture
// coordinates, list boxes, layouts read through the file system, fonts,
// texts, the manager's pointer, cursor and focus, render targets, the
// widget an entity renders into, event handlers, and the methods of the
// widget classes.
#include <filesystem>
#include <string>
#include <vector>

#include "input/qlr_inputdevice.h"
#include "resources/qlr_vobject.h"
#include "../scriptapi/scriptapi_fixture.h"
#include "font_writer.h"
#include "materials/material_identity.h"
#include "resources/qlr_resourcemanager.h"
#include "support/image_fixtures.h"
#include "files/qlr_stringtable.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_texture.h"
#include "support/render_fixture.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_buttonwidget.h"
#include "widgets/qlr_checkboxwidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_multilinetextwidget.h"
#include "widgets/qlr_scriptedwidgeteventhandler.h"
#include "widgets/qlr_widgetevent.h"
#include "widgets/qlr_sliderwidget.h"
#include "widgets/qlr_textlistboxwidget.h"
#include "widgets/qlr_rendertargetwidget.h"
#include "widgets/qlr_rttexturewidget.h"
#include "widgets/qlr_xcomboboxwidget.h"
#include "world/qlr_entity.h"
#include "world/qlr_worldvisualinstance.h"
#include "support/identity.h"
#include "support/instance_identity.h"

using namespace qlr;
using namespace qlr_test;

namespace {

const char* kDecls =
    "class widget\n{\n"
    " proto native string GetName();\n"
    " proto native string GetTypeName();\n"
    " proto native int GetTypeID();\n"
    " proto native int Show(int show);\n"
    " proto native int Enable(int enable);\n"
    " proto native int GetFlags();\n"
    " proto native int SetFlags(int flags);\n"
    " proto native int ClearFlags(int flags);\n"
    " proto native int IsControlClass();\n"
    " proto void GetPos(out float x, out float y);\n"
    " proto void GetScreenPos(out float x, out float y);\n"
    " proto void GetSize(out float w, out float h);\n"
    " proto native int IsVisible();\n"
    " proto native int IsVisibleHierarchy();\n"
    " proto native void SetPos(float x, float y);\n"
    " proto native void SetSize(float w, float h);\n"
    " proto native void SetColor(int colour);\n"
    " proto native void SetTransform(vector mat[4]);\n"
    "}\n"
    "class TextWidget extends widget\n{\n"
    " proto native void SetTextOffset(int x, int y);\n"
    " proto native void SetTextSpacing(int x, int y);\n"
    "}\n"
    "class BaseListboxWidget extends widget\n{\n"
    " proto native void ClearItems();\n"
    " proto native int GetNumItems();\n"
    " proto native void SelectRow(int row);\n"
    " proto native int GetSelectedRow();\n"
    "}\n"
    "class TextListboxWidget extends BaseListboxWidget\n{\n"
    " proto native int AddItem(string text, widget data, int column);\n"
    " proto native widget GetItemData(int row, int column);\n"
    "}\n"
    "class ButtonWidget extends widget\n{\n"
    " proto native void SetText(string text);\n"
    " proto native void SetTextOffset(float x, float y);\n"
    " proto native void SetHorizontalAlignment(int align, int flag);\n"
    " proto native int SetState(int state);\n"
    " proto native int GetState();\n"
    "}\n"
    "class CheckBoxWidget extends widget\n{\n"
    " proto native int IsChecked();\n proto native void SetChecked(int checked);\n"
    "}\n"
    "class EditBoxWidget extends widget\n{\n"
    " proto native void SetText(string text);\n proto void GetText(out string text);\n"
    "}\n"
    "class SliderWidget extends widget\n{\n"
    " proto native float GetMax();\n proto native float GetCurrent();\n proto native void SetCurrent(float v);\n"
    "}\n"
    "class XComboBoxWidget extends widget\n{\n"
    " proto native int AddItem(string text);\n proto native void SetItem(int index, string text);\n"
    " proto native void RemoveItem(int index);\n proto native int GetNumItems();\n"
    " proto native void SetCurrentItem(int index);\n proto native int GetCurrentItem();\n"
    "}\n"
    "class ScriptedWidgetEventHandler\n{\n}\n"
    "class Handler extends ScriptedWidgetEventHandler\n{\n}\n"
    "class _entity\n{\n}\n"
    "class Crate extends _entity\n{\n}\n"
    "proto native widget CreateWidget(int type, int x, int y, int w, int h, int flags, int colour, int sort);\n"
    "proto native widget CreateWidgetEx(widget parent, int type, int x, int y, int w, int h, int flags, int colour,"
    " int sort);\n"
    "proto native widget CreateWidgets(string file, widget parent);\n"
    "proto native void SetCursorWidget(widget w);\n"
    "proto native int ShowCursorWidget(int show);\n"
    "proto native void ReportMouse(int x, int y, widget w);\n"
    "proto native int LoadWidgetImageSet(string name);\n"
    "proto native void LoadWidgetStyles(string name);\n"
    "proto native widget FindWidget(widget parent, string name);\n"
    "proto native widget FindAnyWidget(widget root, string name);\n"
    "proto native int SetWidgetEventHandler(widget w, ScriptedWidgetEventHandler handler);\n"
    "proto native int PlayVideo(widget w, int command);\n"
    "proto native void SetWidgetPos(widget w, int x, int y, int width, int height);\n"
    "proto native void SetWidgetUV(widget w, float uv[]);\n"
    "proto native void DestroyWidget(widget w);\n"
    "proto native void SetWidgetColor(widget w, int colour);\n"
    "proto native void ShowWidget(widget w, int show);\n"
    "proto native int LoadWidgetImage(widget w, int index, string file);\n"
    "proto native void SetWidgetImage(widget w, int index);\n"
    "proto native void SetWidgetWorld(widget w, _entity e, int camera);\n"
    "proto native int SetWidgetText(widget w, int line, string text);\n"
    "proto native int SetWidgetTextEx(widget w, int line, int mode, string text);\n"
    "proto native int SetActiveWindow(widget w, int flag);\n"
    "proto native void SetFocus(widget w);\n"
    "proto native widget GetFocus();\n"
    "proto native int CreateFont(string name, int a, int b);\n"
    "proto native void SetFont(widget w, int font);\n"
    "proto native int AddListboxItem(widget w, string text, int column);\n"
    "proto native void ClearListboxItems(widget w);\n"
    "proto native int GetListboxItemsCount(widget w);\n"
    "proto native int GetSelectedListboxRow(widget w);\n"
    "proto native void SelectListboxRow(widget w, int row);\n"
    "proto native int SetGUIWidget(_entity e, int unused, widget w);\n"
    "widget w; widget w2; widget w3; widget none; TextWidget tw; TextListboxWidget lb; Handler handler;\n"
    "ButtonWidget button; CheckBoxWidget check; EditBoxWidget edit; SliderWidget slider; XComboBoxWidget combo;\n"
    "string text; int n[8]; _entity nobody; Handler nohandler;\n"
    "_entity e; int r; int r2; int r3; float fx; float fy; int font; int font2;\n"
    "float uv4[4]; float uv8[8] = {0, 0, 1, 0, 1, 1, 0, 1}; vector uv3[3];\n";

// The mouse as the input device reports it.
class MouseInput : public InputDevice {
public:
    uint GetMouseButton(uint button) override { return button == 1 ? 0x80u : 0u; }
    void GetMouseState(float* x, float* y, float* wheel) override
    {
        *x = 1.0f;
        *y = 2.0f;
        *wheel = 120.0f;
    }
};

// A visual object whose instances keep the widget they render into.
class ScreenObject : public VObject {
public:
    class ScreenInstance : public VObjectInstance, public WorldVisualInstance {
    public:
        ScreenInstance(VObject* object, VObjectOwner* owner) : VObjectInstance(object, owner) {}
        void SetRTTexture(RTTextureSource* widget) override
        {
            target = widget;
            ++calls;
        }
        RTTextureSource* target = nullptr;
        int calls = 0;
    };
    VObjectInstance* AllocInstance(VObjectOwner* owner, CStr) override { return new ScreenInstance(this, owner); }
};

class WidgetNativesTest : public ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        // Workspace and screen of one size: positions stay as given.
        strings = CreateStringTable(false);
        widgets = static_cast<IWidgetManager*>(CreateWidgetManager(strings, 1024, 768));
        engine.widgets = widgets;
    }
    void TearDown() override
    {
        engine.widgets = nullptr;
        engine.input = nullptr;
        delete widgets;
        strings->Release();
        ScriptAPITest::TearDown();
    }
    // Loads the declarations with the functions; main holds the body.
    bool LoadMain(const std::string& body, const std::string& functions = "")
    {
        Recreate();
        errors.reports.clear();
        log.lines.clear();
        return Load(std::string(kDecls) + functions + "void main()\n{\n" + body + "\n}\n");
    }
    bool Call(const char* function = "main")
    {
        errors.reports.clear();
        return Run(function);
    }
    Widget* Made(uint type, Widget* parent = nullptr)
    {
        Rect2D rect;
        rect.x = 1;
        rect.y = 2;
        rect.width = 30;
        rect.height = 40;
        return widgets->CreateWidget(type, parent, rect, WF_VISIBLE, 0, 0);
    }
    // Every top-level widget destroyed with its children.
    void DestroyAll()
    {
        while (Widget* top = widgets->GetFirstChild())
            top->DestroyWithChildren();
    }
    void Put(const char* name, const void* value) { Global(name)->value.SetPtr(value); }
    // Element i of the script's int array "n".
    int N(uint i) { return static_cast<const int*>(Global("n")->value.p)[i]; }
    Widget* WidgetOf(const char* name)
    {
        return static_cast<Widget*>(static_cast<Instance*>(Global(name)->value.p));
    }

    StringTable* strings = nullptr;
    IWidgetManager* widgets = nullptr;
};

struct CheckCase {
    const char* call;
    bool raises;
};

TEST_F(WidgetNativesTest, NullWidgetRaisesOnlyWhereTheWidgetIsChecked)
{
    const CheckCase cases[] = {
        {"w = FindAnyWidget(none, \"x\");", true},
        {"r = SetWidgetEventHandler(none, handler);", true},
        {"SetWidgetPos(none, 1, 2, 3, 4);", true},
        {"r = SetWidgetText(none, 0, \"t\");", true},
        {"r = SetWidgetTextEx(none, 0, 1, \"t\");", true},
        {"r = SetActiveWindow(none, 1);", true},
        {"SetFont(none, font);", true},
        {"r = AddListboxItem(none, \"t\", 0);", true},
        {"ClearListboxItems(none);", true},
        {"r = GetListboxItemsCount(none);", true},
        {"r = GetSelectedListboxRow(none);", true},
        {"SelectListboxRow(none, 0);", true},
        {"DestroyWidget(none);", false},
        {"SetWidgetColor(none, 5);", false},
        {"ShowWidget(none, 1);", false},
        {"r = PlayVideo(none, 0);", false},
        {"SetWidgetUV(none, uv8);", false},
        {"r = LoadWidgetImage(none, 0, \"a\");", false},
        {"SetWidgetImage(none, 0);", false},
        {"SetWidgetWorld(none, e, 0);", false},
        {"SetCursorWidget(none);", false},
        {"SetFocus(none);", false},
        {"w = FindWidget(none, \"x\");", false},
    };
    for (const CheckCase& c : cases) {
        ASSERT_TRUE(LoadMain(c.call)) << c.call << "\n" << LogText();
        ASSERT_TRUE(Call()) << c.call;
        EXPECT_EQ(errors.First(), c.raises ? "NULL pointer to widget" : "") << c.call;
    }
}

// Every native on a widget that was destroyed, or on an address that never
// was a widget: nothing happens and the result is neutral, no error.
TEST_F(WidgetNativesTest, GoneOrMadeUpWidgetsDoNothing)
{
    int notAWidget[64] = {};
    const std::string body =
        "r = AddListboxItem(w, \"t\", 0); r2 = GetSelectedListboxRow(w); r3 = SetWidgetText(w, 0, \"t\");\n"
        "SetWidgetPos(w, 9, 9, 9, 9); SetWidgetColor(w, 7); ShowWidget(w, 0); SetWidgetImage(w, 0);\n"
        "SetWidgetUV(w, uv8); SetWidgetWorld(w, e, 0); SetFocus(w); SetCursorWidget(w);\n"
        "w2 = FindAnyWidget(w, \"x\"); w3 = CreateWidgetEx(w, 4001, 0, 0, 1, 1, 0, 0, 0);\n"
        "SetFont(w, font); SelectListboxRow(w, 0); ClearListboxItems(w); r = r + PlayVideo(w, 5);\n"
        "SetActiveWindow(w, 1); DestroyWidget(w);";
    ASSERT_TRUE(LoadMain(body)) << LogText();
    Widget* focus = Made(4001);
    widgets->SetFocus(focus, false);
    Widget* gone = Made(269);
    gone->DestroyWithChildren();
    for (const void* address : {static_cast<const void*>(gone), static_cast<const void*>(notAWidget)}) {
        Put("w", address);
        ASSERT_TRUE(Call());
        EXPECT_TRUE(errors.reports.empty()) << errors.First();
        EXPECT_EQ(IntOf("r"), -1);
        EXPECT_EQ(IntOf("r2"), -1);
        EXPECT_EQ(IntOf("r3"), 0);
        EXPECT_EQ(WidgetOf("w2"), nullptr);
        EXPECT_EQ(WidgetOf("w3"), nullptr);
        EXPECT_EQ(identity::SerialOf(widgets->GetFocus()), identity::SerialOf(focus));
        EXPECT_EQ(widgets->GetMousePointer(), nullptr);
        EXPECT_EQ(widgets->GetActiveWindow(), nullptr);
    }
    EXPECT_EQ(widgets->GetNumLiveWidgets(), 1u);
    for (int v : notAWidget)
        EXPECT_EQ(v, 0);
}

// Methods called on a widget that went, however it went: the interpreter
// still finds the method, the method finds no live widget and does nothing,
// with the neutral result and no error.
TEST_F(WidgetNativesTest, MethodsOnAWidgetThatWentDoNothing)
{
    ASSERT_TRUE(LoadMain("",
                         "void Later()\n{\n r = w.GetTypeID(); r2 = w.SetFlags(4); w.SetPos(1, 1);\n"
                         " w.GetPos(fx, fy); n[0] = w.IsVisible(); tw.SetTextOffset(3, 4); tw.SetColor(5);\n}\n"
                         "void ByNative()\n{\n DestroyWidget(w);\n Later();\n}\n"
                         "void ByDelete()\n{\n w2 = w; delete w2;\n Later();\n delete w;\n}\n"))
        << LogText();
    enum How { NATIVE, DELETE, MANAGER, PARENT };
    const struct {
        const char* name;
        How how;
    } cases[] = {
        {"DestroyWidget", NATIVE},
        {"delete, twice", DELETE},
        {"every top-level widget destroyed", MANAGER},
        {"its parent destroyed", PARENT},
    };
    for (const auto& c : cases) {
        Widget* parent = c.how == PARENT ? Made(4000) : nullptr;
        Widget* text = Made(4001, parent);
        Put("w", text);
        Put("tw", text);
        Global("r")->value.SetInt(-7);
        Global("r2")->value.SetInt(-7);
        Global("fx")->value.SetFloat(-1.0f);
        static_cast<int*>(Global("n")->value.p)[0] = -7;
        switch (c.how) {
        case NATIVE:
            ASSERT_TRUE(Call("ByNative")) << c.name;
            break;
        case DELETE:
            ASSERT_TRUE(Call("ByDelete")) << c.name;
            EXPECT_EQ(WidgetOf("w"), nullptr) << c.name;
            break;
        case MANAGER:
            DestroyAll();
            ASSERT_TRUE(Call("Later")) << c.name;
            break;
        case PARENT:
            parent->DestroyWithChildren();
            ASSERT_TRUE(Call("Later")) << c.name;
            break;
        }
        EXPECT_TRUE(errors.reports.empty()) << c.name << ": " << errors.First();
        EXPECT_EQ(IntOf("r"), 0) << c.name;
        EXPECT_EQ(IntOf("r2"), 0) << c.name;
        EXPECT_EQ(N(0), 0) << c.name;
        EXPECT_EQ(FloatOf("fx"), -1.0f) << c.name;
        EXPECT_EQ(widgets->GetNumLiveWidgets(), 0u) << c.name;
    }
}

// The memory of a widget that went is never another widget's: the old
// word keeps naming nothing however many widgets of its kind come after.
TEST_F(WidgetNativesTest, AnOldWordNeverReachesANewWidget)
{
    ASSERT_TRUE(LoadMain("DestroyWidget(w);", "void Later()\n{\n r = w.GetTypeID(); w.SetPos(7, 7);\n}\n"))
        << LogText();
    Widget* gone = Made(4001);
    Put("w", gone);
    ASSERT_TRUE(Call());
    std::vector<Widget*> after;
    for (int i = 0; i < 64; ++i)
        after.push_back(Made(4001));
    Global("r")->value.SetInt(-7);
    ASSERT_TRUE(Call("Later"));
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(IntOf("r"), 0);
    for (Widget* w : after)
        EXPECT_EQ(w->GetPos().x, 1.0f);
}

// A widget with a script class that went keeps its memory only while a
// script word names it: one that no word names is given back at once; one
// that a word names stays readable (a method called through the word does
// nothing, no error) until the word names something else and the next
// widget that goes looks the kept ones over.
TEST_F(WidgetNativesTest, AWidgetThatWentIsGivenBackOnceNoScriptNamesIt)
{
    ASSERT_TRUE(LoadMain("", "void Later()\n{\n r = w.GetTypeID(); w.SetPos(7, 7);\n}\n")) << LogText();
    // What the manager keeps from its first widgets on.
    for (int i = 0; i < 2; ++i)
        Made(4001)->DestroyWithChildren();
    const int before = MemoryManager::GetTotalAllocations();
    Made(4001)->DestroyWithChildren();
    EXPECT_EQ(MemoryManager::GetTotalAllocations(), before);

    Widget* named = Made(4001);
    Put("w", named);
    named->DestroyWithChildren();
    EXPECT_EQ(MemoryManager::GetTotalAllocations(), before + 1);
    Global("r")->value.SetInt(-7);
    ASSERT_TRUE(Call("Later"));
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(IntOf("r"), 0);
    // (The call kept what the context keeps for its threads.)
    const int kept = MemoryManager::GetTotalAllocations();
    Made(4001)->DestroyWithChildren();
    EXPECT_EQ(MemoryManager::GetTotalAllocations(), kept);

    int elsewhere = 0;
    Put("w", &elsewhere);
    Made(4001)->DestroyWithChildren();
    EXPECT_EQ(MemoryManager::GetTotalAllocations(), kept - 1);
    EXPECT_EQ(widgets->GetNumLiveWidgets(), 0u);
}

// Up to eight images; an index outside them, or one whose slot holds no
// texture, changes nothing. Without a resource manager no file loads.
TEST_F(WidgetNativesTest, ImageIndicesStayWithinTheEightImages)
{
    ASSERT_TRUE(LoadMain("n[0] = LoadWidgetImage(w, 0, \"a\"); n[1] = LoadWidgetImage(w, 1, \"b\");\n"
                         "n[2] = LoadWidgetImage(w, 8, \"c\"); n[3] = LoadWidgetImage(w, -1, \"d\");\n"
                         "SetWidgetImage(w, 1);",
                         "void Show(int index)\n{\n SetWidgetImage(w, index);\n}\n"))
        << LogText();
    IRenderer* renderer = render_fixture::NewRenderer(800, 600);
    ASSERT_NE(renderer, nullptr);
    Texture* texture = renderer->CreateTexture(CStr("picture"), 4, 4, 0);
    ASSERT_NE(texture, nullptr);
    auto* image = static_cast<ImageWidget*>(Made(4005));
    for (uint slot : {0u, 1u})
        image->SetImageTexture(slot, texture);
    Put("w", image);
    ASSERT_TRUE(Call());
    EXPECT_EQ(N(0) + 2 * N(1) + 4 * N(2) + 8 * N(3), 0);
    // A failed load empties the slot: showing it is refused.
    EXPECT_EQ(image->GetImageTexture(1), nullptr);
    EXPECT_EQ(image->GetImage(), 0u);
    image->SetImageTexture(1, texture);
    context->CallFunction("Show", 1);
    EXPECT_EQ(image->GetImage(), 1u);
    for (int index : {8, -1, 3, 1000000, static_cast<int>(0x80000000u)}) {
        errors.reports.clear();
        context->CallFunction("Show", index);
        EXPECT_EQ(image->GetImage(), 1u) << index;
    }
    context->CallFunction("Show", 0);
    EXPECT_EQ(image->GetImage(), 1u);
    image->SetImageTexture(0, texture);
    context->CallFunction("Show", 0);
    EXPECT_EQ(image->GetImage(), 0u);

    // The same natives on a text widget do nothing.
    auto* text = static_cast<TextWidget*>(Made(4001));
    Put("w", text);
    ASSERT_TRUE(Call());
    EXPECT_EQ(N(0) + N(1), 0);
    image->Destroy();
    texture->Release();
    renderer->Release();
}

TEST_F(WidgetNativesTest, TextureCoordinatesNeedTheWholeArray)
{
    ASSERT_TRUE(LoadMain("SetWidgetUV(w, uv4);", "void Eight()\n{\n SetWidgetUV(w, uv8);\n}\n"))
        << LogText();
    auto* image = static_cast<ImageWidget*>(Made(4005));
    Put("w", image);
    ASSERT_TRUE(Call());
    EXPECT_EQ(image->GetUV()[2], 0.0f);
    ASSERT_TRUE(Call("Eight"));
    EXPECT_EQ(image->GetUV()[2], 1.0f);
    EXPECT_EQ(image->GetUV()[7], 1.0f);
}

TEST_F(WidgetNativesTest, ListBoxesAndOtherWidgets)
{
    strings->AddString(strings->AddContainer("menu", -1), "menu_start", u"Start", nullptr);
    ASSERT_TRUE(LoadMain("r = AddListboxItem(w, \"#menu_start\", 0); r2 = AddListboxItem(w, \"two\", 0);\n"
                         "r3 = AddListboxItem(w, \"two-b\", 1);",
                         "void Select(int row)\n{\n SelectListboxRow(w, row);\n r = GetSelectedListboxRow(w);\n}\n"
                         "void Count()\n{\n r = GetListboxItemsCount(w);\n}\n"
                         "void Clear()\n{\n ClearListboxItems(w);\n r = GetListboxItemsCount(w);\n"
                         " r2 = GetSelectedListboxRow(w);\n}\n"
                         "void Button()\n{\n r = GetSelectedListboxRow(w); r2 = AddListboxItem(w, \"x\", 0);\n"
                         " r3 = GetListboxItemsCount(w);\n}\n"
                         "void Column()\n{\n r = AddListboxItem(w, \"x\", 8); r2 = AddListboxItem(w, \"x\", -1);\n}\n"))
        << LogText();
    auto* list = static_cast<TextListboxWidget*>(Made(269));
    list->SetColumns(2);
    Put("w", list);
    ASSERT_TRUE(Call());
    // Each item is a row of its own, its text in the column given.
    EXPECT_EQ(IntOf("r"), 0);
    EXPECT_EQ(IntOf("r2"), 1);
    EXPECT_EQ(IntOf("r3"), 2);
    EXPECT_EQ(std::u16string(list->GetItem(0, 0).cstr()), u"Start");
    EXPECT_EQ(std::u16string(list->GetItem(2, 1).cstr()), u"two-b");
    EXPECT_EQ(list->GetItem(2, 0).Length(), 0u);
    ASSERT_TRUE(Call("Count"));
    EXPECT_EQ(IntOf("r"), 3);
    // The row is taken as it is given (none for -1).
    const std::pair<int, int> selections[] = {{1, 1}, {0, 0}, {2, 2}, {-1, -1}, {-7, -7}};
    for (const auto& [row, selected] : selections) {
        context->CallFunction("Select", row);
        EXPECT_EQ(IntOf("r"), selected) << row;
    }
    ASSERT_TRUE(Call("Column"));
    EXPECT_EQ(IntOf("r"), -1);
    EXPECT_EQ(IntOf("r2"), -1);
    ASSERT_TRUE(Call("Clear"));
    EXPECT_EQ(IntOf("r"), 0);
    EXPECT_EQ(IntOf("r2"), -1);

    // A button is no list box: no selected row, no items.
    Put("w", Made(258));
    ASSERT_TRUE(Call("Button"));
    EXPECT_TRUE(errors.reports.empty());
    EXPECT_EQ(IntOf("r"), -1);
    EXPECT_EQ(IntOf("r2"), -1);
    EXPECT_EQ(IntOf("r3"), 0);
}

TEST_F(WidgetNativesTest, LayoutsAreReadThroughTheFileSystem)
{
    const char* menu = "<layout><widget class=\"TextWidget\" name=\"title\">"
                       "<widget class=\"ImageWidget\" name=\"picture\"/></widget></layout>\n";
    fsfix::Write(folder.File("data/ui/menu.layout"), menu);
    fsfix::Write(folder.File("data/ui/broken.layout"), "<layout><widget class=\"TextWidget\" name=\"title\">\n");
    fsfix::Write(folder.File("outside.layout"), menu);
    ASSERT_TRUE(LoadMain("w = CreateWidgets(\"ui/menu.layout\", none); w2 = FindAnyWidget(w, \"picture\");\n"
                         "w3 = CreateWidgets(\"ui/menu.layout\", w2);",
                         "void Open(string file)\n{\n w = CreateWidgets(file, none);\n}\n"))
        << LogText();
    ASSERT_TRUE(Call());
    Widget* root = WidgetOf("w");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName().cstr(), "title");
    EXPECT_EQ(root->GetTypeID(), 4001u);
    EXPECT_EQ(identity::SerialOf(widgets->GetFirstChild()), identity::SerialOf(root));
    EXPECT_EQ(root->GetSibling(), nullptr);
    ASSERT_NE(WidgetOf("w2"), nullptr);
    EXPECT_EQ(WidgetOf("w2")->GetTypeID(), 4005u);
    // With a parent the new tree hangs under it.
    ASSERT_NE(WidgetOf("w3"), nullptr);
    EXPECT_EQ(identity::SerialOf(WidgetOf("w3")->GetParent()), identity::SerialOf(WidgetOf("w2")));

    const std::pair<const char*, const char*> failures[] = {
        {"ui/missing.layout", "Cannot open layout 'ui/missing.layout'"},
        {"ui/broken.layout", "Cannot load layout 'ui/broken.layout'"},
        {"../outside.layout", "Cannot open layout '../outside.layout'"},
        {"/etc/passwd", "Cannot open layout '/etc/passwd'"},
    };
    for (const auto& [file, message] : failures) {
        log.lines.clear();
        const uint before = widgets->GetNumLiveWidgets();
        context->CallFunction("Open", file);
        EXPECT_EQ(WidgetOf("w"), nullptr) << file;
        EXPECT_EQ(Logged(4), std::vector<std::string>{message}) << file;
        EXPECT_EQ(widgets->GetNumLiveWidgets(), before) << file;
    }
}

// Fonts load with the widget drawing: until then CreateFont gives none,
// SetFont with none leaves the widget without one and a made-up font word
// changes nothing.
TEST_F(WidgetNativesTest, FontsByNameOnly)
{
    ASSERT_TRUE(LoadMain("font = CreateFont(\"courier\", 1, 2); SetFont(w, font); SetFont(w2, font);",
                         "void Bogus()\n{\n SetFont(w, font + 16);\n}\n"))
        << LogText();
    auto* text = static_cast<TextWidget*>(Made(4001));
    auto* console = static_cast<ConsoleWidget*>(Made(4006));
    Put("w", text);
    Put("w2", console);
    ASSERT_TRUE(Call());
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(IntOf("font"), 0);
    EXPECT_EQ(text->GetFont(), nullptr);
    EXPECT_EQ(console->GetFont(), nullptr);
    ASSERT_TRUE(Call("Bogus"));
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(text->GetFont(), nullptr);
}

// A font the manager loaded reaches text and console widgets alike, each
// holding its own reference; none gives both the manager's default again.
TEST_F(WidgetNativesTest, ALoadedFontReachesTextAndConsoleWidgets)
{
    ASSERT_TRUE(LoadMain("font = CreateFont(\"ui/plain\", 1, 2);",
                         "void Apply()\n{\n SetFont(w, font); SetFont(w2, font);\n}\n"
                         "void Default()\n{\n SetFont(w, 0); SetFont(w2, 0);\n}\n"))
        << LogText();
    IRenderer* renderer = render_fixture::NewRenderer(800, 600);
    ASSERT_NE(renderer, nullptr);
    renderer->SetCurrent();
    auto* resources = new IResourceManager(renderer);
    resources->SetCurrent();
    fsfix::WriteBytes(folder.File("data/ui/plain.tga"),
                      fixtures::MakeTGA(64, 16, fixtures::Bytes(64 * 16 * 4, 0x7F), fixtures::TGAOptions()));
    fontwriter::FontSpec spec;
    spec.glyphCount = 1;
    spec.ranges = {{65, 1}};
    spec.glyphs = {{0, 0, 8, 10}};
    const std::vector<uint8_t> fontFile = fontwriter::WriteFont(spec);
    fsfix::WriteBytes(folder.File("data/ui/plain.fnt"), fixtures::Bytes(fontFile.begin(), fontFile.end()));

    auto* text = static_cast<TextWidget*>(Made(4001));
    auto* console = static_cast<ConsoleWidget*>(Made(4006));
    RenderFont* const consoleDefault = console->GetFont();
    Put("w", text);
    Put("w2", console);
    ASSERT_TRUE(Call());
    auto* font = static_cast<RenderFont*>(Global("font")->value.p);
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(widgets->HasFont(font));
    const int start = font->RefCount();
    ASSERT_TRUE(Call("Apply"));
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_TRUE(material_identity::SameCounted(text->GetFont(), font));
    EXPECT_TRUE(material_identity::SameCounted(console->GetFont(), font));
    EXPECT_EQ(font->RefCount(), start + 2); // one for each widget

    ASSERT_TRUE(Call("Default"));
    EXPECT_TRUE(material_identity::SameCounted(text->GetFont(), widgets->GetDefaultFont()));
    EXPECT_TRUE(material_identity::SameCounted(console->GetFont(), consoleDefault));
    EXPECT_EQ(font->RefCount(), start);
    // The fonts and their textures go with the manager, before the renderer.
    delete widgets;
    delete resources;
    renderer->Release();
    widgets = static_cast<IWidgetManager*>(CreateWidgetManager(strings, 1024, 768));
    engine.widgets = widgets;
}

TEST_F(WidgetNativesTest, TextsByKind)
{
    ASSERT_TRUE(LoadMain("r = SetWidgetText(w, 2, \"second\"); r2 = SetWidgetText(w, -1, \"bad\");\n"
                         "r3 = SetWidgetTextEx(w, 3, 7, \"third\");",
                         "void Plain()\n{\n r = SetWidgetText(w2, 5, \"plain\"); "
                         "r2 = SetWidgetTextEx(w3, 5, 7, \"other\");\n}\n"))
        << LogText();
    auto* lines = static_cast<MultilineTextWidget*>(Made(4002));
    Put("w", lines);
    ASSERT_TRUE(Call());
    EXPECT_EQ(IntOf("r"), 1);
    EXPECT_EQ(IntOf("r2"), 0);
    // Without a font the multiline widget takes no text through SetTextEx.
    EXPECT_EQ(IntOf("r3"), 0);
    EXPECT_EQ(std::u16string(lines->GetLine(2).cstr()), u"second");
    EXPECT_EQ(lines->GetNumLines(), 3u);
    auto* text = static_cast<TextWidget*>(Made(4001));
    auto* button = static_cast<ButtonWidget*>(Made(258));
    Put("w2", text);
    Put("w3", button);
    ASSERT_TRUE(Call("Plain"));
    EXPECT_EQ(IntOf("r"), 1);
    EXPECT_EQ(IntOf("r2"), 0);
    EXPECT_EQ(std::u16string(text->GetText().cstr()), u"plain");
    EXPECT_EQ(std::u16string(button->GetText().cstr()), u"other");
}

TEST_F(WidgetNativesTest, PointerCursorFocusAndFiles)
{
    auto* input = new MouseInput();
    engine.input = input;
    ASSERT_TRUE(LoadMain("w = CreateWidget(4001, 1, 2, 3, 4, 1, 255, 9); SetCursorWidget(w); SetFocus(w);\n"
                         "w2 = GetFocus(); r = ShowCursorWidget(0); r2 = ShowCursorWidget(1);\n"
                         "ReportMouse(10, 20, w); r3 = SetActiveWindow(w, 1);\n"
                         "n[0] = LoadWidgetImageSet(\"set\"); n[1] = LoadWidgetImageSet(\"\");\n"
                         "LoadWidgetStyles(\"styles\");",
                         "void Gone()\n{\n DestroyWidget(w);\n w2 = GetFocus();\n}\n"))
        << LogText();
    ASSERT_TRUE(Call());
    Widget* made = WidgetOf("w");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTypeID(), 4001u);
    EXPECT_EQ(made->GetColor(), 255u);
    EXPECT_EQ(made->GetSort(), 9);
    EXPECT_EQ(identity::SerialOf(WidgetOf("w2")), identity::SerialOf(made));
    EXPECT_EQ(identity::SerialOf(widgets->GetMousePointer()), identity::SerialOf(made));
    // The answers are the renderer's cursor's, and there is no renderer.
    EXPECT_EQ(IntOf("r"), 0);
    EXPECT_EQ(IntOf("r2"), 0);
    EXPECT_TRUE(made->IsVisible()); // the pointer follows the cursor
    int x = 0, y = 0;
    widgets->GetLastMousePos(&x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    // The search starts at the widget given, which (10, 20) misses.
    EXPECT_EQ(widgets->GetWidgetUnderCursor(), nullptr);
    EXPECT_EQ(IntOf("r3"), 0); // a text widget is no window
    EXPECT_EQ(widgets->GetActiveWindow(), nullptr);
    // Image sets load with the widget drawing: none yet, and never one
    // without a name.
    EXPECT_EQ(N(0), 0);
    EXPECT_EQ(N(1), 0);
    // A destroyed widget leaves nothing pointing at it.
    ASSERT_TRUE(Call("Gone"));
    EXPECT_EQ(WidgetOf("w2"), nullptr);
    EXPECT_EQ(widgets->GetMousePointer(), nullptr);
    EXPECT_EQ(widgets->GetActiveWindow(), nullptr);
    // Without a widget manager nothing is made.
    engine.widgets = nullptr;
    ASSERT_TRUE(Call());
    EXPECT_EQ(WidgetOf("w"), nullptr);
    EXPECT_EQ(errors.First(), "NULL pointer to widget"); // SetActiveWindow with the widget that was not made
    engine.input = nullptr;
    input->Release();
}

TEST_F(WidgetNativesTest, RenderTargetsAndEntityScreens)
{
    PlainWorld* world = new PlainWorld();
    world->SetCurrent();
    ASSERT_TRUE(LoadMain("SetWidgetWorld(w, e, 5);",
                         "void Camera(int camera)\n{\n SetWidgetWorld(w, e, camera);\n}\n"
                         "void NoEntity()\n{\n SetWidgetWorld(w, nobody, 6);\n}\n"
                         "void Screen()\n{\n r = SetGUIWidget(e, 77, w2);\n}\n"))
        << LogText();
    auto* crate = static_cast<Entity*>(context->New("Crate", true, nullptr));
    ASSERT_NE(crate, nullptr);
    ScreenObject screen;
    crate->SetObject(&screen, "screen");
    Put("e", static_cast<Instance*>(crate));
    auto* target = static_cast<RenderTargetWidget*>(Made(4004));
    Put("w", target);
    ASSERT_TRUE(Call());
    EXPECT_EQ(identity::SerialOf(target->GetWorld()), identity::SerialOf(world));
    EXPECT_EQ(target->GetCamera(), 5u);
    EXPECT_EQ(target->GetPipeline(), nullptr);
    for (int camera : {32, -1}) {
        context->CallFunction("Camera", camera);
        EXPECT_EQ(target->GetCamera(), 5u) << camera;
    }
    ASSERT_TRUE(Call("NoEntity"));
    EXPECT_EQ(target->GetWorld(), nullptr);
    EXPECT_EQ(target->GetCamera(), 6u);

    // The entity's object renders into a render-target texture widget;
    // any other widget, or none, takes it away; a gone one does nothing.
    auto* instance = static_cast<ScreenObject::ScreenInstance*>(crate->GetInstance());
    ASSERT_NE(instance, nullptr);
    auto* texture = static_cast<RTTextureWidget*>(Made(4008));
    Put("w2", texture);
    ASSERT_TRUE(Call("Screen"));
    EXPECT_EQ(IntOf("r"), 1);
    EXPECT_EQ(identity::SerialOf(dynamic_cast<const Widget*>(instance->target)), identity::SerialOf(texture));
    Put("w2", target);
    ASSERT_TRUE(Call("Screen"));
    EXPECT_EQ(IntOf("r"), 0);
    EXPECT_EQ(instance->target, nullptr);
    Put("w2", texture);
    ASSERT_TRUE(Call("Screen"));
    texture->DestroyWithChildren();
    const int calls = instance->calls;
    ASSERT_TRUE(Call("Screen"));
    EXPECT_EQ(instance->calls, calls);
    // A null entity raises its error.
    Put("e", nullptr);
    ASSERT_TRUE(Call("Screen"));
    EXPECT_EQ(errors.First(), "NULL pointer to instance");

    crate->SetObject(nullptr, nullptr);
    world->UnloadEntities();
    world->Release();
}

TEST_F(WidgetNativesTest, EventHandlersMustBeHandlerInstances)
{
    ASSERT_TRUE(LoadMain("handler = new Handler; r = SetWidgetEventHandler(w, handler);",
                         "void Clear()\n{\n r = SetWidgetEventHandler(w, nohandler);\n}\n"
                         "void Twice()\n{\n handler = new Handler; r = SetWidgetEventHandler(w, handler);\n"
                         " r = r + SetWidgetEventHandler(w2, handler) - 1;\n}\n"
                         "void Drop()\n{\n delete handler;\n}\n"))
        << LogText();
    Widget* made = Made(4001);
    Put("w", made);
    ASSERT_TRUE(Call());
    EXPECT_EQ(IntOf("r"), 1);
    auto* handler = static_cast<ScriptedWidgetEventHandler*>(static_cast<Instance*>(Global("handler")->value.p));
    EXPECT_NE(identity::InstanceSerialOf(handler), 0u);
    EXPECT_EQ(identity::InstanceSerialOf(dynamic_cast<const Instance*>(made->GetHandler())),
              identity::InstanceSerialOf(handler));
    ASSERT_TRUE(Call("Clear"));
    EXPECT_EQ(IntOf("r"), 1);
    EXPECT_EQ(made->GetHandler(), nullptr);

    // A handler the script deletes is forgotten by every widget that used
    // it: their events find no handler instead of freed memory.
    Widget* other = Made(4000);
    Put("w2", other);
    ASSERT_TRUE(Call("Twice"));
    EXPECT_EQ(IntOf("r"), 1);
    ASSERT_NE(made->GetHandler(), nullptr);
    ASSERT_TRUE(Call("Drop"));
    EXPECT_EQ(made->GetHandler(), nullptr);
    EXPECT_EQ(other->GetHandler(), nullptr);
    EXPECT_FALSE(made->HandleEvent(WidgetEventClick(made, 0, 0, 0)));
}

TEST_F(WidgetNativesTest, WidgetClassMethods)
{
    ASSERT_TRUE(LoadMain("w.SetPos(5, 6); w2.SetPos(1, 1); w2.GetScreenPos(fx, fy);\n"
                         "n[0] = w.IsVisibleHierarchy(); n[1] = w2.IsVisibleHierarchy(); n[2] = w2.IsVisible();\n"
                         "w.Show(0); n[3] = w2.IsVisibleHierarchy(); n[4] = w2.IsVisible(); n[5] = w2.IsControlClass();\n"
                         "r2 = w.SetFlags(0x100); r3 = w.ClearFlags(0x100); w2.SetColor(0x123);\n"
                         "tw.SetTextOffset(3, 4); tw.SetTextSpacing(5, 6);",
                         "void Names()\n{\n r = w.GetTypeID(); w.GetSize(fx, fy);\n}\n"
                         "void List()\n{\n n[0] = lb.AddItem(\"a\", w, 0); n[1] = lb.AddItem(\"b\", none, 0);\n"
                         " lb.SelectRow(1); r2 = lb.GetSelectedRow(); w3 = lb.GetItemData(0, 0);\n"
                         " n[2] = lb.GetNumItems(); lb.ClearItems(); n[3] = lb.GetNumItems();\n}\n"))
        << LogText();
    Widget* parent = Made(4000);
    Widget* child = Made(258, parent);
    auto* text = static_cast<TextWidget*>(Made(4001));
    Put("w", parent);
    Put("w2", child);
    Put("tw", text);
    ASSERT_TRUE(Call());
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(FloatOf("fx"), 6.0f);
    EXPECT_EQ(FloatOf("fy"), 7.0f);
    EXPECT_EQ(N(0) + N(1) + N(2), 3);
    // Hidden through its parent, still visible itself.
    EXPECT_EQ(N(3), 0);
    EXPECT_EQ(N(4), 1);
    EXPECT_EQ(N(5), 1);
    EXPECT_EQ(IntOf("r2"), 0); // the flags before: the parent was hidden
    EXPECT_EQ(IntOf("r3"), 0x100);
    EXPECT_EQ(child->GetColor(), 0x123u);
    EXPECT_EQ(text->GetTextOffset().x, 3.0f);
    EXPECT_EQ(text->GetYSpacing(), 6.0f);

    ASSERT_TRUE(Call("Names"));
    EXPECT_EQ(IntOf("r"), 4000);
    EXPECT_EQ(FloatOf("fx"), 30.0f);
    EXPECT_EQ(FloatOf("fy"), 40.0f);

    auto* list = static_cast<TextListboxWidget*>(Made(269));
    Put("lb", list);
    ASSERT_TRUE(Call("List"));
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(N(0), 0);
    EXPECT_EQ(N(1), 1);
    EXPECT_EQ(IntOf("r2"), 1);
    EXPECT_EQ(identity::SerialOf(WidgetOf("w3")), identity::SerialOf(parent));
    EXPECT_EQ(N(2), 2);
    EXPECT_EQ(N(3), 0);
}

// The text list's script methods: the text localised, the instance kept
// in the cell as given (not counted), and a column outside the row's
// columns refused with -1 and no row.
TEST_F(WidgetNativesTest, TextListItemsCarryScriptInstances)
{
    strings->AddString(strings->AddContainer("rows", -1), "row_first", u"First", nullptr);
    ASSERT_TRUE(LoadMain("r = lb.AddItem(\"x\", w, -1); r2 = lb.AddItem(\"#row_first\", w, 0);\n"
                         "r3 = lb.AddItem(\"last\", w2, 7); n[0] = lb.AddItem(\"y\", w, 8);\n"
                         "w3 = lb.GetItemData(1, 7); n[1] = lb.GetNumItems(); w = lb.GetItemData(1, 0);"))
        << LogText();
    Widget* first = Made(4000);
    Widget* second = Made(4000);
    auto* list = static_cast<TextListboxWidget*>(Made(269));
    list->SetColumns(8);
    Put("w", first);
    Put("w2", second);
    Put("lb", list);
    ASSERT_TRUE(Call());
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(IntOf("r"), -1);
    EXPECT_EQ(IntOf("r2"), 0);
    EXPECT_EQ(IntOf("r3"), 1);
    EXPECT_EQ(N(0), -1);
    EXPECT_EQ(N(1), 2);
    EXPECT_EQ(identity::SerialOf(WidgetOf("w3")), identity::SerialOf(second));
    EXPECT_EQ(WidgetOf("w"), nullptr); // no cell: null
    EXPECT_EQ(std::u16string(list->GetItem(0, 0).cstr()), u"First");
    EXPECT_EQ(identity::SerialOf(dynamic_cast<const Widget*>(static_cast<const Instance*>(list->GetItemData(0, 0)))),
              identity::SerialOf(first));
    EXPECT_EQ(std::u16string(list->GetItem(1, 7).cstr()), u"last");
}

// SetTransform keeps the transpose of the 4x3 matrix (each row the x, y or
// z of the three axes and of the translation) and sets the transform bit;
// a matrix of fewer than twelve floats raises "Wrong parameter value" and
// changes nothing.
TEST_F(WidgetNativesTest, SetTransformKeepsTheTransposedMatrix)
{
    ASSERT_TRUE(LoadMain("w.SetTransform(mat);", "vector mat[4]; vector few[3];\n"
                                                 "void Few()\n{\n w2.SetTransform(few);\n}\n"))
        << LogText();
    auto* rows = static_cast<Vector3*>(Global("mat")->value.p);
    for (int r = 0; r < 4; ++r)
        rows[r] = Vector3(3.0f * r + 1, 3.0f * r + 2, 3.0f * r + 3);
    Widget* turned = Made(4000);
    Widget* other = Made(4000);
    Put("w", turned);
    Put("w2", other);
    ASSERT_TRUE(Call());
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_TRUE(turned->GetFlags() & WF_TRANSFORM);
    for (uint r = 0; r < 3; ++r)
        for (uint c = 0; c < 4; ++c)
            EXPECT_EQ(turned->GetTransform(r, c), static_cast<float>(3 * c + r + 1)) << r << " " << c;

    ASSERT_TRUE(Call("Few"));
    EXPECT_EQ(errors.First().rfind("Wrong parameter value", 0), 0u) << errors.First();
    EXPECT_FALSE(other->GetFlags() & WF_TRANSFORM);
    EXPECT_EQ(other->GetTransform(0, 3), 0.0f);
    // Only clearing the bit drops the transform.
    turned->ClearFlags(WF_TRANSFORM);
    EXPECT_FALSE(turned->GetFlags() & WF_TRANSFORM);
}

TEST_F(WidgetNativesTest, ControlMethods)
{
    ASSERT_TRUE(LoadMain("button.SetText(\"go\"); button.SetTextOffset(1.5, 2.5); button.SetHorizontalAlignment(2, 1);\n"
                         "button.SetState(3); r = button.GetState();\n"
                         "check.SetChecked(1); r2 = check.IsChecked(); edit.SetText(\"typed\"); edit.GetText(text);\n"
                         "slider.SetCurrent(250.0); fx = slider.GetCurrent(); slider.SetCurrent(40.0); fy = slider.GetMax();\n"
                         "n[0] = combo.AddItem(\"a\"); n[1] = combo.AddItem(\"b\"); n[2] = combo.AddItem(\"c\");\n"
                         "combo.SetCurrentItem(2); combo.RemoveItem(0); n[3] = combo.GetCurrentItem();\n"
                         "combo.SetItem(5, \"x\"); n[5] = combo.GetNumItems();"))
        << LogText();
    auto* buttonWidget = static_cast<ButtonWidget*>(Made(258));
    auto* checkWidget = static_cast<CheckBoxWidget*>(Made(259));
    auto* sliderWidget = static_cast<SliderWidget*>(Made(266));
    auto* comboWidget = static_cast<XComboBoxWidget*>(Made(271));
    Put("button", buttonWidget);
    Put("check", checkWidget);
    Put("edit", Made(262));
    Put("slider", sliderWidget);
    Put("combo", comboWidget);
    ASSERT_TRUE(Call());
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(std::u16string(buttonWidget->GetText().cstr()), u"go");
    EXPECT_EQ(buttonWidget->GetTextOffsetY(), 2.5f);
    // The script's alignment is the widget's own, not the caption's.
    EXPECT_EQ(buttonWidget->GetHorizontalAlignment(), WidgetAlignment(2));
    EXPECT_EQ(buttonWidget->GetTextHorizontalAlignment(), ALIGN_CENTER);
    EXPECT_EQ(IntOf("r"), 0); // a normal button is down only while it is held
    EXPECT_EQ(IntOf("r2"), 1);
    EXPECT_EQ(TextOf("text"), "typed");
    EXPECT_EQ(FloatOf("fx"), 100.0f); // kept within the range
    EXPECT_EQ(sliderWidget->GetCurrent(), 40.0f);
    EXPECT_EQ(FloatOf("fy"), 100.0f);
    EXPECT_EQ(N(2), 2);
    EXPECT_EQ(N(3), 2); // the current item stays as it was
    EXPECT_EQ(N(5), 2);
    EXPECT_EQ(std::u16string(comboWidget->GetItem(0)->cstr()), u"b");
}

TEST_F(WidgetNativesTest, ColourAndVisibility)
{
    ASSERT_TRUE(LoadMain("SetWidgetColor(w, 0x55); SetWidgetColor(w2, 0x66); ShowWidget(w2, 0);")) << LogText();
    Widget* first = Made(4001);
    Widget* second = Made(4001);
    Put("w", first);
    Put("w2", second);
    ASSERT_TRUE(Call());
    EXPECT_EQ(first->GetColor(), 0x55u);
    EXPECT_TRUE(first->IsVisible());
    EXPECT_EQ(second->GetColor(), 0x66u);
    EXPECT_FALSE(second->IsVisible());
}

} // namespace
