// The render-target widgets: a world shown through one of its cameras in the
// widget's rectangle (black without a world, the view and target stacks
// balanced on every path, the refresh limit) and the texture widget whose
// children draw into a render target only when an entity's model asked for
// its texture.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "materials/qlr_materialsystem.h"
#include "models/qlr_meshobjectinstance.h"
#include "plat_gfx9_device.h"
#include "render/qlr_rendrendertarget.h"
#include "support/render_fixture.h"
#include "text_fixture.h"
#include "widgets/qlr_rendertargetwidget.h"
#include "widgets/qlr_rendertargetwidgetclass.h"
#include "widgets/qlr_rttexturewidget.h"
#include "widgets/qlr_widgetsource.h"
#include "world/plain_world.h"
#include "world/qlr_defaultpipeline.h"

namespace texttest {

namespace {

// Notes each pass the world renders: the camera, the views pushed on the
// material system and the viewport at that time.
class ViewWorld : public PlainWorld {
public:
    void RenderPass(Pipeline*, uint camera, const ViewFrustum*, RenderType) override
    {
        auto* materials = static_cast<IMaterialSystem*>(GetMaterialSystem());
        passes.push_back({camera, materials ? materials->GetProjectionDepth() : 0u, GetRenderer()->GetViewport()});
    }
    struct Pass {
        uint camera;
        uint views;
        RenderViewport viewport;
    };
    std::vector<Pass> passes;
};

struct RenderTargetTest : TextFixture {
    render_fixture::FakeEngine engine{"shadow=\"0\""};
    std::unique_ptr<IMaterialSystem> materials;
    std::unique_ptr<DefaultPipeline> pipeline;
    ViewWorld* world = nullptr;

    void SetUp() override
    {
        TextFixture::SetUp();
        materials.reset(new IMaterialSystem(renderer));
        materials->SetCurrent();
        PipelineDescription d;
        d.maxObjects = d.maxMeshes = d.maxMatrices = 16;
        pipeline.reset(new DefaultPipeline(renderer, d));
        BaseWorld::SetRenderer(renderer);
        world = new ViewWorld();
        world->Create(CStr("worlds/view.ent"), AAB(0, 0, 0, 0, 0, 0), Vector3(0, 0, 0), 0, nullptr, false);
        world->AllocCamera(0);
        world->SetCamera(0, Vector3(0, 0, 0), Vector3(1, 2, 3));
        world->SetCameraNearPlane(0, 0.5f);
        world->SetCameraFarPlane(0, 900.0f);
    }
    void TearDown() override
    {
        while (Widget* top = manager->GetFirstChild())
            top->DestroyWithChildren();
        engine.pipeline = nullptr;
        if (world)
            world->Release();
        BaseWorld::SetRenderer(nullptr);
        pipeline.reset();
        materials.reset();
        TextFixture::TearDown();
    }
    // Fills the screen target with one colour.
    void Paint(uint colour) { renderer->ClearRenderTarget(CLEAR_COLOR, nullptr, colour, 1.0f, 0); }
    // The screen target's pixel (0xAARRGGBB), read back through a copy in
    // system memory.
    uint PixelAt(uint x, uint y)
    {
        plat::gfx9::Surface* target = renderer->GetRenderTargetSurface(0);
        EXPECT_NE(target, nullptr);
        if (!target)
            return 0xDEADBEEFu;
        plat::gfx9::SurfaceDesc desc;
        target->GetDesc(&desc);
        plat::gfx9::Surface* copy = nullptr;
        uint value = 0xDEADBEEFu;
        if (device()->CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, plat::gfx9::POOL_SYSTEMMEM,
                                                  &copy, nullptr) == plat::gfx9::OK &&
            device()->GetRenderTargetData(target, copy) == plat::gfx9::OK) {
            plat::gfx9::LockedRect locked;
            if (copy->LockRect(&locked, nullptr, 0) == plat::gfx9::OK) {
                const auto* row = static_cast<const unsigned char*>(locked.bits) + size_t(y) * uint(locked.pitch);
                std::memcpy(&value, row + size_t(x) * 4, 4);
                copy->UnlockRect();
            }
        }
        if (copy)
            copy->Release();
        target->Release();
        return value;
    }
    // A shown top-level widget of the type at the rectangle.
    Widget* Place(uint type, float x, float y, float w, float h)
    {
        Widget* widget = manager->Create(type);
        EXPECT_NE(widget, nullptr);
        manager->AddChild(widget);
        widget->SetPos(Rect2D{x, y, w, h}, true);
        widget->SetFlags(WF_VISIBLE, false);
        return widget;
    }
    RenderTargetWidget* View(float x, float y, float w, float h)
    {
        return static_cast<RenderTargetWidget*>(Place(4004, x, y, w, h));
    }
};

} // namespace

