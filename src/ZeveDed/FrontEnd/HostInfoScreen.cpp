#include "ZeveDed/FrontEnd/HostInfoScreen.h"

#include "ZeveDed/Shell/LayoutFiles.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_widget.h"

HostInfoScreen::~HostInfoScreen()
{
    if (!m_root)
        return;
    if (m_widgets)
        m_widgets->RemoveChild(m_root);
    m_root->DestroyWithChildren();
}

bool HostInfoScreen::CreateLayout()
{
    if (m_root || m_layoutTried || !m_widgets)
        return m_root != nullptr;
    // One attempt: a missing layout is logged once.
    m_layoutTried = true;
    m_root = CreateLayoutFile(m_widgets, Layout, true);
    if (!m_root)
        return false;
    m_widgets->AddChild(m_root);
    m_root->SetHandler(this);
    return true;
}

void HostInfoScreen::Show(const char* hostType, const char* playerName)
{
    m_hostType = hostType ? hostType : "";
    m_playerName = playerName ? playerName : "";
    if (CreateLayout()) {
        if (auto* type = qlr::TextWidget::SafeCast(m_root->FindAnyWidget(qlr::CStr("HostType"))))
            type->SetText(m_hostType.c_str());
        if (auto* name = qlr::TextWidget::SafeCast(m_root->FindAnyWidget(qlr::CStr("HostName"))))
            name->SetText(m_playerName.c_str());
    }
    SetVisible(true);
}
