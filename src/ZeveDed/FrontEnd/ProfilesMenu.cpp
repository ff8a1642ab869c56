#include "ZeveDed/FrontEnd/ProfilesMenu.h"

#include <strings.h>

#include "ZeveDed/FrontEnd/ModalDialog.h"
#include "ZeveDed/FrontEnd/ProfileCreateMenu.h"
#include "ZeveDed/FrontEnd/ProfileNames.h"
#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/GameManager.h"
#include "widgets/qlr_buttonwidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_textlistboxwidget.h"
#include "widgets/qlr_widget.h"

namespace {

ProfilesMenu* g_profilesMenu = nullptr;

} // namespace

ProfilesMenu* ProfilesMenu::GetCurrent()
{
    return g_profilesMenu;
}

ProfilesMenu::ProfilesMenu(MenuScreen* parent) : MenuScreen(parent, 5)
{
    g_profilesMenu = this;
}

ProfilesMenu::~ProfilesMenu()
{
    Destroy();
    if (g_profilesMenu == this)
        g_profilesMenu = nullptr;
}

bool ProfilesMenu::Create()
{
    if (m_root)
        return true;
    if (!LoadRoot("gui/layouts/profiles.layout"))
        return false;
    if (frontend::UIManagerImpl* ui = UI(); ui && ui->GetWidgetManager())
        ui->GetWidgetManager()->AddChild(m_root);
    m_createButton = qlr::ButtonWidget::SafeCast(Find("ButtonCreate"));
    m_deleteButton = qlr::ButtonWidget::SafeCast(Find("ButtonDelete"));
    m_okButton = qlr::ButtonWidget::SafeCast(Find("ButtonOk"));
    m_cancelButton = qlr::ButtonWidget::SafeCast(Find("ButtonCancel"));
    m_cancelButton2 = qlr::ButtonWidget::SafeCast(Find("ButtonCancel2"));
    m_list = qlr::TextListboxWidget::SafeCast(Find("ProfilesListbox"));
    ClearFades();
    AddFade(Find("ProfilesRoot"), 1.0f, 1.0f);
    return true;
}

void ProfilesMenu::SetVisible(bool visible)
{
    MenuScreen::SetVisible(visible);
    if (m_root)
        m_root->Show(visible);
    if (!visible)
        return;
    FillList();
    frontend::UIManagerImpl* ui = UI();
    if (m_list && ui && ui->GetWidgetManager())
        ui->GetWidgetManager()->SetFocus(m_list, true);
}

void ProfilesMenu::FillList()
{
    m_names.clear();
    if (m_list)
        m_list->ClearItems();
    GameApplication* application = GetGameApplication();
    if (application)
        m_names = application->ListProfiles();
    if (m_list) {
        for (const std::string& name : m_names)
            m_list->AddItem(profilenames::Widen(profilenames::RowText(name)), nullptr, 0);
        const CGameManager* manager = GetGameManager();
        const int current = manager ? FindProfile(manager->GetProfile()) : -1;
        if (!m_names.empty() && current >= 0) {
            m_list->SetSelected(static_cast<unsigned>(current), 0);
            m_list->EnsureVisible(static_cast<unsigned>(current));
        }
    }
    UpdateDeleteButton();
}

int ProfilesMenu::FindProfile(const std::string& name) const
{
    for (size_t i = 0; i < m_names.size(); ++i)
        if (strcasecmp(m_names[i].c_str(), name.c_str()) == 0)
            return static_cast<int>(i);
    return -1;
}

void ProfilesMenu::SelectProfileByName(const std::string& name)
{
    const int index = FindProfile(name);
    if (index >= 0 && m_list && static_cast<unsigned>(index) < m_list->GetNumItems())
        m_list->SetSelected(static_cast<unsigned>(index), 0);
}

void ProfilesMenu::DeleteProfile(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_names.size())
        return;
    GameApplication* application = GetGameApplication();
    if (!application || !application->DeleteProfile(m_names[static_cast<size_t>(index)]))
        return;
    m_names.erase(m_names.begin() + index);
    if (m_list) {
        const int selected = m_list->GetSelectedRow();
        m_list->RemoveItem(static_cast<unsigned>(index));
        const int next = selected - 1 < 0 ? 0 : selected - 1;
        if (static_cast<unsigned>(next) < m_list->GetNumItems())
            m_list->SetSelected(static_cast<unsigned>(next), 0);
    }
    UpdateDeleteButton();
}

void ProfilesMenu::OpenCreateMenu()
{
    SetVisible(false);
    auto* menu = new ProfileCreateMenu(this);
    menu->Create();
    menu->SetName("unnamed");
    menu->SetVisible(true);
    AdoptChild(menu);
}

void ProfilesMenu::UpdateDeleteButton()
{
    Enable(m_deleteButton, m_names.size() >= 2);
}

bool ProfilesMenu::ChooseSelected()
{
    const int row = m_list ? m_list->GetSelectedRow() : -1;
    if (row < 0 || static_cast<size_t>(row) >= m_names.size())
        return false;
    const std::string chosen = m_names[static_cast<size_t>(row)];
    const CGameManager* manager = GetGameManager();
    const std::string current = manager ? manager->GetProfile() : std::string();
    Close();
    // This menu may be gone now: only the copies are used.
    if (chosen != current)
        if (GameApplication* application = GetGameApplication())
            application->SwitchProfile(chosen);
    return true;
}

bool ProfilesMenu::OnClick(const qlr::WidgetEventClick& event)
{
    qlr::Widget* widget = event.m_pWidget;
    if (event.m_iButton != 0 || !widget)
        return MenuScreen::OnClick(event);
    if (widget == m_okButton) {
        if (!ChooseSelected())
            Close();
        return true;
    }
    if (widget == m_cancelButton || widget == m_cancelButton2) {
        Close();
        return true;
    }
    if (widget == m_createButton) {
        OpenCreateMenu();
        return true;
    }
    if (widget == m_deleteButton) {
        if (frontend::UIManagerImpl* ui = UI())
            ui->ShowDialog("#profiles_menu_delete_dialog_title", "#profiles_menu_delete_dialog_message", nullptr, 1,
                           kDeleteQuestion, this);
    }
    return MenuScreen::OnClick(event);
}

bool ProfilesMenu::OnDoubleClick(const qlr::WidgetEventMouseDoubleClick& event)
{
    if (event.m_pWidget == m_list && ChooseSelected())
        return true;
    return MenuScreen::OnDoubleClick(event);
}

bool ProfilesMenu::OnController(const qlr::WidgetEventController& event)
{
    if (event.m_pWidget == m_list && event.m_iCode == 20 && event.m_iValue < 0 && ChooseSelected())
        return true;
    return MenuScreen::OnController(event);
}

bool ProfilesMenu::OnSelect(const qlr::WidgetEventSelect& event)
{
    UpdateDeleteButton();
    return MenuScreen::OnSelect(event);
}

bool ProfilesMenu::OnModalResult(const qlr::WidgetEventModalResult& event)
{
    const int userId = static_cast<int>(event.m_Words[0]);
    const int answer = static_cast<int>(event.m_Words[1]);
    if (userId == kDeleteQuestion && answer == ModalDialog::CodeYes && m_list)
        DeleteProfile(m_list->GetSelectedRow());
    return userId == kDeleteQuestion;
}
