#include "ZeveDed/FrontEnd/ProfileCreateMenu.h"

#include "ZeveDed/FrontEnd/ProfileNames.h"
#include "ZeveDed/FrontEnd/ProfilesMenu.h"
#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/SettingsReads.h"
#include "widgets/qlr_buttonwidget.h"
#include "widgets/qlr_editboxwidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"

namespace {

constexpr size_t kMaxName = 16;
const char* const kErrorCaption = "#profile_create_menu_bad_profile_name_title";

} // namespace

ProfileCreateMenu::ProfileCreateMenu(ProfilesMenu* parent) : MenuScreen(parent, 5), m_profiles(parent) {}

ProfileCreateMenu::~ProfileCreateMenu()
{
    Destroy();
}

bool ProfileCreateMenu::Create()
{
    if (m_root)
        return true;
    if (!LoadRoot("gui/layouts/profile_create.layout"))
        return false;
    if (frontend::UIManagerImpl* ui = UI(); ui && ui->GetWidgetManager())
        ui->GetWidgetManager()->AddChild(m_root);
    m_editBox = qlr::EditBoxWidget::SafeCast(Find("EditBox"));
    m_okButton = qlr::ButtonWidget::SafeCast(Find("ButtonOk"));
    m_cancelButton = qlr::ButtonWidget::SafeCast(Find("ButtonCancel"));
    m_cancelButton2 = qlr::ButtonWidget::SafeCast(Find("ButtonCancel2"));
    ClearFades();
    AddFade(Find("ProfilesRoot"), 1.0f, 1.0f);
    return true;
}

void ProfileCreateMenu::SetVisible(bool visible)
{
    MenuScreen::SetVisible(visible);
    if (m_root)
        m_root->Show(visible);
    frontend::UIManagerImpl* ui = UI();
    if (visible && m_editBox && ui && ui->GetWidgetManager())
        ui->GetWidgetManager()->SetFocus(m_editBox, true);
}

void ProfileCreateMenu::SetName(const std::string& name)
{
    if (m_editBox)
        m_editBox->SetText(profilenames::Widen(name).cstr());
}

std::string ProfileCreateMenu::GetName() const
{
    return m_editBox ? profilenames::Narrow(m_editBox->GetText()) : std::string();
}

void ProfileCreateMenu::ShowNameError(const char* text)
{
    if (frontend::UIManagerImpl* ui = UI())
        ui->ShowDialog(kErrorCaption, text, nullptr, 0, ProfilesMenu::kNameError, this);
}

bool ProfileCreateMenu::Confirm()
{
    const std::string name = profilenames::Trim(GetName());
    if (name.empty()) {
        ShowNameError("#profile_create_menu_empty_string_message");
        return false;
    }
    if (m_profiles && m_profiles->ProfileExists(name)) {
        ShowNameError("#profile_create_menu_duplicity_message");
        return false;
    }
    if (!IsSafeProfileName(name)) {
        ShowNameError("#profile_create_menu_not_system_name_message");
        return false;
    }
    if (GameApplication* application = GetGameApplication())
        application->CreateProfile(name);
    ProfilesMenu* parent = m_profiles;
    // Closing shows the parent again (its list filled anew); this menu may
    // be gone afterwards.
    Close();
    if (parent)
        parent->SelectProfileByName(name);
    return true;
}

bool ProfileCreateMenu::OnClick(const qlr::WidgetEventClick& event)
{
    if (event.m_iButton != 0)
        return true;
    qlr::Widget* widget = event.m_pWidget;
    if (!widget || !qlr::ButtonWidget::SafeCast(widget))
        return false;
    if (widget == m_okButton) {
        Confirm();
        return true;
    }
    if (widget == m_cancelButton || widget == m_cancelButton2) {
        Close();
        return true;
    }
    return MenuScreen::OnClick(event);
}

bool ProfileCreateMenu::OnController(const qlr::WidgetEventController& event)
{
    if (event.m_pWidget == m_editBox && event.m_iCode == 20 && event.m_iValue < 0) {
        Confirm();
        return true;
    }
    return MenuScreen::OnController(event);
}

bool ProfileCreateMenu::OnKeyPress(const qlr::WidgetEventKeyPress& event)
{
    // A character that is no name character, or one past the longest name,
    // is swallowed.
    if (!profilenames::IsNameCharacter(event.m_iChar) || GetName().size() >= kMaxName)
        return true;
    return MenuScreen::OnKeyPress(event);
}

bool ProfileCreateMenu::OnModalResult(const qlr::WidgetEventModalResult& event)
{
    const int userId = static_cast<int>(event.m_Words[0]);
    if (userId != ProfilesMenu::kDeleteQuestion && userId != ProfilesMenu::kNameError)
        return false;
    // The menu shows again, which gives the edit box the focus back.
    SetVisible(false);
    SetVisible(true);
    return true;
}
