// A world seen through one of its cameras, drawn inside the widget's
// rectangle on screen (a picture-in-picture view): the world renders
// through the widget's pipeline (the widget manager's default one when the
// widget has none) with the camera's projection for the widget's aspect.
// A missing, locked or render-disabled world leaves a black rectangle.
#pragma once
#include "widgets/qlr_widget.h"

namespace qlr {

class BaseWorld;
class Pipeline;

class QLR_API RenderTargetWidget : public Widget {
    QLR_TYPE_INFO(RenderTargetWidget, Widget, WIDGETTYPE_RENDERTARGETWIDGET)
public:
    static constexpr uint CLASS_TYPE_ID = 3004;

    RenderTargetWidget() = default;
    ~RenderTargetWidget() override = default;

    void Render(const DrawContext& ctx) override;
    uint GetClassTypeID() const override { return CLASS_TYPE_ID; }
    void InitFromSource(const WidgetSource* source) override;

    // Neither the world nor the pipeline becomes the widget's.
    void SetWorld(BaseWorld* world, uint camera, Pipeline* pipeline);
    BaseWorld* GetWorld() const { return m_pWorld; }
    uint GetCamera() const { return m_iCamera; }
    Pipeline* GetPipeline() const { return m_pPipeline; }
    // 2 or more sets the view up on every n-th frame only.
    uint GetRefresh() const { return m_iRefresh; }
    void SetRefresh(uint refresh) { m_iRefresh = refresh; }

private:
    // Clears the rectangle's colour to transparent black.
    static void ClearBlack(const Rect2D& rect);

    Pipeline* m_pPipeline = nullptr;
    BaseWorld* m_pWorld = nullptr;
    uint m_iCamera = 0;
    uint m_iRefresh = 1;
    uint m_iFrameCounter = 0;
};

} // namespace qlr
