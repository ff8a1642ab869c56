// The profiles menu and its sub-menu for a new profile, over an application
// whose profile folders the test holds: the list, switching, deleting and
// naming a new profile.
#include <algorithm>
#include <strings.h>

#include "ZeveDed/FrontEnd/MainMenu.h"
#include "ZeveDed/FrontEnd/ModalDialog.h"
#include "ZeveDed/FrontEnd/ProfileCreateMenu.h"
#include "ZeveDed/FrontEnd/ProfileNames.h"
#include "ZeveDed/FrontEnd/ProfilesMenu.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "frontend_fixture.h"
#include "widgets/qlr_buttonwidget.h"
#include "widgets/qlr_editboxwidget.h"
#include "widgets/qlr_textlistboxwidget.h"

using namespace fronttest;

namespace {

// The profile folders as a list of names; every operation is recorded.
class ProfileApplication : public GameApplication {
public:
    void RequestQuit() override {}
    void BeginLoadingState() override {}
    void OnActivate(bool) override {}
    const char* GetGameMode() const override { return "full"; }
    std::vector<std::string> ListProfiles() override { return profiles; }
    bool CreateProfile(const std::string& name) override
    {
        calls.push_back("create " + name);
        profiles.push_back(name);
        return true;
    }
    bool DeleteProfile(const std::string& name) override
    {
        calls.push_back("delete " + name);
        if (failDelete)
            return false;
        profiles.erase(std::find(profiles.begin(), profiles.end(), name));
        return true;
    }
    void SwitchProfile(const std::string& name) override { calls.push_back("switch " + name); }

    std::vector<std::string> profiles;
    std::vector<std::string> calls;
    bool failDelete = false;
};

struct Profiles : FrontEnd {
    ProfileApplication application;
    ProfilesMenu* menu = nullptr;

    void SetUp() override
    {
        FrontEnd::SetUp();
        WriteLayout("profiles",
                    Widget("WindowWidget", "Profiles",
                           Widget("WindowWidget", "ProfilesRoot",
                                  Widget("TextListboxWidget", "ProfilesListbox", Prop("size", "400 300")) +
                                      Widget("ButtonWidget", "ButtonOk") + Widget("ButtonWidget", "ButtonCreate") +
                                      Widget("ButtonWidget", "ButtonDelete") + Widget("ButtonWidget", "ButtonCancel"))));
        WriteLayout("profile_create", Widget("WindowWidget", "Create",
                                             Widget("EditBoxWidget", "EditBox", Prop("size", "400 30")) +
                                                 Widget("ButtonWidget", "ButtonOk") +
                                                 Widget("ButtonWidget", "ButtonCancel")));
        SetGameApplication(&application);
    }
    void TearDown() override
    {
        if (ui->GetMainMenu())
            ui->GetMainMenu()->CloseChild();
        SetGameApplication(nullptr);
        FrontEnd::TearDown();
    }
    // Opens the menu from the main menu over these folders, the current
    // profile being `current`.
    void Open(std::vector<std::string> folders, const std::string& current)
    {
        application.profiles = std::move(folders);
        manager->RequestProfile(current);
        manager->ApplyProfileChange(false);
        ui->GetMainMenu()->SetVisible(true);
        menu = static_cast<ProfilesMenu*>(MenuScreen::OpenSubMenu(ui->GetMainMenu(), MenuScreen::Profiles));
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(ScreenSerial(ProfilesMenu::GetCurrent()), ScreenSerial(menu));
    }
    qlr::Widget* In(MenuScreen* screen, const char* name) { return FindIn(screen->GetRoot(), name); }
    bool DeleteEnabled() { return !In(menu, "ButtonDelete")->IsFlagSet(qlr::WF_DISABLED); }
    std::string Rows()
    {
        std::string out;
        qlr::TextListboxWidget* list = menu->GetList();
        for (unsigned i = 0; i < list->GetNumItems(); ++i)
            out += (out.empty() ? "" : ",") + profilenames::Narrow(list->GetItem(i, 0));
        return out;
    }
    // Answers the dialog that is shown by its button.
    void Answer(const char* button)
    {
        ModalDialog* dialog = ui->GetDialog();
        ASSERT_TRUE(dialog->IsShown());
        EXPECT_TRUE(Click(dialog, FindIn(dialog->GetRoot(), button)));
    }
    ProfileCreateMenu* OpenCreate()
    {
        EXPECT_TRUE(Click(menu, In(menu, "ButtonCreate")));
        return static_cast<ProfileCreateMenu*>(menu->GetChild());
    }
    // Types the characters into the create menu's edit box as the keyboard
    // would.
    void Type(ProfileCreateMenu* create, const std::string& text)
    {
        for (char c : text)
            create->GetEditBox()->OnChar(static_cast<unsigned char>(c));
    }
};

} // namespace

