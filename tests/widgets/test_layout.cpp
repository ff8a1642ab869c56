#include <gtest/gtest.h>

#include <string>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "support/identity.h"
#include "support/log_capture.h"
#include "widget_fixture.h"
#include "widgets/qlr_layerloadcallback.h"
#include "widgets/qlr_widgetsource.h"

namespace widgettest {

// Writes layouts as the game's layout files hold them.
std::string Layout(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<layout>" + body + "</layout>\n";
}

class RecordingCallback : public LayerLoadCallback {
public:
    void OnLoadError(int code, const char* name) override { log += "error " + std::to_string(code) + " " + name + ";"; }
    void OnSourceLoaded(WidgetSource* source, Widget* widget) override
    {
        log += std::string(widget ? "built " : "loaded ") + source->GetName().cstr() + ";";
    }
    void OnImageSet(const char* name) override { log += std::string("imageset ") + (name ? name : "(null)") + ";"; }
    std::string log;
};

struct Layouts : WidgetFixture {
    WidgetSource* Load(const std::string& text, LayerLoadCallback* callback = nullptr)
    {
        MemoryBuffer buffer(static_cast<uint>(text.size() + 1));
        buffer.Write(text.data(), static_cast<uint>(text.size()));
        buffer.Seek(0);
        CMemoryInputStream in(&buffer);
        return manager.LoadLayout(in, callback);
    }
    std::string Save(const WidgetSource* root, const Array<CStr>* sets = nullptr)
    {
        MemoryBuffer buffer;
        CMemoryOutputStream out(&buffer);
        EXPECT_TRUE(manager.SaveLayout(out, root, sets));
        return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
    }
    // A description of a source tree: class, name, every set value as
    // written, the children in brackets.
    std::string Describe(const WidgetSource* s)
    {
        std::string out = std::string(s->GetClass()->GetName().cstr()) + ":" + s->GetName().cstr();
        for (uint i = 0; i < s->GetNumVariables(); ++i) {
            if (s->IsVariableSet(i))
                out += std::string(" ") + s->GetClass()->GetVariableDef(i).m_Name;
        }
        out += " [";
        for (const WidgetSource* c = s->GetChildren(); c; c = c->GetSibling())
            out += Describe(c) + ";";
        return out + "]";
    }
};

TEST_F(Layouts, ARoundTripKeepsClassesNamesValuesAndChildOrder)
{
    const std::string text = Layout(
        "<imageset name=\"ui\"/>"
        "<widget class=\"Widget\" name=\"Root\">"
        "<property name=\"size\" value=\"800 600\"/>"
        "<property name=\"color\" value=\"1 0.5 0 1\"/>"
        "<widget class=\"TestButton\" name=\"OK\"><property name=\"halign\" value=\"center\"/>"
        "<property name=\"fixaspect\" value=\"true\"/><property name=\"visible\" value=\"TRUE\"/>"
        "<property name=\"disabled\" value=\"yes\"/><property name=\"priority\" value=\"7\"/></widget>"
        "<widget class=\"Widget\" name=\"\"/>"
        "<widget class=\"TestButton\" name=\"Cancel\"><property name=\"valign\" value=\"2\"/></widget>"
        "</widget>");
    RecordingCallback callback;
    WidgetSource* root = Load(text, &callback);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(callback.log, "imageset ui;loaded Root;loaded OK;loaded ;loaded Cancel;");

    WidgetSource* ok = root->FindChildren("OK", false);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetInteger(WidgetClass::HALIGN), 2);
    EXPECT_EQ(ok->GetInteger(WidgetClass::FIXASPECT), 1);
    EXPECT_TRUE(ok->GetBoolean(WidgetClass::VISIBLE));
    EXPECT_FALSE(ok->GetBoolean(WidgetClass::DISABLED));

    Array<CStr> sets;
    sets.Insert(CStr("ui"));
    const std::string saved = Save(root, &sets);
    EXPECT_NE(saved.find("value=\"center\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("value=\"fixwidth\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("value=\"1.000000 0.500000 0.000000 1.000000\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("<imageset name=\"ui\""), std::string::npos) << saved;

