// Image-set files and image references, and the style file's outer walk
// with the style objects it fills.
#include <gtest/gtest.h>

#include <string>

#include "files/qlr_xml.h"
#include "materials/material_identity.h"
#include "ui_resource_fixture.h"
#include "widgets/qlr_imageset.h"
#include "widgets/qlr_widgetclass.h"
#include "widgets/qlr_widgetstyle.h"

namespace {

using namespace qlr;

const char* const kSkin = R"(<Imageset Imagefile="skin.tga" Name="Skin">
  <Image Name="A" XPos="0" YPos="0" Width="16" Height="8" HorizTile="TRUE" XOffset="3" YOffset="4"/>
  <Image Name="B" XPos="16" YPos="8" Width="1" Height="1" VertTile="yes"/>
  <Image XPos="0" YPos="0" Width="4" Height="4"/>
  <Image Name="C" XPos="0" YPos="0" Width="" Height="4"/>
  <Image Name="A" XPos="32" YPos="0" Width="2" Height="2"/>
  <Image Name="D" XPos="2.5" YPos="1.5" Width="8" Height="4" HorizTile="true" VertTile="True"/>
</Imageset>)";

struct ImageSetTest : uitest::UIResourceFixture {
    void WriteSkin()
    {
        WriteTexture("ui/skin.tga", 64, 32);
        WriteData("ui/skin.xml", std::string(kSkin));
    }
};

TEST_F(ImageSetTest, ImagesAddressTexelCentres)
{
    WriteSkin();
    ASSERT_TRUE(manager->LoadImageSet(CStr("ui/skin.xml")));
    ImageSet* set = manager->FindImageSet(CStr("Skin"));
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->GetTexture(), nullptr);
    // The empty image, A, B, the second A and D: two elements skipped.
    ASSERT_EQ(set->GetNumImages(), 5u);
    EXPECT_EQ(set->GetImage(0u).name, nullptr);
    EXPECT_EQ(set->GetImage(0u).width, 0.0f);
    struct Case {
        const char* name;
        uint index;
        float ua, va, ub, vb, w, h;
        uint flags;
    } cases[] = {
        {"A", 1, 0.5f / 64, 0.5f / 32, 15.0f / 64 + 0.5f / 64, 7.0f / 32 + 0.5f / 32, 16, 8, IMAGE_TILE_H},
        // One texel wide: the right u is the left u.
        {"B", 2, 16.5f / 64, 8.5f / 32, 16.5f / 64, 8.5f / 32, 1, 1, 0},
        {"D", 4, 3.0f / 64, 2.0f / 32, 7.0f / 64 + 3.0f / 64, 3.0f / 32 + 2.0f / 32, 8, 4, IMAGE_TILE_H | IMAGE_TILE_V},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(set->GetImageIndex(CStr(c.name)), c.index) << c.name;
        const ImageDef* image = set->GetImage(CStr(c.name));
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_FLOAT_EQ(image->ua, c.ua) << c.name;
        EXPECT_FLOAT_EQ(image->va, c.va) << c.name;
        EXPECT_FLOAT_EQ(image->ub, c.ub) << c.name;
        EXPECT_FLOAT_EQ(image->vb, c.vb) << c.name;
        EXPECT_EQ(image->width, c.w);
        EXPECT_EQ(image->height, c.h);
        EXPECT_EQ(image->flags, c.flags) << c.name;
        EXPECT_EQ(CStr(set->GetImageName(c.index)), CStr(c.name));
    }
    EXPECT_EQ(set->GetImage(1u).xOffset, 3.0f);
    EXPECT_EQ(set->GetImage(1u).yOffset, 4.0f);
    // The second "A" is kept in the array, the name finds the first.
    EXPECT_EQ(set->GetImage(3u).width, 2.0f);
    EXPECT_EQ(set->GetImageIndex(CStr("C")), ImageSet::NO_IMAGE);
    EXPECT_EQ(set->GetImageIndex(CStr("a")), ImageSet::NO_IMAGE);
    EXPECT_EQ(set->GetImage(CStr("none")), nullptr);
}

TEST_F(ImageSetTest, FilesLoadOnceAndFirstNamesWin)
{
    WriteSkin();
    WriteData("ui/other.xml", std::string(R"(<Set Imagefile="skin.tga" Name="Skin"><Image Name="Z" XPos="0" YPos="0" Width="1" Height="1"/></Set>)"));
    ASSERT_TRUE(manager->LoadImageSet(CStr("ui/skin.xml")));
    EXPECT_TRUE(manager->LoadImageSet(CStr("UI/Skin.XML")));
    EXPECT_EQ(manager->GetNumImageSets(), 1u);
    ASSERT_TRUE(manager->LoadImageSet(CStr("ui/other.xml")));
    EXPECT_EQ(manager->GetNumImageSets(), 2u);
    EXPECT_NE(manager->FindImageSet(CStr("Skin"))->GetImage(CStr("A")), nullptr);
}

