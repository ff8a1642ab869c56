// A widget manager over a headless renderer whose device keeps a snapshot
// (with the vertices read) of every draw, inside an open scene; and a
// widget kind that opens the protected drawing primitives to the tests.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "plat_gfx9_device.h"
#include "plat_gfx9_record.h"
#include "render/qlr_irenderer.h"
#include "support/render_fixture.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"

namespace drawtest {

using namespace qlr;

class DrawingWidget : public Widget {
    QLR_TYPE_INFO(DrawingWidget, Widget, 5101)
public:
    using Widget::AddQuad;
    using Widget::AllocVerts;
    using Widget::BeginImageSet;
    using Widget::BeginQuads;
    using Widget::Commit;
    using Widget::Draw;
    using Widget::DrawTiled;
    using Widget::EndImageSet;
    using Widget::EndQuads;
    using Widget::RenderImage;
    using Widget::SetFilter;

    // What the pass handed Render, in order; with drawSelf each Render
    // also draws the widget's rectangle in the context colour.
    bool BeforeRender() override { return answerBefore; }
    void Render(const DrawContext& ctx) override
    {
        seen.push_back(ctx);
        WidgetTransform t;
        std::memcpy(t, ctx.transform, sizeof(t));
        transforms.push_back(std::to_array({t[0][0], t[0][1], t[0][2], t[0][3], t[1][0], t[1][1], t[1][2], t[1][3],
                                            t[2][0], t[2][1], t[2][2], t[2][3]}));
        if (drawSelf)
            RenderImage(nullptr, nullptr, ctx);
    }
    std::vector<DrawContext> seen;
    std::vector<std::array<float, 12>> transforms;
    bool drawSelf = false;
    bool answerBefore = true;
};

struct DrawFixture : ::testing::Test {
    void SetUp() override
    {
        renderer = render_fixture::NewRenderer(800, 600);
        ASSERT_NE(renderer, nullptr);
        renderer->SetCurrent();
        manager = new IWidgetManager(nullptr, 800, 600);
        manager->GetFactories().Register(factory);
        device()->SetSnapshotCapacity(4096);
        ASSERT_EQ(device()->BeginScene(), 0u);
        manager->SetCommonStates();
    }
    void TearDown() override
    {
        if (renderer)
            device()->EndScene();
        delete manager;
        if (renderer)
            renderer->Release();
    }
    plat::gfx9::Device* device() const { return renderer->GetDXDevice(); }

    // The draws since the last Clear, oldest first.
    std::vector<const plat::gfx9::DrawSnapshot*> Draws() const { return device()->GetSnapshots(); }
    void Clear() const { device()->ClearRecords(); }

    // The vertices of a draw read as widget vertices.
    static std::vector<Widget::Vert> Verts(const plat::gfx9::DrawSnapshot* s)
    {
        std::vector<Widget::Vert> out(s->vertices.size() / sizeof(Widget::Vert));
        if (!out.empty())
            std::memcpy(out.data(), s->vertices.data(), out.size() * sizeof(Widget::Vert));
        return out;
    }
    static uint FloatBits(float f)
    {
        uint u;
        std::memcpy(&u, &f, 4);
        return u;
    }

    // A drawing widget at (x, y) of that size, visible, a top-level widget
    // unless a parent is given.
    DrawingWidget* Make(float x, float y, float w, float h, Widget* parent = nullptr)
    {
        auto* widget = static_cast<DrawingWidget*>(manager->Create(DrawingWidget::TYPE_ID));
        widget->SetFlags(WF_VISIBLE, false);
        widget->SetPos(Rect2D{x, y, w, h}, false);
        if (parent)
            parent->AddChild(widget, true);
        else
            manager->AddChild(widget);
        widget->Update();
        return widget;
    }

    IRenderer* renderer = nullptr;
    InstanceFactory<DrawingWidget> factory{"DrawingWidget"};
    IWidgetManager* manager = nullptr;
};

} // namespace drawtest