    WidgetSource* again = Load(saved);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Describe(again), Describe(root));
    EXPECT_EQ(again->FindChildren("Cancel", false)->GetInteger(WidgetClass::VALIGN), 2);
    EXPECT_EQ(again->FindChildren("OK", false)->GetInteger(WidgetClass::PRIORITY), 7);
    EXPECT_EQ(again->GetVector2(WidgetClass::SIZE).x, 800.0f);

    // The widgets built from it, through the callback as well.
    callback.log.clear();
    Widget* built = manager.CreateWidgets(again, &callback);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(callback.log, "built Root;built OK;built ;built Cancel;");
    // The children stand by priority: the unnamed one and Cancel (0), OK (7).
    Widget* first = built->GetChildren();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName().cstr(), "");
    EXPECT_EQ(Children(built), "Cancel OK");
    EXPECT_EQ(first->GetSibling()->GetSibling()->GetSort(), 7);
    delete root;
    delete again;
}

TEST_F(Layouts, UnknownClassesAreDroppedWithTheirSubtreeAndUnknownPropertiesReported)
{
    RecordingCallback callback;
    LogCapture capture;
    WidgetSource* root = Load(Layout("<widget class=\"Widget\" name=\"Root\">"
                                     "<widget class=\"NoSuchWidget\" name=\"Gone\">"
                                     "<widget class=\"Widget\" name=\"GoneToo\"/></widget>"
                                     "<widget class=\"Widget\" name=\"Kept\"><property name=\"bogus\" value=\"1\"/>"
                                     "<property name=\"size\"/></widget>"
                                     "</widget>"),
                              &callback);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(callback.log, "loaded Root;error 1 NoSuchWidget;loaded Kept;error 2 bogus;");
    EXPECT_EQ(capture.lines, (std::vector<std::string>{"4 WidgetManager::LoadLayout cannot create class 'NoSuchWidget'"}));
    EXPECT_EQ(Describe(root), "Widget:Root [Widget:Kept [];]");
    delete root;
}

TEST_F(Layouts, WhatTheLoaderReadsAndRefuses)
{
    RecordingCallback callback;
    // Only the first widget element; an image set after it is not seen.
    WidgetSource* first = Load(Layout("<widget class=\"Widget\" name=\"A\"/><imageset name=\"late\"/>"
                                      "<widget class=\"Widget\" name=\"B\"/>"),
                               &callback);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName().cstr(), "A");
    EXPECT_EQ(callback.log, "loaded A;");
    delete first;

    const std::string refused[] = {
        "",
        "<layout>",
        "<notlayout><widget class=\"Widget\"/></notlayout>",
        Layout("<imageset/>"),
        Layout("<widget class=\"NoSuchWidget\"/>"),
    };
    LogCapture capture;
    for (const std::string& text : refused)
        EXPECT_EQ(Load(text), nullptr) << text;

    // Nesting past the fixed depth is refused below that depth; what was
    // above it loads.
    std::string deep;
    for (uint i = 0; i < IWidgetManager::MAX_LAYOUT_DEPTH + 10; ++i)
        deep += "<widget class=\"Widget\" name=\"n\">";
    for (uint i = 0; i < IWidgetManager::MAX_LAYOUT_DEPTH + 10; ++i)
        deep += "</widget>";
    WidgetSource* nested = Load(Layout(deep));
    ASSERT_NE(nested, nullptr);
    uint depth = 0;
    for (WidgetSource* s = nested; s; s = s->GetChildren())
        ++depth;
    EXPECT_EQ(depth, IWidgetManager::MAX_LAYOUT_DEPTH);
    delete nested;
}

// A class with a property of its own after the base's.
class CaptionedClass : public WidgetClass {
    QLR_TYPE_INFO(CaptionedClass, WidgetClass, 3901)
public:
    CaptionedClass()
    {
        caption = AddVariableDef(BaseVariableDef(DVT_STRING, "caption", "", "editbox", nullptr, "Caption", nullptr));
    }
    uint caption = 0;
};

class Captioned : public Widget {
    QLR_TYPE_INFO(Captioned, Widget, 5003)
public:
    uint GetClassTypeID() const override { return 3901; }
};

