// Image and frame widgets over texture files and image sets written by the
// tests: the eight slots, image-set coordinates, custom coordinates and the
// render modes as the device recorded them, the layout properties, and a
// frame grouping its children.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "materials/material_identity.h"
#include "render/qlr_rendstate.h"
#include "render/qlr_texture.h"
#include "support/log_capture.h"
#include "ui_resource_fixture.h"
#include "widgets/qlr_framewidget.h"
#include "widgets/qlr_imageset.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_widgetclass.h"
#include "widgets/qlr_widgetsource.h"
#include "support/identity.h"

namespace {

using namespace qlr;

std::string Joined(const LogCapture& log)
{
    std::string all;
    for (const std::string& line : log.lines)
        all += line + "\n";
    return all;
}

struct ImageWidgetTest : uitest::UIResourceFixture {
    void SetUp() override
    {
        UIResourceFixture::SetUp();
        manager->RegisterWidgetKinds();
        device()->SetSnapshotCapacity(4096);
        manager->SetCommonStates();
    }
    ImageWidget* MakeImage(float x, float y, float w, float h)
    {
        auto* image = static_cast<ImageWidget*>(manager->Create(ImageWidget::TYPE_ID));
        image->SetFlags(WF_VISIBLE, false);
        image->SetPos(Rect2D{x, y, w, h}, false);
        manager->AddChild(image);
        image->Update();
        return image;
    }
    void WriteSkin()
    {
        WriteTexture("ui/skin.tga", 64, 32);
        WriteData("ui/skin.xml", std::string("<Imageset Imagefile=\"skin.tga\" Name=\"Skin\">"
                                             "<Image Name=\"A\" XPos=\"0\" YPos=\"0\" Width=\"16\" Height=\"8\"/>"
                                             "</Imageset>"));
        ASSERT_TRUE(manager->LoadImageSet(CStr("ui/skin.xml")));
    }
    WidgetSource* LoadLayout(const std::string& body)
    {
        const std::string text = "<?xml version=\"1.0\" ?>\n<layout>" + body + "</layout>\n";
        MemoryBuffer buffer(static_cast<uint>(text.size() + 1));
        buffer.Write(text.data(), static_cast<uint>(text.size()));
        buffer.Seek(0);
        CMemoryInputStream in(&buffer);
        return manager->LoadLayout(in, nullptr);
    }
    // The single draw of one Render.
    const plat::gfx9::DrawSnapshot* DrawOnce(ImageWidget* image, const DrawContext& ctx)
    {
        Clear();
        image->Render(ctx);
        auto draws = device()->GetSnapshots();
        EXPECT_EQ(draws.size(), 1u);
        return draws.size() == 1 ? draws[0] : nullptr;
    }
    void Clear() { device()->ClearRecords(); }
    static uint TextureId(const Texture* t) { return t->GetD3DTexture()->GetId(); }
    static std::vector<Widget::Vert> Verts(const plat::gfx9::DrawSnapshot* s)
    {
        std::vector<Widget::Vert> out(s->vertices.size() / sizeof(Widget::Vert));
        if (!out.empty())
            std::memcpy(out.data(), s->vertices.data(), out.size() * sizeof(Widget::Vert));
        return out;
    }
};

TEST_F(ImageWidgetTest, EightSlotsLoadShowAndRelease)
{
    ImageWidget* image = MakeImage(0, 0, 64, 64);
    for (uint slot = 0; slot < ImageWidget::MAX_IMAGES; ++slot) {
        const std::string name = "ui/pic" + std::to_string(slot);
        WriteTexture(name + ".tga", 2 * (slot + 1), 4);
        ASSERT_TRUE(image->LoadImageFile(slot, CStr(name.c_str()), false)) << slot;
        // Loading leaves the shown slot alone.
        EXPECT_EQ(image->GetImage(), 0u);
    }
    DrawContext ctx;
    for (uint slot = 0; slot < ImageWidget::MAX_IMAGES; ++slot) {
        ASSERT_TRUE(image->SetImage(slot));
        EXPECT_EQ(image->GetImageSize(slot).x, float(2 * (slot + 1)));
        EXPECT_EQ(image->GetImageSize(slot).y, 4.0f);
        const auto* draw = DrawOnce(image, ctx);
        ASSERT_NE(draw, nullptr);
        EXPECT_EQ(draw->textures[0], TextureId(image->GetImageTexture(slot))) << slot;
    }
    // A ninth slot does not exist; a missing file empties its slot, which
    // can then not be shown.
    EXPECT_FALSE(image->SetImage(ImageWidget::MAX_IMAGES));
    EXPECT_FALSE(image->LoadImageFile(ImageWidget::MAX_IMAGES, CStr("ui/pic0"), false));
    EXPECT_EQ(image->GetImage(), 7u);
    {
        LogCapture log;
        EXPECT_FALSE(image->LoadImageFile(3, CStr("ui/missing"), false));
        EXPECT_NE(Joined(log).find("ImageWidget::LoadImageFile can't load 'ui/missing'"), std::string::npos);
    }
    EXPECT_EQ(image->GetImageTexture(3), nullptr);
    EXPECT_EQ(image->GetImageSize(3).x, 0.0f);
    EXPECT_FALSE(image->SetImage(3));
    EXPECT_EQ(image->GetImage(), 7u);

    // Each slot holds one reference of its own; the widget's end returns them.
    Texture* kept = image->GetImageTexture(0);
    kept->AddRef();
    const int held = kept->RefCount();
    EXPECT_TRUE(image->SetImageTexture(1, kept));
    EXPECT_EQ(kept->RefCount(), held + 1);
    EXPECT_FALSE(image->SetImageTexture(2, nullptr));
    image->Destroy();
    EXPECT_EQ(kept->RefCount(), held - 1);
    kept->Release();
}

TEST_F(ImageWidgetTest, ImageSetReferencesKeepTheirImage)
{
    WriteSkin();
    ImageWidget* image = MakeImage(10, 20, 32, 16);
    ASSERT_TRUE(image->LoadImageFile(0, CStr("set:Skin image:A"), false));
    ImageSet* set = manager->FindImageSet(CStr("Skin"));
    EXPECT_NE(material_identity::TextureId(set->GetTexture()), 0u);
    EXPECT_EQ(material_identity::TextureId(image->GetImageTexture(0)), material_identity::TextureId(set->GetTexture()));
    // The image's size in the set, not the set texture's.
    EXPECT_EQ(image->GetImageSize(0).x, 16.0f);
    EXPECT_EQ(image->GetImageSize(0).y, 8.0f);
    const ImageDef& a = *set->GetImage(CStr("A"));
    DrawContext ctx;
    const auto* draw = DrawOnce(image, ctx);
    ASSERT_NE(draw, nullptr);
    auto v = Verts(draw);
    ASSERT_EQ(v.size(), 4u);
    // Strip order: top-left, top-right, bottom-left, bottom-right.
    EXPECT_FLOAT_EQ(v[0].u, a.ua);
    EXPECT_FLOAT_EQ(v[0].v, a.va);
    EXPECT_FLOAT_EQ(v[3].u, a.ub);
    EXPECT_FLOAT_EQ(v[3].v, a.vb);

    // Another texture in the slot still draws with the set image's corners.
    WriteTexture("ui/other.tga", 8, 8);
    ImageWidget* other = MakeImage(0, 0, 8, 8);
    ASSERT_TRUE(other->LoadImageFile(0, CStr("ui/other"), false));
    ASSERT_TRUE(image->SetImageTexture(0, other->GetImageTexture(0)));
    draw = DrawOnce(image, ctx);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->textures[0], TextureId(other->GetImageTexture(0)));
    EXPECT_FLOAT_EQ(Verts(draw)[3].u, a.ub);

