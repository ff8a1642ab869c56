// The styled controls driven from scripts through their script classes:
// the combo box's items and current item, the range of sliders and
// progress bars (the framed bar through the bare bar's class), and the edit
// box's text.
#include "scriptapi_fixture.h"
#include "widgets/qlr_editboxwidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_progressbarwidget.h"
#include "widgets/qlr_simpleprogressbarwidget.h"
#include "widgets/qlr_sliderwidget.h"
#include "widgets/qlr_xcomboboxwidget.h"

namespace {

using namespace qlr;
using namespace qlr_test;

const char* const kControlDecls =
    "class widget\n{\n}\n"
    "class ScriptedWidgetEventHandler\n{\n}\n"
    "class XComboBoxWidget extends widget\n{\n"
    " proto native int AddItem(string text);\n proto native void ClearAll();\n"
    " proto native void SetItem(int index, string text);\n proto native void RemoveItem(int index);\n"
    " proto native int GetNumItems();\n proto native void SetCurrentItem(int index);\n"
    " proto native int GetCurrentItem();\n"
    "}\n"
    "class SliderWidget extends widget\n{\n"
    " proto native float GetMin();\n proto native float GetMax();\n"
    " proto native float GetCurrent();\n proto native void SetCurrent(float v);\n"
    "}\n"
    "class SimpleProgressBarWidget extends widget\n{\n"
    " proto native float GetMin();\n proto native float GetMax();\n"
    " proto native float GetCurrent();\n proto native void SetCurrent(float v);\n"
    "}\n"
    "class ProgressBarWidget extends SimpleProgressBarWidget\n{\n}\n"
    "class EditBoxWidget extends widget\n{\n"
    " proto native void SetText(string text);\n proto void GetText(out string text);\n"
    "}\n"
    "XComboBoxWidget combo; SliderWidget slider; SimpleProgressBarWidget bar;\n"
    "SimpleProgressBarWidget framed; EditBoxWidget edit; string text; string text2; int n[8]; float f[8];\n";

class ControlNativesTest : public ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        manager = new IWidgetManager(nullptr, 1024, 768);
        manager->RegisterWidgetKinds();
        engine.widgets = manager;
    }
    void TearDown() override
    {
        engine.widgets = nullptr;
        delete manager;
        ScriptAPITest::TearDown();
    }
    bool LoadMain(const std::string& body)
    {
        Recreate();
        return Load(std::string(kControlDecls) + "void main()\n{\n" + body + "\n}\n");
    }
    template <class T> T* Made(const char* global)
    {
        auto* widget = static_cast<T*>(manager->Create(T::TYPE_ID));
        Global(global)->value.SetPtr(static_cast<Instance*>(widget));
        return widget;
    }
    int N(uint i) { return static_cast<const int*>(Global("n")->value.p)[i]; }
    float F(uint i) { return static_cast<const float*>(Global("f")->value.p)[i]; }

    IWidgetManager* manager = nullptr;
};

TEST_F(ControlNativesTest, TheComboBoxThroughItsScriptClass)
{
    ASSERT_TRUE(LoadMain("n[0] = combo.AddItem(\"a\"); n[1] = combo.AddItem(\"b\"); combo.AddItem(\"c\");\n"
                         "combo.SetCurrentItem(2); combo.RemoveItem(0); n[2] = combo.GetCurrentItem();\n"
                         "combo.SetItem(0, \"x\"); combo.SetItem(9, \"y\"); combo.RemoveItem(-1);\n"
                         "n[3] = combo.GetNumItems(); combo.SetCurrentItem(-1); n[4] = combo.GetCurrentItem();\n"
                         "combo.ClearAll(); n[5] = combo.GetNumItems();"))
        << LogText();
    auto* combo = Made<XComboBoxWidget>("combo");
    ASSERT_TRUE(Run());
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(N(0), 0);
    EXPECT_EQ(N(1), 1);
    EXPECT_EQ(N(2), 2); // a removal leaves the current item where it was
    EXPECT_EQ(N(3), 2);
    EXPECT_EQ(N(4), -1);
    EXPECT_EQ(N(5), 0);
    EXPECT_EQ(combo->GetNumItems(), 0u);
    EXPECT_EQ(combo->GetCurrentItem(), 0xFFFFFFFFu);
}

TEST_F(ControlNativesTest, SlidersAndProgressBarsThroughTheirScriptClasses)
{
    ASSERT_TRUE(LoadMain("slider.SetCurrent(250.0); f[0] = slider.GetCurrent(); slider.SetCurrent(-5.0);\n"
                         "f[1] = slider.GetCurrent(); f[2] = slider.GetMax(); f[3] = slider.GetMin();\n"
                         "bar.SetCurrent(7.5); f[4] = bar.GetCurrent(); f[5] = bar.GetMax();\n"
                         "framed.SetCurrent(30.0); f[6] = framed.GetCurrent();"))
        << LogText();
    Made<SliderWidget>("slider");
    auto* bar = Made<SimpleProgressBarWidget>("bar");
    bar->SetMinMax(0, 10);
    // The framed bar answers to the bare bar's class.
    auto* framed = static_cast<ProgressBarWidget*>(manager->Create(ProgressBarWidget::TYPE_ID));
    framed->SetMinMax(0, 20);
    Global("framed")->value.SetPtr(static_cast<Instance*>(framed));
    ASSERT_TRUE(Run());
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(F(0), 100.0f);
    EXPECT_EQ(F(1), 0.0f);
    EXPECT_EQ(F(2), 100.0f);
    EXPECT_EQ(F(3), 0.0f);
    EXPECT_EQ(F(4), 7.5f);
    EXPECT_EQ(F(5), 10.0f);
    EXPECT_EQ(F(6), 20.0f);
    EXPECT_EQ(framed->GetCurrent(), 20.0f);
}

TEST_F(ControlNativesTest, TheEditBoxsTextThroughItsScriptClass)
{
    ASSERT_TRUE(LoadMain("edit.SetText(\"typed\"); edit.GetText(text);"))
        << LogText();
    auto* edit = Made<EditBoxWidget>("edit");
    ASSERT_TRUE(Run());
    EXPECT_EQ(TextOf("text"), "typed");
    EXPECT_EQ(std::u16string(edit->GetText().cstr()), u"typed");
    EXPECT_EQ(edit->GetCaret(), 5u);
    // Characters past 255 come back as their low byte.
    ASSERT_TRUE(LoadMain("edit.GetText(text2);")) << LogText();
    edit = Made<EditBoxWidget>("edit");
    edit->SetText(u"A\u0142\u00E9");
    ASSERT_TRUE(Run());
    EXPECT_EQ(TextOf("text2"), "AB\xE9");
}

} // namespace
