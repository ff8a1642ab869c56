#include "ZeveDed/HUD/BalloonTip.h"

#include <algorithm>

#include "ZeveDed/HUD/BalloonHost.h"
#include "ZeveDed/HUD/HintArguments.h"
#include "ZeveDed/Shell/LayoutFiles.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_renderfont.h"
#include "widgets/qlr_widget.h"

BalloonTip::BalloonTip(qlr::IWidgetManager* widgets, qlr::RichTextWidget::TagTranslator* translator,
                       const BalloonHost* host)
    : ScreenHandler(KIND), m_widgets(widgets), m_translator(translator), m_host(host)
{
}

BalloonTip::~BalloonTip()
{
    Clear();
}

bool BalloonTip::Load()
{
    Clear();
    qlr::Widget* root = AttachLayoutFile(m_widgets, LAYOUT, nullptr);
    if (!root)
        return false;
    m_root = root;
    m_text = qlr::RichTextWidget::SafeCast(root->FindAnyWidget(qlr::CStr("BalloonTipText")));
    if (m_text)
        m_text->SetTagTranslator(m_translator);
    m_layoutWidth = root->GetRect().width;
    SetVisible(false);
    return true;
}

void BalloonTip::Clear()
{
    m_text = nullptr;
    if (m_root) {
        if (!m_root->GetParent() && m_widgets)
            m_widgets->RemoveChild(m_root);
        m_root->DestroyWithChildren();
        m_root = nullptr;
    }
    ScreenHandler::Clear();
}

void BalloonTip::SetText(const char* text, const char* a1, const char* a2, const char* a3, const char* a4)
{
    if (!text)
        text = "";
    const HintArguments args(a1, a2, a3, a4);
    if (m_text) {
        if (!m_text->IsEmpty())
            m_text->Clear();
        m_text->SetSize(m_layoutWidth, 32.0f, true);
        m_text->SetTextEx(text, 3u, args.Get());
        m_lineCount = int(m_text->GetNumLines()) + 1;
        m_contentWidth = std::max(m_text->CalcContentWidth(), 32.0f);
    }
    SetVisible(*text != '\0');
}

void BalloonTip::Update(float timeSlice)
{
    ScreenHandler::Update(timeSlice);
    if (!IsVisibleState() || !m_root)
        return;
    if (!m_host || !m_host->AllowsBalloonTip()) {
        SetVisible(false);
        return;
    }
    float mx = 0.0f, my = 0.0f;
    m_host->GetPointer(mx, my);
    const float fontHeight = m_text && m_text->GetFont() ? m_text->GetFont()->GetHeightF() : 0.0f;
    const float boxHeight = fontHeight * float(m_lineCount) + MARGIN;
    const float width = m_root->GetRect().width;
    float x = mx + POINTER_OFFSET;
    float y = my + POINTER_OFFSET;
    if (x + width > float(m_widgets->GetWorkspaceWidth()))
        x = mx - POINTER_OFFSET - width;
    if (y + boxHeight > float(m_widgets->GetWorkspaceHeight()))
        y = my - POINTER_OFFSET - boxHeight;
    m_root->SetPos(qlr::Rect2D{x, y, m_contentWidth + MARGIN, boxHeight}, true);
    if (m_text)
        m_text->SetPos(qlr::Rect2D{MARGIN / 2.0f, MARGIN / 2.0f, m_root->GetRect().width - MARGIN, boxHeight - MARGIN},
                       true);
}
