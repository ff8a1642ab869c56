#include "ZeveDed/FrontEnd/MenuScreen.h"

#include <string>

#include "ZeveDed/FrontEnd/UIInput.h"
#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/Shell/SessionFrame.h"
#include "ZeveDed/Shell/SessionMenus.h"
#include "ZeveDed/Shell/LayoutFiles.h"
#include "shell/qlr_log.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"

MenuScreen::MenuScreen(MenuScreen* parent, int kind)
    : ScreenHandler(kind), m_parent(parent), m_makeMenu(parent ? parent->m_makeMenu : nullptr)
{
    m_fadeDelay = 2;
}

MenuScreen::~MenuScreen()
{
    Destroy();
}

frontend::UIManagerImpl* MenuScreen::UI()
{
    return frontend::GetFrontEnd();
}

qlr::WidgetEventHandler* MenuScreen::ScriptHandler() const
{
    frontend::UIManagerImpl* ui = UI();
    return ui ? ui->GetScriptEventHandler() : nullptr;
}

qlr::Widget* MenuScreen::Find(const char* name) const
{
    return m_root ? m_root->FindAnyWidget(qlr::CStr(name)) : nullptr;
}

void MenuScreen::Enable(qlr::Widget* widget, bool enabled)
{
    if (!widget)
        return;
    if (enabled)
        widget->ClearFlags(qlr::WF_DISABLED);
    else
        widget->SetFlags(qlr::WF_DISABLED, true);
}

bool MenuScreen::LoadRoot(const char* path)
{
    frontend::UIManagerImpl* ui = UI();
    m_root = ui ? CreateLayoutFile(ui->GetWidgetManager(), path, true) : nullptr;
    if (!m_root)
        return false;
    m_root->SetHandler(this);
    return true;
}

bool MenuScreen::OnClick(const qlr::WidgetEventClick& event)
{
    if (event.m_iButton != 0)
        return true;
    if (event.m_pWidget && event.m_pWidget->GetName() == qlr::CStr("ButtonClose1")) {
        Close();
        return true;
    }
    return ScreenHandler::OnClick(event);
}

bool MenuScreen::OnController(const qlr::WidgetEventController& event)
{
    if (event.m_iCode == 2 && event.m_iValue < 0) {
        if (frontend::UIManagerImpl* ui = UI(); ui && ui->GetMainMenuScreen())
            ui->GetMainMenuScreen()->GoBack();
        return true;
    }
    return ScreenHandler::OnController(event);
}

void MenuScreen::Destroy()
{
    CloseChild();
    frontend::UIManagerImpl* ui = UI();
    if (ui)
        ui->DropDeferredCalls(this);
    if (IsVisible() && ui && !ui->IsShuttingDown())
        SetVisible(false);
    if (m_root) {
        qlr::IWidgetManager* widgets = ui ? ui->GetWidgetManager() : nullptr;
        if (widgets)
            widgets->RemoveChild(m_root);
        m_root->DestroyWithChildren();
        m_root = nullptr;
    }
    ClearFades();
}

bool MenuScreen::IsVisible() const
{
    return m_root && m_root->IsFlagSet(qlr::WF_VISIBLE);
}

qlr::Rect2D MenuScreen::GetRect() const
{
    return m_root ? m_root->GetPhysicalRect() : qlr::Rect2D{};
}

void MenuScreen::SetVisible(bool visible)
{
    m_visibleState = visible;
    frontend::UIManagerImpl* ui = UI();
    qlr::IWidgetManager* widgets = ui ? ui->GetWidgetManager() : nullptr;
    if (!widgets)
        return;
    if (visible && !IsVisible()) {
        NoteShown();
        if (m_root)
            widgets->AddChild(m_root);
        m_savedFocus = widgets->GetFocus();
        m_savedActiveWindow = widgets->GetActiveWindow();
        widgets->SetActiveWindow(m_root, false);
        m_savedModal = widgets->SetModal(m_root);
        if (m_root)
            m_root->Show(true);
    } else if (!visible && IsVisible()) {
        // A saved widget destroyed meanwhile is not given back.
        widgets->SetModal(m_savedModal.Get(widgets));
        widgets->SetActiveWindow(m_savedActiveWindow.Get(widgets), false);
        widgets->SetFocus(m_savedFocus.Get(widgets), true);
        if (m_root) {
            widgets->RemoveChild(m_root);
            m_root->Show(false);
        }
        ForgetSaved();
    }
}

void MenuScreen::ForgetSaved()
{
    m_savedModal.Reset();
    m_savedActiveWindow.Reset();
    m_savedFocus.Reset();
}

void MenuScreen::Update(float timeSlice)
{
    ScreenHandler::Update(timeSlice);
    if (m_child)
        m_child->Update(timeSlice);
}

bool MenuScreen::Close()
{
    if (!CanClose())
        return false;
    SetVisible(false);
    MenuScreen* parent = m_parent;
    m_parent = nullptr;
    if (parent) {
        parent->CloseChild();
        parent->SetVisible(true);
    }
    return true;
}

void MenuScreen::CloseChild()
{
    m_child.reset();
}

bool MenuScreen::IsOpen() const
{
    return IsVisible() || (m_child && m_child->IsOpen());
}

MenuScreen* MenuScreen::DeepestVisible()
{
    for (MenuScreen* menu = this; menu; menu = menu->m_child.get()) {
        if (menu->IsVisible())
            return menu;
    }
    return nullptr;
}

void MenuScreen::GoBack()
{
    MenuScreen* menu = DeepestVisible();
    SessionMenus* game = GetSessionMenus();
    SessionFrame* frame = GetSessionFrame();
    if (!menu || !menu->m_parent) {
        if (game && frame->HasActionWorld() && !game->IsSessionOver())
            game->ToggleInGameMenu();
        return;
    }
    if (!menu->CanGoBack())
        return;
    if (menu->m_parent == this && !(frame && frame->HasActionWorld())) {
        if (frontend::UIManagerImpl* ui = UI(); ui && ui->GetInput())
            ui->GetInput()->SetPlayerMask(-1);
    }
    menu->Close();
}

MenuScreen* MenuScreen::OpenSubMenu(MenuScreen* parent, SubMenu which)
{
    if (!parent)
        return nullptr;
    MenuScreen* menu = parent->m_makeMenu ? parent->m_makeMenu(which, parent) : nullptr;
    if (!menu) {
        qlr::LogF(3, "OpenSubMenu: menu %d is not part of this build", static_cast<int>(which));
        return nullptr;
    }
    parent->CloseChild();
    if (which != GameOver || parent->IsVisibleState())
        parent->SetVisible(false);
    menu->Create();
    if (which == StrategySetup || which == MultiplayerLobby) {
        parent->m_child.reset(menu);
        menu->OnOpened();
        menu->SetVisible(true);
    } else {
        menu->SetVisible(true);
        parent->m_child.reset(menu);
    }
    return menu;
}