TEST_F(Profiles, RowsAreUpperCaseWithTheCurrentProfileSelected)
{
    Open({"Alice", "bob_2", "Crew One"}, "BOB_2");
    EXPECT_EQ(Rows(), "ALICE,BOB_2,CREW ONE");
    EXPECT_EQ(menu->GetList()->GetSelectedRow(), 1);
    EXPECT_EQ(identity::SerialOf(widgets->GetFocus()), identity::SerialOf(menu->GetList()));
    EXPECT_EQ(menu->FindProfile("crew one"), 2);
    EXPECT_EQ(menu->FindProfile("nobody"), -1);
}

TEST_F(Profiles, DeleteIsEnabledFromTwoProfilesOn)
{
    const struct Case {
        std::vector<std::string> folders;
        bool enabled;
    } cases[] = {{{}, false}, {{"Alice"}, false}, {{"Alice", "Bob"}, true}, {{"Alice", "Bob", "Cy"}, true}};
    for (const Case& c : cases) {
        Open(c.folders, "Alice");
        EXPECT_EQ(DeleteEnabled(), c.enabled) << c.folders.size();
        ui->GetMainMenu()->CloseChild();
    }
}

TEST_F(Profiles, ChoosingSwitchesOnlyToAnotherProfile)
{
    const struct Case {
        int row;
        const char* calls;
    } cases[] = {{0, ""}, {1, "switch Bob"}};
    for (const Case& c : cases) {
        application.calls.clear();
        Open({"Alice", "Bob"}, "Alice");
        menu->GetList()->SetSelected(static_cast<unsigned>(c.row), 0);
        EXPECT_TRUE(Click(menu, In(menu, "ButtonOk")));
        // The menu closed itself either way.
        EXPECT_EQ(ui->GetMainMenu()->GetChild(), nullptr);
        EXPECT_EQ(ProfilesMenu::GetCurrent(), nullptr);
        std::string calls;
        for (const std::string& call : application.calls)
            calls += call;
        EXPECT_EQ(calls, c.calls) << c.row;
    }
}

TEST_F(Profiles, DeletingAsksThenRemovesTheRowAndSelectsTheOneBefore)
{
    Open({"Alice", "Bob", "Cy"}, "Cy");
    // The click asks (and goes on to the base); No keeps everything.
    menu->GetList()->SetSelected(0, 0);
    Click(menu, In(menu, "ButtonDelete"));
    EXPECT_EQ(ui->GetDialog()->GetRoot()->GetUserID(), 778u);
    Answer("bNo");
    EXPECT_EQ(Rows(), "ALICE,BOB,CY");
    // Yes on the first row: row 0 is selected afterwards.
    Click(menu, In(menu, "ButtonDelete"));
    Answer("bYes");
    EXPECT_EQ(Rows(), "BOB,CY");
    EXPECT_EQ(menu->GetNames(), (std::vector<std::string>{"Bob", "Cy"}));
    EXPECT_EQ(menu->GetList()->GetSelectedRow(), 0);
    // The last row: the one before it.
    menu->GetList()->SetSelected(1, 0);
    Click(menu, In(menu, "ButtonDelete"));
    Answer("bYes");
    EXPECT_EQ(Rows(), "BOB");
    EXPECT_EQ(menu->GetList()->GetSelectedRow(), 0);
    EXPECT_FALSE(DeleteEnabled());
    // A folder that cannot be deleted keeps its row.
    application.failDelete = true;
    menu->DeleteProfile(0);
    EXPECT_EQ(Rows(), "BOB");
    EXPECT_EQ(application.calls, (std::vector<std::string>{"delete Alice", "delete Cy", "delete Bob"}));
}