TEST_F(RenderTargetTest, WithoutAWorldTheVisiblePartIsClearedBlack)
{
    // Half of the widget lies off its clipping parent: only the visible part
    // is cleared, to colour 0 (alpha too).
    Widget* parent = Place(WIDGETTYPE_WIDGET, 0, 0, 60, 60);
    parent->SetFlags(WF_CLIPCHILDREN, false);
    auto* view = static_cast<RenderTargetWidget*>(manager->Create(4004));
    parent->AddChild(view, true);
    view->SetPos(Rect2D{40, 10, 40, 20}, true);
    view->SetFlags(WF_VISIBLE, false);
    Paint(0xFF336699u);
    manager->RenderWidgets();
    EXPECT_EQ(PixelAt(45, 15), 0u);
    EXPECT_EQ(PixelAt(59, 29), 0u);
    EXPECT_EQ(PixelAt(60, 15), 0xFF336699u) << "outside the parent's clip";
    EXPECT_EQ(PixelAt(45, 31), 0xFF336699u) << "below the widget";

    // A locked world, one that may not render, and a camera outside the
    // world's give the same black rectangle, with nothing pushed.
    const uint depth = materials->GetProjectionDepth();
    for (int way = 0; way < 3; ++way) {
        view->SetWorld(world, way == 2 ? BaseWorld::NUM_CAMERAS : 0u, pipeline.get());
        if (way == 1)
            world->DisableRender();
        Paint(0xFF336699u);
        if (way == 0)
            world->Lock();
        manager->RenderWidgets();
        if (way == 0)
            world->Unlock();
        if (way == 1)
            world->EnableRender();
        EXPECT_EQ(PixelAt(45, 15), 0u) << way;
        EXPECT_TRUE(world->passes.empty()) << way;
        EXPECT_EQ(materials->GetProjectionDepth(), depth) << way;
    }
}

TEST_F(RenderTargetTest, TheWorldRendersThroughItsCameraWithBalancedStacks)
{
    RenderTargetWidget* view = View(100, 50, 200, 100);
    view->SetWorld(world, 0, nullptr);
    // Without a pipeline of its own it draws with the engine's.
    engine.pipeline = pipeline.get();
    // The manager's default is the engine's pipeline: a draw distance set on
    // the one is read through the other.
    Pipeline* fallback = manager->GetDefaultPipeline();
    ASSERT_NE(fallback, nullptr);
    const int distance = pipeline->GetDecalDistance();
    pipeline->SetDecalDistance(distance + 17);
    const int seen = fallback->GetDecalDistance();
    pipeline->SetDecalDistance(distance);
    ASSERT_EQ(seen, distance + 17);
    const RenderViewport before = renderer->GetViewport();
    const uint depth = materials->GetProjectionDepth();
    manager->RenderWidgets();
    ASSERT_FALSE(world->passes.empty());
    for (const ViewWorld::Pass& pass : world->passes) {
        EXPECT_EQ(pass.camera, 0u);
        EXPECT_EQ(pass.views, depth + 1) << "the widget's view is pushed while the world renders";
        EXPECT_EQ(pass.viewport.x, 100u);
        EXPECT_EQ(pass.viewport.y, 50u);
        EXPECT_EQ(pass.viewport.width, 200u);
        EXPECT_EQ(pass.viewport.height, 100u);
    }
    EXPECT_EQ(materials->GetProjectionDepth(), depth);
    EXPECT_EQ(renderer->GetRenderTargetDepth(0), 0u);
    const RenderViewport after = renderer->GetViewport();
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);

    // Nothing to render with: black, nothing pushed.
    engine.pipeline = nullptr;
    world->passes.clear();
    Paint(0xFF336699u);
    manager->RenderWidgets();
    EXPECT_TRUE(world->passes.empty());
    EXPECT_EQ(PixelAt(150, 60), 0u);
}

