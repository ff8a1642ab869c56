// The sub-menu of the profiles menu in which a new profile is named: the
// name is typed into an edit box that takes only name characters, up to
// sixteen, and is created on OK unless it is empty, taken or not a valid
// name, each told by an error box.
#pragma once

#include <string>

#include "ZeveDed/FrontEnd/MenuScreen.h"

namespace qlr {
class ButtonWidget;
class EditBoxWidget;
} // namespace qlr

class ProfilesMenu;

class ProfileCreateMenu : public MenuScreen {
public:
    explicit ProfileCreateMenu(ProfilesMenu* parent);
    ~ProfileCreateMenu() override;

    // Loads "gui/layouts/profile_create.layout"; false when it does not load.
    bool Create() override;
    // Shown: the edit box takes the focus.
    void SetVisible(bool visible) override;
    bool OnClick(const qlr::WidgetEventClick& event) override;
    bool OnController(const qlr::WidgetEventController& event) override;
    bool OnKeyPress(const qlr::WidgetEventKeyPress& event) override;
    bool OnModalResult(const qlr::WidgetEventModalResult& event) override;

    void SetName(const std::string& name);
    std::string GetName() const;
    // Creates the typed profile, or tells why not; true when created.
    bool Confirm();
    qlr::EditBoxWidget* GetEditBox() const { return m_editBox; }

private:
    void ShowNameError(const char* text);

    ProfilesMenu* m_profiles;
    qlr::EditBoxWidget* m_editBox = nullptr;
    qlr::ButtonWidget* m_okButton = nullptr;
    qlr::ButtonWidget* m_cancelButton = nullptr;
    qlr::ButtonWidget* m_cancelButton2 = nullptr;
};
