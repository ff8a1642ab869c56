#include "widgets/qlr_rttexturewidget.h"

#include <utility>

#include "render/qlr_rendadapters.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendrendertarget.h"
#include "scriptapi/qlr_quellarscript.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_truncint.h"

namespace qlr {

namespace {

// The scripts' "r_display": 0 turns the texture drawing off.
bool DisplayOn()
{
    const Variable* display = g_pScript ? g_pScript->GetAPIGlobals().rDisplay : nullptr;
    return !display || display->value.i != 0;
}

} // namespace

RTTextureWidget::~RTTextureWidget()
{
    if (RenderTarget* texture = std::exchange(m_pTexture, nullptr))
        texture->Release();
}

Texture* RTTextureWidget::GetTexture()
{
    SetFlags(WF_RTT_REDRAW, false);
    return m_pTexture;
}

bool RTTextureWidget::BeforeRender()
{
    if (!DisplayOn() || !IsFlagSet(WF_RTT_REDRAW))
        return false;
    ClearFlags(WF_RTT_REDRAW);
    return true;
}

void RTTextureWidget::Render(const DrawContext&)
{
    m_bPushed = false;
    Renderer* renderer = g_pRender;
    if (!renderer)
        return;
    const Vector2 size = GetSize();
    const int width = TruncToInt(size.x), height = TruncToInt(size.y);
    if (m_pTexture && (static_cast<float>(m_pTexture->GetWidth()) != size.x ||
                       static_cast<float>(m_pTexture->GetHeight()) != size.y)) {
        m_pTexture->Release();
        m_pTexture = nullptr;
    }
    if (!m_pTexture && width > 0 && height > 0)
        m_pTexture = renderer->CreateRenderTarget(static_cast<uint>(width), static_cast<uint>(height), FORMAT_A8R8G8B8,
                                                  0, 0, 0, 0, 0, CStr(GetTypeName()));
    // Without a target the children draw into the current one.
    if (!m_pTexture || !renderer->PushRenderTarget(0, m_pTexture, 0, 0))
        return;
    m_bPushed = true;
    renderer->ClearRenderTarget(CLEAR_COLOR, nullptr, 0, 1.0f, 0);
    if (IWidgetManager* manager = GetManager())
        manager->SetCommonStates();
}

void RTTextureWidget::AfterRender()
{
    if (!m_bPushed)
        return;
    m_bPushed = false;
    if (Renderer* renderer = g_pRender)
        renderer->PopRenderTarget(0);
    if (IWidgetManager* manager = GetManager())
        manager->SetCommonStates();
}

} // namespace qlr