    // A reference to nothing leaves the slot as it was.
    {
        LogCapture log;
        EXPECT_FALSE(image->LoadImageFile(0, CStr("set:Skin image:Nope"), false));
        EXPECT_NE(Joined(log).find("can't set image 'set:Skin image:Nope'"), std::string::npos);
    }
    EXPECT_NE(material_identity::TextureId(other->GetImageTexture(0)), 0u);
    EXPECT_EQ(material_identity::TextureId(image->GetImageTexture(0)),
              material_identity::TextureId(other->GetImageTexture(0)));
    EXPECT_EQ(image->GetImageSize(0).x, 16.0f);
}

TEST_F(ImageWidgetTest, CustomCoordinatesAndRenderModesReachTheDevice)
{
    WriteTexture("ui/pic.tga", 16, 16);
    ImageWidget* image = MakeImage(0, 0, 16, 16);
    ASSERT_TRUE(image->LoadImageFile(0, CStr("ui/pic"), true));
    const float uv[ImageWidget::UV_FLOATS] = {0.25f, 0.125f, 0.75f, 0.125f, 0.75f, 0.5f, 0.25f, 0.5f};
    image->SetUV(uv);
    DrawContext ctx;
    struct Case {
        uint flags;
        bool custom;
        uint blend, destBlend;
    } cases[] = {
        {0, false, 0, 0},
        {WF_CUSTOMUV, true, 0, 0},
        {WF_CUSTOMUV | WF_BLEND, true, 1, uint(BLEND_INVSRCALPHA)},
        {WF_BLEND | WF_ADDITIVE, false, 1, uint(BLEND_ONE)},
    };
    for (const Case& c : cases) {
        image->ClearFlags(0xFFFFFFFFu & ~WF_VISIBLE);
        image->SetFlags(c.flags, false);
        const auto* draw = DrawOnce(image, ctx);
        ASSERT_NE(draw, nullptr) << c.flags;
        EXPECT_EQ(draw->renderStates[plat::gfx9::RS_ALPHABLENDENABLE], c.blend) << c.flags;
        if (c.blend) {
            EXPECT_EQ(draw->renderStates[plat::gfx9::RS_DESTBLEND], c.destBlend) << c.flags;
        }
        auto v = Verts(draw);
        ASSERT_EQ(v.size(), 4u);
        if (c.custom) {
            EXPECT_EQ(v[0].u, 0.25f);
            EXPECT_EQ(v[0].v, 0.125f);
            EXPECT_EQ(v[3].u, 0.75f);
            EXPECT_EQ(v[3].v, 0.5f);
        } else {
            // The texture's own mapping: half a texel in from the corner.
            EXPECT_FLOAT_EQ(v[0].u, 0.5f / 16);
        }
    }
    // An empty shown slot still draws, untextured.
    image->ClearFlags(0xFFFFFFFFu & ~WF_VISIBLE);
    image->SetImageTexture(0, nullptr);
    const auto* draw = DrawOnce(image, ctx);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->textures[0], 0u);
}

