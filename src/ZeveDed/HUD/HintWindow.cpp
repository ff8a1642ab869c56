#include "ZeveDed/HUD/HintWindow.h"

#include <algorithm>

#include "ZeveDed/HUD/HintArguments.h"
#include "ZeveDed/Shell/LayoutFiles.h"
#include "core/qlr_logseam.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_renderfont.h"
#include "widgets/qlr_widget.h"

namespace {

// The widget's own place in the layout, kept as it is laid out.
constexpr unsigned kLogicalPlacement = 8192u;

float FontHeight(const qlr::TextWidget* text)
{
    return text && text->GetFont() ? text->GetFont()->GetHeightF() : 0.0f;
}

} // namespace

HintWindow::HintWindow(qlr::IWidgetManager* widgets, qlr::RichTextWidget::TagTranslator* translator)
    : ScreenHandler(KIND), m_widgets(widgets), m_translator(translator)
{
}

HintWindow::~HintWindow()
{
    Clear();
}

bool HintWindow::Load()
{
    Clear();
    qlr::Widget* root = AttachLayoutFile(m_widgets, LAYOUT, this);
    if (!root)
        return false;
    m_root = root;
    m_text = qlr::RichTextWidget::SafeCast(root->FindAnyWidget(qlr::CStr("HintWindowText")));
    if (m_text)
        m_text->SetTagTranslator(m_translator);
    m_image = qlr::ImageWidget::SafeCast(root->FindAnyWidget(qlr::CStr("HintWindowImage")));
    if (m_image)
        m_image->Show(false);
    root->ClearFlags(kLogicalPlacement);
    m_hiddenOffset = root->GetRect().width;
    m_shownX = root->GetRect().x;
    m_defaultTextWidth = m_text ? m_text->GetRect().width : 0.0f;
    SetSlide(0.0f);
    SetVisible(false);
    return true;
}

void HintWindow::Clear()
{
    m_text = nullptr;
    m_image = nullptr;
    if (m_root) {
        if (!m_root->GetParent() && m_widgets)
            m_widgets->RemoveChild(m_root);
        m_root->DestroyWithChildren();
        m_root = nullptr;
    }
    m_state = STATE_HIDDEN;
    m_hintId = 0;
    ScreenHandler::Clear();
}

int HintWindow::ShowHint(const char* text, const char* image, float displayTime, float width, const char* a1,
                         const char* a2, const char* a3, const char* a4)
{
    if (width < 0.0f)
        width = m_defaultTextWidth;
    const HintArguments args(a1, a2, a3, a4);
    float textHeight = 0.0f;
    if (m_text) {
        m_text->SetSize(width, 256.0f, true);
        m_text->SetTextEx(text ? text : "", 3u, args.Get());
        const float lines = float(m_text->GetNumLines() + 1);
        textHeight = float(int(FontHeight(m_text) * lines));
        m_text->SetSize(width, textHeight, true);
    }
    float iw = 0.0f, ih = 0.0f;
    if (m_image && image && *image && m_image->LoadImageFile(0, image)) {
        const qlr::Vector2 size = m_image->GetImageSize(0);
        iw = size.x;
        ih = size.y;
        if (iw > 0.0f && ih > 0.0f) {
            m_image->SetImage(0);
            m_image->SetSize(iw, ih, true);
        }
    }
    m_hasImage = iw > 0.0f && ih > 0.0f;
    if (m_image)
        m_image->Show(m_hasImage);
    const float m = m_image ? float(int(m_image->GetRect().x)) : 0.0f;
    const float t = m_text ? float(int(m_text->GetRect().y)) : 0.0f;
    const float boxHeight = std::max(ih, textHeight) + 2.0f * t;
    const float contentWidth = m_hasImage ? m + iw + width : width;
    if (m_root)
        m_root->SetSize(contentWidth + 2.0f * m, boxHeight, true);
    if (m_text)
        m_text->SetPos(m_hasImage ? m + iw + m : m, t, true);
    m_displayTime = displayTime;
    m_progress = 0.0f;
    m_hintId = ++m_lastHintNumber;
    m_state = STATE_SLIDING_IN;
    return m_hintId;
}

void HintWindow::Hide()
{
    m_state = STATE_HIDDEN;
    SetVisible(false);
}

void HintWindow::SetVisible(bool visible)
{
    ScreenHandler::SetVisible(visible);
    if (!visible)
        m_hintId = 0;
}

bool HintWindow::IsHintVisible(int id) const
{
    return m_root && IsVisibleState() && (id == -1 || id == m_hintId);
}

void HintWindow::SetSlide(float p)
{
    if (!m_root)
        return;
    m_root->SetPos(-m_hiddenOffset + p * (m_shownX + m_hiddenOffset), m_root->GetRect().y, true);
    if (p == 0.0f) {
        m_root->Show(false);
    } else if (!m_root->IsVisible()) {
        m_root->Show(true);
    }
}

void HintWindow::Update(float timeSlice)
{
    ScreenHandler::Update(timeSlice);
    if (!IsVisibleState())
        return;
    // A slide takes a quarter of a second.
    const float a = 4.0f * timeSlice;
    switch (m_state) {
    case STATE_SLIDING_IN:
        m_progress += a;
        if (m_progress >= 1.0f) {
            m_progress = 0.0f;
            m_state = STATE_SHOWN;
            SetSlide(1.0f);
            qlr::LogSeamF(0, "Hint window: hint %d in place at %d %d, %d x %d", m_hintId, int(m_root->GetRect().x),
                          int(m_root->GetRect().y), int(m_root->GetRect().width), int(m_root->GetRect().height));
        } else {
            SetSlide(m_progress);
        }
        break;
    case STATE_SLIDING_OUT:
        m_progress += a;
        if (m_progress >= 1.0f) {
            m_progress = 0.0f;
            m_state = STATE_HIDDEN;
            SetSlide(0.0f);
            // Off the screen the hint is over.
            SetVisible(false);
        } else {
            SetSlide(1.0f - m_progress);
        }
        break;
    case STATE_SHOWN:
        if (m_displayTime == -1.0f)
            break;
        m_progress += timeSlice;
        if (m_progress >= m_displayTime) {
            m_progress = 0.0f;
            m_state = STATE_SLIDING_OUT;
        }
        break;
    default: break;
    }
}
