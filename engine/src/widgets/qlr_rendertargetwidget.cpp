#include "widgets/qlr_rendertargetwidget.h"

#include <algorithm>
#include <cmath>

#include "materials/qlr_materialsystem.h"
#include "render/qlr_renderer.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_rendertargetwidgetclass.h"
#include "widgets/qlr_truncint.h"
#include "widgets/qlr_widgetsource.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_camera.h"
#include "world/qlr_pipeline.h"

namespace qlr {

namespace {

uint EdgeOf(float value)
{
    const int edge = TruncToInt(value);
    return edge > 0 ? static_cast<uint>(edge) : 0u;
}

} // namespace

void RenderTargetWidget::SetWorld(BaseWorld* world, uint camera, Pipeline* pipeline)
{
    m_pWorld = world;
    m_iCamera = camera;
    m_pPipeline = pipeline;
}

void RenderTargetWidget::InitFromSource(const WidgetSource* source)
{
    Widget::InitFromSource(source);
    const int camera = source->GetIntegerDef(RenderTargetWidgetClass::CAMERA, 0);
    const int refresh = source->GetIntegerDef(RenderTargetWidgetClass::REFRESH, 0);
    m_iCamera = camera > 0 ? static_cast<uint>(camera) : 0u;
    m_iRefresh = refresh > 0 ? static_cast<uint>(refresh) : 0u;
}

void RenderTargetWidget::ClearBlack(const Rect2D& rect)
{
    Renderer* renderer = g_pRender;
    if (!renderer)
        return;
    const RRect r = {EdgeOf(rect.x), EdgeOf(rect.y), EdgeOf(rect.x + rect.width), EdgeOf(rect.y + rect.height)};
    if (r.right > r.left && r.bottom > r.top)
        renderer->ClearRenderTarget(CLEAR_COLOR, &r, 0, 1.0f, 0);
}

void RenderTargetWidget::Render(const DrawContext& ctx)
{
    Renderer* renderer = g_pRender;
    IWidgetManager* manager = GetManager();
    if (!renderer || !manager)
        return;
    const Rect2D clip = IWidgetManager::IntersectClip(GetClippingRectangle(), ctx.clip);
    Rect2D rect;
    rect.x = std::floor(clip.x);
    rect.y = std::floor(clip.y);
    rect.width = std::max(0.0f, std::floor(clip.x + clip.width) - rect.x);
    rect.height = std::max(0.0f, std::floor(clip.y + clip.height) - rect.y);

    BaseWorld* world = m_pWorld;
    Pipeline* pipeline = m_pPipeline ? m_pPipeline : manager->GetDefaultPipeline();
    // A camera outside the world's, or nothing to render with, shows the
    // same black rectangle as a missing world.
    if (!world || world->IsLocked() || world->IsRenderDisabled() || m_iCamera >= BaseWorld::NUM_CAMERAS ||
        !pipeline) {
        ClearBlack(rect);
        return;
    }
    const Rect2D& physical = GetPhysicalRect();
    const CameraParams& camera = world->GetCamera(m_iCamera);
    Matrix44 projection;
    camera.SetupProjectionMatrix(projection, physical.height > 0.0f ? physical.width / physical.height : 1.0f);
    const RenderViewport saved = renderer->GetViewport();

    bool setUp = true;
    if (m_iRefresh >= 2) {
        setUp = ++m_iFrameCounter >= m_iRefresh;
        if (setUp)
            m_iFrameCounter = 0;
    }
    MaterialSystem* materials = GetMaterialSystem();
    bool pushed = false;
    if (setUp) {
        if (materials)
            pushed = materials->PushProjection(std::max(0, TruncToInt(physical.x)), std::max(0, TruncToInt(physical.y)),
                                               TruncToInt(physical.width), TruncToInt(physical.height), projection,
                                               camera.m_fNearPlane, camera.m_fFarPlane);
        const RenderViewport wanted = {EdgeOf(rect.x), EdgeOf(rect.y), EdgeOf(rect.width), EdgeOf(rect.height), 0.0f,
                                       1.0f};
        if (saved.x != wanted.x || saved.y != wanted.y || saved.width != wanted.width ||
            saved.height != wanted.height || saved.minZ != wanted.minZ || saved.maxZ != wanted.maxZ)
            renderer->SetViewport(wanted);
    }

    world->Render(pipeline, m_iCamera);

    // Only a view this frame pushed is popped.
    if (pushed)
        materials->PopProjection();
    renderer->SetViewport(saved);
    manager->SetCommonStates();
    if (ctx.transform)
        renderer->SetVertexShaderConstantF(1, &(*ctx.transform)[0][0], 3);
    manager->SetClipRect(ctx.clip);
}

} // namespace qlr
