#include "ZeveDed/FrontEnd/PressAnyKeyScreen.h"

#include "ZeveDed/Shell/LayoutFiles.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"

namespace {
PressAnyKeyScreen* g_current = nullptr;
} // namespace

PressAnyKeyScreen::PressAnyKeyScreen(qlr::IWidgetManager* widgets) : ScreenHandler(HandlerId), m_widgets(widgets)
{
    m_pulse.ClearPulse();
    g_current = this;
    if (m_widgets)
        m_root = CreateLayoutFile(m_widgets, Layout, true);
    if (m_root) {
        m_widgets->AddChild(m_root);
        m_root->SetHandler(this);
        m_text = m_root->FindAnyWidget(qlr::CStr("AnyKeyToContinueText"));
    }
    SetVisible(true);
}

PressAnyKeyScreen::~PressAnyKeyScreen()
{
    if (g_current == this)
        g_current = nullptr;
    if (!m_root)
        return;
    if (m_widgets)
        m_widgets->RemoveChild(m_root);
    m_root->DestroyWithChildren();
    m_root = nullptr;
}

PressAnyKeyScreen* PressAnyKeyScreen::GetCurrent()
{
    return g_current;
}