// Names met again are matched as when first met: the same property name in
// another order or in another class (where it may not exist), unknown names
// and classes reported each time; the widgets built take each source's own
// class.
TEST_F(Layouts, NamesMetAgainMatchAsTheFirstTime)
{
    InstanceFactory<Captioned> captionedFactory("Captioned");
    manager.GetFactories().Register(captionedFactory);
    auto* captioned = new CaptionedClass();
    manager.AddWidgetClass(captioned);
    RecordingCallback callback;
    LogCapture capture;
    WidgetSource* root = Load(
        Layout("<widget class=\"Widget\" name=\"Root\">"
               "<widget class=\"Captioned\" name=\"A\"><property name=\"caption\" value=\"one\"/>"
               "<property name=\"size\" value=\"4 5\"/><property name=\"priority\" value=\"3\"/></widget>"
               "<widget class=\"Widget\" name=\"B\"><property name=\"priority\" value=\"2\"/>"
               "<property name=\"caption\" value=\"no\"/><property name=\"size\" value=\"6 7\"/></widget>"
               "<widget class=\"Missing\" name=\"C\"/>"
               "<widget class=\"Captioned\" name=\"D\"><property name=\"priority\" value=\"9\"/>"
               "<property name=\"bogus\"/><property name=\"caption\" value=\"two\"/>"
               "<widget class=\"Missing\" name=\"E\"/></widget>"
               "<widget class=\"Widget\" name=\"F\"><property name=\"bogus\"/><property name=\"caption\"/>"
               "<property name=\"size\" value=\"8 9\"/></widget>"
               "</widget>"),
        &callback);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(callback.log, "loaded Root;loaded A;loaded B;error 2 caption;error 1 Missing;loaded D;error 2 bogus;"
                            "error 1 Missing;loaded F;error 2 bogus;error 2 caption;");
    EXPECT_EQ(capture.lines.size(), 2u);
    EXPECT_EQ(Describe(root), "Widget:Root [Captioned:A size priority caption [];Widget:B size priority [];"
                              "Captioned:D priority caption [];Widget:F size [];]");
    const WidgetSource* a = root->FindChildren("A", false);
    const WidgetSource* b = root->FindChildren("B", false);
    const WidgetSource* d = root->FindChildren("D", false);
    ASSERT_TRUE(a && b && d);
    EXPECT_STREQ(a->GetString(captioned->caption).cstr(), "one");
    EXPECT_STREQ(d->GetString(captioned->caption).cstr(), "two");
    EXPECT_EQ(a->GetVector2(WidgetClass::SIZE).y, 5.0f);
    EXPECT_EQ(b->GetVector2(WidgetClass::SIZE).y, 7.0f);
    EXPECT_EQ(d->GetInteger(WidgetClass::PRIORITY), 9);
    EXPECT_EQ(b->GetInteger(WidgetClass::PRIORITY), 2);

    Widget* built = manager.CreateWidgets(root, nullptr);
    ASSERT_NE(built, nullptr);
    std::string kinds;
    for (Widget* w = built->GetChildren(); w; w = w->GetSibling())
        kinds += std::string(w->GetName().cstr()) + "=" + w->GetTypeName() + " ";
    EXPECT_EQ(kinds, "F=Widget B=Widget A=Captioned D=Captioned ");
    built->DestroyWithChildren();
    delete root;
    manager.GetFactories().Unregister(captionedFactory);
}

TEST_F(Layouts, SourcesCloneAndFindTheirChildren)
{
    WidgetClass* cls = manager.FindWidgetClass("Widget");
    auto* root = new WidgetSource(cls);
    auto* a = new WidgetSource(cls);
    auto* deep = new WidgetSource(cls);
    auto* x = new WidgetSource(cls);
    a->SetName("a");
    deep->SetName("x");
    x->SetName("x");
    root->AddChild(a);
    a->AddChild(deep);
    root->AddChild(x);
    root->SetVariable(WidgetClass::POSITION, "3 4");
    // Two sources are named "x": each is told by a name written into it.
    EXPECT_TRUE(identity::IsSameItem(x, root->FindChildren("x", false)));
    EXPECT_TRUE(identity::IsSameItem(deep, root->FindChildren("x", true)));

    WidgetSource* shallow = root->Clone(false);
    EXPECT_EQ(shallow->GetChildren(), nullptr);
    EXPECT_EQ(shallow->GetVector2(WidgetClass::POSITION).y, 4.0f);
    WidgetSource* copy = root->Clone(true);
    EXPECT_EQ(Describe(copy), Describe(root));
    ASSERT_NE(copy->GetChildren(), nullptr);
    EXPECT_FALSE(identity::IsSameItem(a, copy->GetChildren())); // a copy of its own
    EXPECT_EQ(copy->GetParent(), nullptr);

    delete a; // leaves the list with its child
    EXPECT_TRUE(identity::IsSameItem(x, root->GetChildren()));
    delete shallow;
    delete copy;
    delete root;
}

} // namespace widgettest
