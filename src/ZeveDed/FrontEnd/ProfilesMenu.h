// The profiles menu: the profile folders as a list (names in upper case),
// switching to the chosen one, deleting one after a question, and the
// sub-menu in which a new profile is named. The folders themselves are the
// application's (GameApplication's profile operations).
#pragma once

#include <string>
#include <vector>

#include "ZeveDed/FrontEnd/MenuScreen.h"

namespace qlr {
class ButtonWidget;
class TextListboxWidget;
} // namespace qlr

class ProfilesMenu : public MenuScreen {
public:
    static constexpr int kDeleteQuestion = 778;
    static constexpr int kNameError = 779;

    explicit ProfilesMenu(MenuScreen* parent);
    ~ProfilesMenu() override;

    // Loads "gui/layouts/profiles.layout" once; false when it does not load.
    bool Create() override;
    // Shown: the list is filled again and takes the focus.
    void SetVisible(bool visible) override;
    bool OnClick(const qlr::WidgetEventClick& event) override;
    bool OnDoubleClick(const qlr::WidgetEventMouseDoubleClick& event) override;
    bool OnController(const qlr::WidgetEventController& event) override;
    bool OnSelect(const qlr::WidgetEventSelect& event) override;
    bool OnModalResult(const qlr::WidgetEventModalResult& event) override;

    // The rows from the application's profiles; the current profile's row
    // is selected.
    void FillList();
    // The index of the name (without case), or -1.
    int FindProfile(const std::string& name) const;
    bool ProfileExists(const std::string& name) const { return FindProfile(name) != -1; }
    void SelectProfileByName(const std::string& name);
    // Deletes the profile of the row; on success the row before the
    // selected one (or 0) is selected.
    void DeleteProfile(int index);
    void OpenCreateMenu();
    const std::vector<std::string>& GetNames() const { return m_names; }
    qlr::TextListboxWidget* GetList() const { return m_list; }

    // The profiles menu that exists, or null.
    static ProfilesMenu* GetCurrent();

private:
    // Switches to the selected row's profile and closes; false without a
    // selected row.
    bool ChooseSelected();
    void UpdateDeleteButton();

    qlr::ButtonWidget* m_createButton = nullptr;
    qlr::ButtonWidget* m_deleteButton = nullptr;
    qlr::ButtonWidget* m_okButton = nullptr;
    qlr::ButtonWidget* m_cancelButton = nullptr;
    qlr::ButtonWidget* m_cancelButton2 = nullptr;
    qlr::TextListboxWidget* m_list = nullptr;
    std::vector<std::string> m_names;
};