TEST_F(Profiles, TypingTakesOnlyNameCharactersUpToSixteen)
{
    Open({"Alice"}, "Alice");
    ProfileCreateMenu* create = OpenCreate();
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->GetName(), "unnamed");
    EXPECT_EQ(identity::SerialOf(widgets->GetFocus()), identity::SerialOf(create->GetEditBox()));
    create->SetName("");
    Type(create, "ab-c.d_ 9");
    EXPECT_EQ(create->GetName(), "abcd_ 9");
    create->SetName("sixteen_chars_ok");
    Type(create, "x");
    EXPECT_EQ(create->GetName(), "sixteen_chars_ok");
}

TEST_F(Profiles, NewNamesAreTrimmedAndDuplicatesRefusedWithoutCase)
{
    Open({"Alice"}, "Alice");
    ProfileCreateMenu* create = OpenCreate();
    ASSERT_NE(create, nullptr);
    create->SetName("  my profile  ");
    EXPECT_TRUE(Click(create, In(create, "ButtonOk")));
    EXPECT_EQ(application.calls, (std::vector<std::string>{"create my profile"}));
    // The profiles menu shows again with the new profile selected.
    EXPECT_EQ(menu->GetChild(), nullptr);
    EXPECT_EQ(Rows(), "ALICE,MY PROFILE");
    EXPECT_EQ(menu->GetList()->GetSelectedRow(), 1);

    // Refused names: an error box (user id 779, OK only), nothing created,
    // and the create menu comes back when the box closes.
    const char* const refused[] = {"My Profile", "", "   ", "seventeen_chars_x", "a-b", "dot.name", "caf\xc3\xa9"};
    for (const char* name : refused) {
        create = OpenCreate();
        ASSERT_NE(create, nullptr);
        create->SetName(name);
        EXPECT_FALSE(create->Confirm()) << name;
        ModalDialog* dialog = ui->GetDialog();
        ASSERT_TRUE(dialog->IsShown()) << name;
        EXPECT_EQ(dialog->GetRoot()->GetUserID(), 779u);
        EXPECT_EQ(dialog->GetKind(), 0);
        Answer("bOK");
        EXPECT_TRUE(create->IsVisible());
        EXPECT_EQ(identity::SerialOf(widgets->GetFocus()), identity::SerialOf(create->GetEditBox()));
        EXPECT_TRUE(Click(create, In(create, "ButtonCancel")));
        EXPECT_EQ(menu->GetChild(), nullptr);
    }
    EXPECT_EQ(application.calls.size(), 1u);
}

TEST(ProfileNames, TextRoundTripsBetweenUtf8AndUtf16)
{
    const char* const texts[] = {"plain", "caf\xc3\xa9", "\xe2\x82\xac 5", "\xf0\x9f\x8c\x8a wave", ""};
    for (const char* text : texts)
        EXPECT_EQ(profilenames::Narrow(profilenames::Widen(text)), text);
    // A faulty byte is one replacement character.
    EXPECT_EQ(profilenames::Narrow(profilenames::Widen("a\xff" "b")), "a\xef\xbf\xbd" "b");
    EXPECT_EQ(profilenames::Trim("  my profile  "), "my profile");
    EXPECT_EQ(profilenames::RowText("crew_1"), "CREW_1");
}
