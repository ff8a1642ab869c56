// A widget whose children draw into a render-target texture of the
// widget's size, which entities show on 3D surfaces
// (Entity::SetRTTexture). It draws only when its texture was asked for
// since its last drawing, and draws no image of its own.
#pragma once
#include "widgets/qlr_widget.h"
#include "world/qlr_rttexturesource.h"

namespace qlr {

class RenderTarget;

class QLR_API RTTextureWidget : public Widget, public RTTextureSource {
    QLR_TYPE_INFO(RTTextureWidget, Widget, WIDGETTYPE_RTTEXTUREWIDGET)
public:
    static constexpr uint CLASS_TYPE_ID = 3008;

    RTTextureWidget() = default;
    // Lets go of the texture.
    ~RTTextureWidget() override;

    bool BeforeRender() override;
    void Render(const DrawContext& ctx) override;
    void AfterRender() override;
    uint GetClassTypeID() const override { return CLASS_TYPE_ID; }
    bool IsWorkspaceClass() const override { return true; }

    // The texture (null before the first drawing), marked as asked for
    // (the flag WF_RTT_REDRAW, cleared when the widget draws).
    Texture* GetTexture() override;

private:
    RenderTarget* m_pTexture = nullptr;
    // The texture was pushed as target 0 by this drawing.
    bool m_bPushed = false;
};

} // namespace qlr