TEST_F(RenderTargetTest, TheRefreshLimitSetsTheViewUpOnEveryNthFrameAndPopsOnlyWhatItPushed)
{
    WidgetSource* source = LoadLayout("<widget class=\"RenderTargetWidget\" name=\"v\">"
                                      "<property name=\"camera\" value=\"0\"/><property name=\"refresh\" value=\"3\"/>"
                                      "</widget>");
    ASSERT_NE(source, nullptr);
    auto* view = RenderTargetWidget::SafeCast(manager->CreateWidgets(source, nullptr));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetRefresh(), 3u);
    manager->AddChild(view);
    view->SetPos(Rect2D{0, 0, 100, 100}, true);
    view->SetFlags(WF_VISIBLE, false);
    view->SetWorld(world, 0, pipeline.get());
    const uint depth = materials->GetProjectionDepth();
    std::vector<uint> views;
    for (int frame = 0; frame < 6; ++frame) {
        world->passes.clear();
        manager->RenderWidgets();
        ASSERT_FALSE(world->passes.empty());
        views.push_back(world->passes.front().views - depth);
        EXPECT_EQ(materials->GetProjectionDepth(), depth) << frame;
    }
    EXPECT_EQ(views, (std::vector<uint>{0, 0, 1, 0, 0, 1}));
    // Refresh 0 and 1: every frame.
    for (uint refresh : {0u, 1u}) {
        view->SetRefresh(refresh);
        world->passes.clear();
        manager->RenderWidgets();
        ASSERT_FALSE(world->passes.empty());
        EXPECT_EQ(world->passes.front().views, depth + 1) << refresh;
    }
    delete source;
}

TEST_F(RenderTargetTest, TheTextureWidgetDrawsOnlyWhenAModelAskedForItsTexture)
{
    auto* screen = static_cast<RTTextureWidget*>(Place(4008, 10, 10, 64, 32));
    Widget* child = manager->Create(WIDGETTYPE_WIDGET);
    screen->AddChild(child, true);
    child->SetPos(Rect2D{0, 0, 10, 10}, true);
    child->SetFlags(WF_VISIBLE, false);
    MeshObjectInstance instance;
    instance.SetRTTexture(screen);

    // Nobody asked: the widget and its child draw nothing.
    manager->RenderWidgets();
    const uint none = manager->GetWidgetsDrawn();
    EXPECT_EQ(instance.GetRTTexture(), nullptr) << "not drawn yet";
    EXPECT_TRUE(screen->IsFlagSet(WF_RTT_REDRAW));
    // Asked: drawn into a target of its size, the flag cleared, the target
    // stack back where it was.
    manager->RenderWidgets();
    EXPECT_EQ(manager->GetWidgetsDrawn(), none + 2);
    EXPECT_FALSE(screen->IsFlagSet(WF_RTT_REDRAW));
    EXPECT_EQ(renderer->GetRenderTargetDepth(0), 0u);
    Texture* texture = instance.GetRTTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 64u);
    EXPECT_EQ(texture->GetHeight(), 32u);
    manager->RenderWidgets();
    manager->RenderWidgets();
    EXPECT_EQ(manager->GetWidgetsDrawn(), none) << "asked once, drawn once";

    // A new size gives a new texture of that size at the next drawing.
    screen->SetSize(40, 20, true);
    instance.GetRTTexture();
    manager->RenderWidgets();
    texture = screen->GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 40u);
    EXPECT_EQ(texture->GetHeight(), 20u);
    // A model still holding the widget once it is destroyed lets go of it.
    screen->DestroyWithChildren();
    EXPECT_EQ(instance.GetRTTexture(), nullptr);
    EXPECT_EQ(instance.GetRTWidget(), nullptr);
}

} // namespace texttest
