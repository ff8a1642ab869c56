#include "ZeveDed/HUD/HudPanel.h"

#include "ZeveDed/Shell/LayoutFiles.h"
#include "datalib/DataTemplateStore.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"

HudPanel::~HudPanel()
{
    Clear();
}

bool HudPanel::LoadFromTemplate(const CCameraHudTemplate& record)
{
    Clear();
    m_recordId = record.ID;
    m_hasRecord = true;
    m_cameraSix = record.ID == 6;
    qlr::Widget* root = m_widgets ? CreateLayoutFile(m_widgets, record.LayoutFile.c_str(), false) : nullptr;
    if (!root)
        return false;
    m_widgets->AddChild(root);
    root->SetHandler(this);
    m_root = root;
    Show(false);
    return true;
}

void HudPanel::Clear()
{
    if (!m_root)
        return;
    if (m_widgets)
        m_widgets->RemoveChild(m_root);
    m_root->DestroyWithChildren();
    m_root = nullptr;
}

void HudPanel::Show(bool visible)
{
    HUDWidgetEventHandler::Show(visible);
    if (m_root)
        m_root->Show(visible);
}
