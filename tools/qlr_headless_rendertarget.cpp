#include "qlr_headless_scenes.h"

#include "shell/qlr_log.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_rendertargetwidget.h"

using namespace qlr;

namespace headless {

// The layout's render-target widget "Lookout" shows the world through its
// camera 0 with the engine's pipeline: first without a world (one black
// rectangle cleared), then with it (one pipeline frame); the material
// system's views and the renderer's targets end where they began.
// Answers the world's renders through the widget.
uint ShowWorldInView(WinEngine* engine, DefaultPipeline* pipeline, World* world, int& result)
{
    auto* widgets = dynamic_cast<IWidgetManager*>(engine->GetWidgetManager());
    Widget* found = nullptr;
    for (Widget* top = widgets ? widgets->GetFirstChild() : nullptr; top && !found; top = top->GetSibling())
        found = widgets->FindRecursively(top, CStr("Lookout"));
    auto* view = RenderTargetWidget::SafeCast(found);
    auto* materials = dynamic_cast<IMaterialSystem*>(MaterialSystem::SafeCast(engine->GetMaterialSystem()));
    auto* renderer = dynamic_cast<IRenderer*>(engine->GetRender());
    if (!view || !materials || !renderer || !pipeline) {
        result = Fail("finding the render-target widget of ui/main.layout");
        return 0;
    }
    plat::gfx9::Device* device = renderer->GetDXDevice();
    const uint views = materials->GetProjectionDepth();
    view->SetWorld(nullptr, 0, nullptr);
    view->Show(false);
    const uint64 before = device->GetCallCount(plat::gfx9::Call::Clear);
    widgets->RenderWidgets();
    const uint64 hidden = device->GetCallCount(plat::gfx9::Call::Clear);
    view->Show(true);
    widgets->RenderWidgets();
    // Both passes clear alike but for the widget's own black rectangle.
    const uint64 black = (device->GetCallCount(plat::gfx9::Call::Clear) - hidden) - (hidden - before);
    view->SetWorld(world, 0, nullptr);
    const uint frames = pipeline->GetFrameCount();
    widgets->RenderWidgets();
    const uint shown = pipeline->GetFrameCount() - frames;
    world->SetCurrent();
    const bool balanced = materials->GetProjectionDepth() == views && renderer->GetRenderTargetDepth(0) == 0;
    if (shown != 1 || !balanced || black != 1)
        result = Fail("showing the world through the render-target widget");
    LogF(0,
         "ui render target: %s shows %s through camera %u with the engine's pipeline, %u world frame, "
         "black without a world: %s, views and targets balanced: %s",
         view->GetName().cstr(), world->GetName().cstr(), view->GetCamera(), shown, black == 1 ? "yes" : "no",
         balanced ? "yes" : "no");
    return shown;
}

} // namespace headless
