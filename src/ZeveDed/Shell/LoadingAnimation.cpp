#include "ZeveDed/Shell/LoadingAnimation.h"

#include <cmath>

#include "ZeveDed/Shell/LayoutFiles.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_widget.h"

namespace {

constexpr unsigned kCodeUV = 67108864u;

void SetRotatedUV(qlr::Widget* widget, float angle)
{
    auto* image = qlr::ImageWidget::SafeCast(widget);
    if (!image)
        return;
    const float corners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    const float c = std::cos(angle), s = std::sin(angle);
    float uv[8];
    for (int i = 0; i < 4; ++i) {
        const float x = corners[i][0], y = corners[i][1];
        uv[i * 2] = 0.5f + 0.5f * (x * c - y * s);
        uv[i * 2 + 1] = 0.5f + 0.5f * (x * s + y * c);
    }
    image->SetUV(uv);
}

} // namespace

LoadingAnimation::~LoadingAnimation()
{
    if (m_root && m_widgets) {
        m_widgets->RemoveChild(m_root);
        m_root->DestroyWithChildren();
    }
}

void LoadingAnimation::Begin()
{
    if (!m_root && !m_tried && m_widgets) {
        m_tried = true;
        m_root = CreateLayoutFile(m_widgets, "gui/layouts/loadinganim.layout", false);
        if (m_root && !qlr::ImageWidget::SafeCast(m_root)) {
            m_root->DestroyWithChildren();
            m_root = nullptr;
        }
        if (m_root) {
            m_angle = 0.0f;
            m_layer1 = m_root->FindAnyWidget(qlr::CStr("LoadingAnimWidgetLayer1"));
            m_layer2 = m_root->FindAnyWidget(qlr::CStr("LoadingAnimWidgetLayer2"));
            for (qlr::Widget* layer : {m_layer1, m_layer2}) {
                if (layer)
                    layer->SetFlags(kCodeUV, true);
            }
            m_text = m_root->FindAnyWidget(qlr::CStr("LoadingAnimText"));
            m_textBack = m_root->FindAnyWidget(qlr::CStr("LoadingAnimTextBack"));
            SetText(m_loadingText.c_str());
            m_root->Show(false);
        }
    }
    if (m_depth == 0 && m_root) {
        m_widgets->AddChild(m_root);
        SetSpinner();
        m_root->Show(true);
    }
    ++m_depth;
}

void LoadingAnimation::End()
{
    if (m_depth == 0)
        return;
    --m_depth;
    if (m_depth == 0 && m_root) {
        m_root->Show(false);
        m_widgets->RemoveChild(m_root);
    }
}

bool LoadingAnimation::IsShown() const
{
    return m_root && m_root->IsVisible();
}

void LoadingAnimation::Update(float step)
{
    m_angle -= step * 0.03f;
    SetSpinner();
}

void LoadingAnimation::SetSpinner()
{
    SetRotatedUV(m_layer1, m_angle);
    SetRotatedUV(m_layer2, -m_angle);
}

void LoadingAnimation::SetText(const char* text)
{
    m_loadingText = text ? text : "";
    if (auto* widget = qlr::TextWidget::SafeCast(m_text))
        widget->SetText(m_loadingText.c_str());
    if (m_textBack)
        m_textBack->Show(!m_loadingText.empty());
}