TEST_F(ImageWidgetTest, LayoutPropertiesSetTheImageFlags)
{
    WriteTexture("ui/pic.tga", 4, 4);
    struct Case {
        const char* properties;
        uint flags; // the image bits expected
        bool loaded;
    } cases[] = {
        {"", 0, false},
        {"<property name=\"filter\" value=\"true\"/>", 0, false},
        {"<property name=\"filter\" value=\"false\"/>", WF_NOFILTER, false},
        {"<property name=\"mode\" value=\"blend\"/>", WF_BLEND, false},
        {"<property name=\"mode\" value=\"additive\"/><property name=\"src alpha\" value=\"true\"/>",
         WF_BLEND | WF_ADDITIVE | WF_SOURCEALPHA, false},
        {"<property name=\"stretch\" value=\"true\"/><property name=\"flip u\" value=\"true\"/>"
         "<property name=\"flip v\" value=\"true\"/><property name=\"no wrap\" value=\"true\"/>",
         WF_STRETCH | WF_FLIPU | WF_FLIPV | WF_NOWRAP, false},
        {"<property name=\"image0\" value=\"ui/pic\"/><property name=\"nocache\" value=\"true\"/>", 0, true},
    };
    const uint imageBits = WF_BLEND | WF_ADDITIVE | WF_SOURCEALPHA | WF_NOWRAP | WF_NOFILTER | WF_STRETCH |
                           WF_FLIPU | WF_FLIPV | WF_CUSTOMUV;
    for (const Case& c : cases) {
        WidgetSource* source =
            LoadLayout(std::string("<widget class=\"ImageWidget\" name=\"pic\">") + c.properties + "</widget>");
        ASSERT_NE(source, nullptr) << c.properties;
        Widget* made = manager->CreateWidgets(source, nullptr);
        auto* image = ImageWidget::SafeCast(made);
        ASSERT_NE(image, nullptr) << c.properties;
        EXPECT_EQ(image->GetFlags() & imageBits, c.flags) << c.properties;
        EXPECT_EQ(image->GetImageTexture(0) != nullptr, c.loaded) << c.properties;
        ASSERT_NE(image->GetClass(), nullptr);
        EXPECT_STREQ(image->GetClass()->GetName().cstr(), manager->FindWidgetClass(CStr("ImageWidget"))->GetName().cstr());
        EXPECT_NE(image->GetClass()->GetManager(), nullptr); // the class the manager took in
        EXPECT_EQ(image->GetClassTypeID(), 3005u);
        image->Destroy();
        delete source;
    }
}