TEST_F(ImageSetTest, FailedFilesRegisterNothing)
{
    WriteTexture("ui/skin.tga", 64, 32);
    struct Case {
        const char* file;
        const char* text;
    } cases[] = {
        {"ui/broken.xml", "<Imageset Imagefile=\"skin.tga\""},
        {"ui/noimage.xml", "<Imageset Name=\"X\"/>"},
        {"ui/empty.xml", "<Imageset Imagefile=\"\" Name=\"X\"/>"},
        {"ui/notexture.xml", "<Imageset Imagefile=\"missing.tga\" Name=\"X\"/>"},
        {"ui/missing.xml", nullptr},
    };
    for (const Case& c : cases) {
        if (c.text)
            WriteData(c.file, std::string(c.text));
        EXPECT_FALSE(manager->LoadImageSet(CStr(c.file))) << c.file;
        EXPECT_EQ(manager->GetNumImageSets(), 0u) << c.file;
        EXPECT_EQ(manager->FindImageSet(CStr("X")), nullptr);
    }
}

TEST_F(ImageSetTest, ReferencesNameASetAndAnImage)
{
    WriteSkin();
    ASSERT_TRUE(manager->LoadImageSet(CStr("ui/skin.xml")));
    ImageSet* skin = manager->FindImageSet(CStr("Skin"));
    const std::string longName = "set:Skin image:" + std::string(300, 'A');
    struct Case {
        std::string reference;
        const char* image;
    } cases[] = {
        {"set:Skin image:A", "A"},
        {"set:Skin image:D", "D"},
        {"Skin image:A", nullptr},
        {"set:Skin", nullptr},
        {"set:Skin A", nullptr},
        {"set:Skin image:A tail", nullptr}, // the whole rest is the name
        {"set:None image:A", nullptr},
        {"set:Skin image:Q", nullptr},
        {longName, nullptr}, // longer than the reference buffer: refused
    };
    for (const Case& c : cases) {
        const ImageSet* found = nullptr;
        const ImageDef* image = manager->FindImage(CStr(c.reference.c_str()), found);
        if (c.image) {
            ASSERT_NE(image, nullptr) << c.reference;
            EXPECT_EQ(CStr(image->name), CStr(c.image));
            EXPECT_TRUE(material_identity::SameCounted(skin, found)) << c.reference;
        } else {
            EXPECT_EQ(image, nullptr) << c.reference;
            EXPECT_EQ(found, nullptr) << c.reference;
        }
    }
}

// A class that keeps the names of the style elements it is handed.
class StyledClass : public WidgetClass {
    QLR_TYPE_INFO(StyledClass, WidgetClass, 3950)
public:
    void LoadStyles(TiXmlElement* element) override
    {
        for (TiXmlElement* s = element->FirstChildElement("Style"); s; s = s->NextSiblingElement("Style"))
            seen.push_back(s->Attribute("Name", "").cstr());
    }
    std::vector<std::string> seen;
};

TEST_F(ImageSetTest, StyleFilesGoToTheirClasses)
{
    auto* styled = new StyledClass();
    manager->AddWidgetClass(styled);
    WriteData("ui/styles.xml", std::string(R"(<Styles>
  <Widget Name="Nothing"><Style Name="x"/></Widget>
  <Widget Name="Styled"><Style Name="one"/><Style Name="two"/></Widget>
  <Widget Name="Widget"><Style Name="plain"/></Widget>
  <Widget><Style Name="nameless"/></Widget>
</Styles>)"));
    resource_fixture::TakeLog();
    manager->LoadStyles(CStr("ui/styles.xml"));
    EXPECT_EQ(styled->seen, (std::vector<std::string>{"one", "two"}));
    const auto log = resource_fixture::TakeLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "4 ui/styles.xml(2) Can't load style for unknown class Nothing");
    EXPECT_EQ(log[1], "4 ui/styles.xml(5) Can't load style for unknown class ");
    // Loading again hands the elements over again.
    manager->LoadStyles(CStr("ui/styles.xml"));
    EXPECT_EQ(styled->seen.size(), 4u);
    resource_fixture::TakeLog();
    manager->LoadStyles(CStr("ui/none.xml"));
    EXPECT_EQ(resource_fixture::TakeLog(), (std::vector<std::string>{"4 Can't load widget styles ui/none.xml"}));
}

TEST_F(ImageSetTest, StylesCountTheItemsOfEachState)
{
    WriteSkin();
    ASSERT_TRUE(manager->LoadImageSet(CStr("ui/skin.xml")));
    ImageSet* set = manager->FindImageSet(CStr("Skin"));
    auto* style = new ButtonWidgetStyle(3, 4);
    const int before = set->RefCount();
    style->SetImageSet(set);
    style->SetImageSet(set);
    EXPECT_EQ(set->RefCount(), before + 1);
    EXPECT_EQ(style->GetImageIndex(1, 2), 0u);
    style->SetImageIndex(0, 0, 1); // the first item never counts
    style->SetImageIndex(1, 2, 2);
    style->SetImageIndex(9, 0, 2); // out of range: ignored
    EXPECT_FALSE(style->IsStateUsed(0));
    EXPECT_TRUE(style->IsStateUsed(1));
    EXPECT_FALSE(style->IsStateUsed(2));
    EXPECT_EQ(style->GetImageIndex(1, 2), 2u);
    EXPECT_EQ(style->GetImage(1, 2).width, 1.0f);
    EXPECT_EQ(style->GetImage(0, 0).width, 16.0f);
    EXPECT_EQ(style->GetVerticalOffset(), 0);
    style->Release();
    EXPECT_EQ(set->RefCount(), before);
}

} // namespace
