// The game's list widgets over a widget manager with the known-width font of
// the widget tests ("ui/text": glyphs 10 pixels high): their factories, a
// row template written as layout text, the list placed at (100, 50) with a
// view of a chosen height, and the image set "vhgui_quellar" whose images
// the rows load.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/GUI/FlexibleListboxWidget.h"
#include "core/qlr_item.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widgetevent.h"
#include "widgets/qlr_widgetsource.h"
#include "widgets/text_fixture.h"

namespace listwidgets {

using namespace qlr;

// A row of name: the root 200 x 30 holding the background (the whole row)
// with the message inside it at (4, 4), 180 x 20, one line of the font
// and 6 pixels under it: an item of n lines is 10 n + 10 high. extra is
// added inside the root.
inline std::string RowTemplate(const std::string& name, const std::string& extra = "",
                               const std::string& messageClass = "RichTextWidget", bool withBack = true)
{
    const std::string message = "<widget class=\"" + messageClass + "\" name=\"" + name +
                                "Message\"><property name=\"position\" value=\"4 4\"/>"
                                "<property name=\"size\" value=\"180 20\"/><property name=\"font\" value=\"ui/text\"/>"
                                "<property name=\"wrap\" value=\"true\"/></widget>";
    const std::string body = withBack ? "<widget class=\"Widget\" name=\"" + name +
                                            "MessageBack\"><property name=\"size\" value=\"200 30\"/>" + message +
                                            "</widget>"
                                      : message;
    return "<widget class=\"Widget\" name=\"" + name + "\"><property name=\"size\" value=\"200 30\"/>" + body + extra +
           "</widget>";
}

inline std::string Part(const std::string& cls, const std::string& name, const std::string& inner = "")
{
    return "<widget class=\"" + cls + "\" name=\"" + name + "\"><property name=\"size\" value=\"20 10\"/>" + inner +
           "</widget>";
}

struct ListFixture : texttest::TextFixture {
    void SetUp() override
    {
        TextFixture::SetUp();
        if (HasFatalFailure())
            return;
        static InstanceFactory<FlexibleListboxWidget> flexible("FlexibleListboxWidget");
        manager->GetFactories().Register(flexible);
    }
    void TearDown() override
    {
        while (Widget* top = manager->GetFirstChild())
            top->DestroyWithChildren();
        for (WidgetSource* source : sources)
            source->Release();
        TextFixture::TearDown();
    }

    // Writes the image set "vhgui_quellar" with the images named, each of
    // its own width (10, 11, ... pixels) so that a widget's image tells
    // which it is.
    void WriteImageSet(const std::vector<std::string>& images)
    {
        WriteTexture("ui/quellar.tga", 256, 32);
        std::string xml = "<Imageset Imagefile=\"quellar.tga\" Name=\"vhgui_quellar\">";
        for (size_t i = 0; i < images.size(); ++i)
            xml += "<Image Name=\"" + images[i] + "\" XPos=\"0\" YPos=\"0\" Width=\"" + std::to_string(10 + i) +
                   "\" Height=\"8\"/>";
        WriteData("ui/quellar.xml", xml + "</Imageset>");
        ASSERT_TRUE(manager->LoadImageSet(CStr("ui/quellar.xml")));
    }

    // The layout's node of that name; the layout lives until the test ends.
    WidgetSource* Node(const std::string& layout, const std::string& name)
    {
        WidgetSource* root = LoadLayout(layout);
        EXPECT_NE(root, nullptr) << layout;
        if (!root)
            return nullptr;
        sources.push_back(root);
        if (root->GetName().cstr() && name == root->GetName().cstr())
            return root;
        return root->FindChildren(CStr(name.c_str()), true);
    }

    // A list made by the factory of that name at (100, 50), 200 wide with
    // a view of height.
    template <class List> List* MakeList(const char* factory, float height)
    {
        auto* list = static_cast<List*>(manager->Create(CStr(factory)));
        EXPECT_NE(list, nullptr);
        manager->AddChild(list);
        list->SetPos(Rect2D{100, 50, 200, height}, true);
        list->SetFlags(WF_VISIBLE, true);
        return list;
    }

    // Templates named row with the parts given, and a highlight.
    void SetTemplates(FlexibleListboxWidget* list, const std::string& row, const std::string& name)
    {
        WidgetSource* rowNode = Node(row, name);
        WidgetSource* highlight = Node("<widget class=\"Widget\" name=\"" + name + "Selection\">"
                                       "<property name=\"size\" value=\"200 30\"/></widget>",
                                       name + "Selection");
        ASSERT_NE(rowNode, nullptr);
        list->SetItemTemplates(rowNode, highlight);
    }

    // "y:h" for each shown row in screen order, relative to the list.
    static std::string Rows(const FlexibleListboxWidget* list)
    {
        std::string out;
        for (uint r = 0; r < list->GetRowCount(); ++r) {
            const FlexibleListboxRow* row = list->GetRow(r);
            if (!row->root->IsVisible())
                break;
            out += std::to_string(row->itemIndex) + "@" + std::to_string(int(row->root->GetRect().y)) + ":" +
                   std::to_string(int(row->root->GetRect().height)) + " ";
        }
        return out;
    }

    static bool Wheel(FlexibleListboxWidget* list, int delta)
    {
        return list->OnMouseWheel(WidgetEventMouseWheel(list, 0, 0, delta));
    }

    std::vector<WidgetSource*> sources;
};

} // namespace listwidgets