TEST_F(ImageWidgetTest, FramesGroupTheirChildrenAndDrawNothing)
{
    WriteTexture("ui/pic.tga", 4, 4);
    WidgetSource* source =
        LoadLayout("<widget class=\"FrameWidget\" name=\"group\">"
                   "<property name=\"size\" value=\"100 100\"/>"
                   "<widget class=\"ImageWidget\" name=\"a\"><property name=\"image0\" value=\"ui/pic\"/>"
                   "<property name=\"size\" value=\"10 10\"/></widget>"
                   "<widget class=\"ImageWidget\" name=\"b\"><property name=\"size\" value=\"10 10\"/></widget>"
                   "</widget>");
    ASSERT_NE(source, nullptr);
    auto* frame = FrameWidget::SafeCast(manager->CreateWidgets(source, nullptr));
    ASSERT_NE(frame, nullptr);
    manager->AddChild(frame);
    EXPECT_TRUE(frame->IsWindowClass());
    EXPECT_EQ(frame->GetClassTypeID(), 3009u);
    ASSERT_NE(frame->GetClass(), nullptr);
    EXPECT_STREQ(frame->GetClass()->GetName().cstr(), manager->FindWidgetClass(CStr("FrameWidget"))->GetName().cstr());
    EXPECT_NE(frame->GetClass()->GetManager(), nullptr); // the class the manager took in
    Widget* a = frame->FindWidget(CStr("a"));
    Widget* b = frame->FindWidget(CStr("b"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(identity::SerialOf(a->GetParent()), identity::SerialOf(frame));
    EXPECT_EQ(identity::SerialOf(b->GetParent()), identity::SerialOf(frame));
    // The frame adds no draw of its own: one per child.
    Clear();
    manager->RenderWidgets();
    uint quads = 0;
    for (const auto* s : device()->GetSnapshots())
        quads += s->args[0] == uint(plat::gfx9::PT_TRIANGLESTRIP) ? 1 : 0;
    EXPECT_EQ(quads, 2u);
    // Hiding the frame hides the group.
    frame->Show(false);
    EXPECT_FALSE(a->IsVisibleHierarchy());
    Clear();
    manager->RenderWidgets();
    quads = 0;
    for (const auto* s : device()->GetSnapshots())
        quads += s->args[0] == uint(plat::gfx9::PT_TRIANGLESTRIP) ? 1 : 0;
    EXPECT_EQ(quads, 0u);
    frame->DestroyWithChildren();
    delete source;
}

} // namespace
