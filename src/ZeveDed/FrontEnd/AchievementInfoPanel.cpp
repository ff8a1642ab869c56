#include "ZeveDed/FrontEnd/AchievementInfoPanel.h"

#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_multilinetextwidget.h"
#include "widgets/qlr_widget.h"

namespace frontend {

namespace {

// The widget flag of a rectangle given in physical coordinates.
constexpr qlr::uint kPhysicalPosition = 0x2000;

} // namespace

AchievementInfoPanel::~AchievementInfoPanel()
{
    Hide();
}

bool AchievementInfoPanel::Show(const AchievementDefinition& definition)
{
    if (!m_root) {
        UIManagerImpl* ui = GetFrontEnd();
        qlr::IWidgetManager* widgets = ui ? ui->GetWidgetManager() : nullptr;
        m_root = widgets ? ui->CreateLayout("gui/layouts/achievement_info.layout") : nullptr;
        if (!m_root)
            return false;
        widgets->AddChild(m_root);
        m_title = qlr::MultilineTextWidget::SafeCast(m_root->FindAnyWidget(qlr::CStr("AchievementTitle")));
        m_icon = qlr::ImageWidget::SafeCast(m_root->FindAnyWidget(qlr::CStr("AchievementIcon")));
        m_root->Show(true);
        const qlr::Rect2D clip = m_root->GetClippingRectangle();
        m_root->ClearFlags(kPhysicalPosition);
        m_root->SetPos(m_root->ComputeLogicalRect(clip), true);
        m_width = m_root->GetRect().width;
        m_x = m_root->GetRect().x;
    }
    // Without a title there is nothing to read: the panel goes again.
    if (!m_title) {
        Hide();
        return false;
    }
    m_title->SetTextEx(0, definition.title.c_str(), 3, nullptr);
    SetProgress(0.0f);
    if (m_icon)
        m_icon->LoadImageFile(0, definition.icon.c_str());
    return true;
}

void AchievementInfoPanel::SetProgress(float t)
{
    if (m_root)
        m_root->SetPos(-m_width + t * (m_x + m_width), m_root->GetRect().y, true);
}

void AchievementInfoPanel::Hide()
{
    if (!m_root)
        return;
    UIManagerImpl* ui = GetFrontEnd();
    if (qlr::IWidgetManager* widgets = ui ? ui->GetWidgetManager() : nullptr)
        widgets->RemoveChild(m_root);
    m_root->DestroyWithChildren();
    m_root = nullptr;
    m_title = nullptr;
    m_icon = nullptr;
}

} // namespace frontend
