// The load and save menu over a real save manager and save folder: which
// rows each mode lists and selects, the action button, overwriting with its
// question, saving into the empty slot, a failed save, loading with and
// without a running game, the storage refresh, and the picture requests.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/FrontEnd/LoadSaveMenu.h"
#include "ZeveDed/FrontEnd/MainMenu.h"
#include "ZeveDed/FrontEnd/ModalDialog.h"
#include "ZeveDed/FrontEnd/ProfileNames.h"
#include "ZeveDed/FrontEnd/SaveManagerImpl.h"
#include "frontend_fixture.h"
#include "support/save_writer.h"
#include "widgets/qlr_buttonwidget.h"
#include "shell/qlr_engine.h"
#include "support/engine_fixture.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_textlistboxwidget.h"

using namespace fronttest;

namespace {

// The running game as the save manager sees it: every save is written into
// the folder (or fails when told), and leaving the menu world is recorded.
class MenuSavingGame : public FrontGame {
public:
    bool Save(SaveInfo& record) override
    {
        if (fail)
            return false;
        const savefix::Bytes bytes = savefix::WriteSave(record, {'D', 'D', 'S', ' ', 1});
        written.push_back(record.fileName);
        const std::string path = frontend::SaveManagerImpl::GetSavePath(record.fileName);
        return qlr::GetFileSystem()->SaveContent(qlr::ContentType(1), path.c_str(), nullptr, nullptr, bytes.data(),
                                                 static_cast<int>(bytes.size()));
    }
    const char* GetSaveIslandName() const override { return "Aurora"; }
    void UnloadMenuWorld() override { calls.push_back("UnloadMenuWorld"); }

    bool fail = false;
    std::vector<std::string> written;
};

struct LoadSave : FrontEnd {
    MenuSavingGame session;
    frontend::SaveManagerImpl* manager2 = nullptr;
    LoadSaveMenu* menu = nullptr;

    void SetUp() override
    {
        FrontEnd::SetUp();
        std::filesystem::create_directories(root / "saves");
        ASSERT_TRUE(static_cast<qlr::IFileSystem*>(fs)->Add((root / "saves").c_str(), 0, "saves", 1001));
        WriteLayout("loadsave",
                    Widget("WindowWidget", "LoadSaveMenu",
                           Widget("TextWidget", "MenuLabel") +
                               Widget("TextListboxWidget", "LoadSaveListbox",
                                      Prop("size", "600 300") +
                                          Prop("colums", "Title;200;Date;100;Time;100;Type;100;")) +
                               Widget("ImageWidget", "ScreenshotImage") + Widget("ButtonWidget", "LoadSaveButton") +
                               Widget("ButtonWidget", "ExitButton")));
        WriteLayout("mainmenu_full", Widget("WindowWidget", "MainMenu", Widget("ButtonWidget", "LoadGame")));
        manager2 = new frontend::SaveManagerImpl();
        SetSaveManager(manager2);
    }
    void TearDown() override
    {
        if (ui->GetMainMenu())
            ui->GetMainMenu()->CloseChild();
        SetSaveManager(&saves);
        delete manager2;
        FrontEnd::TearDown();
    }
    // A readable save of the type, numbered, made `age` minutes before noon.
    void Put(int type, int number, int age)
    {
        const std::string name = std::string("strategy_save_") + GetSlotName(type) + "_" + std::to_string(number);
        const SaveInfo info("Island " + std::to_string(number), savefix::Date(2025, 5, 10, 6, 11, 59 - age), type,
                            SAVE_RECORD_VERSION, name, false);
        fsfix::WriteBytes(root / ("saves/" + name + ".save"), savefix::WriteSave(info, {'D', 'D', 'S', ' ', 9}));
    }
    void PutCorrupt(const std::string& name) { fsfix::Write(root / ("saves/" + name), "not a save"); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(root / ("saves/" + name)); }
    void Open(bool saveMode)
    {
        ui->GetMainMenu()->SetVisible(true);
        menu = static_cast<LoadSaveMenu*>(
            MenuScreen::OpenSubMenu(ui->GetMainMenu(), saveMode ? MenuScreen::SaveGame : MenuScreen::LoadGame));
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(ScreenSerial(ui->FindLoadSaveMenu()), ScreenSerial(menu));
    }
    qlr::Widget* In(const char* name) { return FindIn(menu->GetRoot(), name); }
    bool ActionEnabled() { return !In("LoadSaveButton")->IsFlagSet(qlr::WF_DISABLED); }
    // The rows as "title/type" (the empty slot as its key), the selected
    // one marked with '*'.
    std::string Rows()
    {
        std::string out;
        qlr::TextListboxWidget* list = menu->GetList();
        for (unsigned i = 0; i < list->GetNumItems(); ++i) {
            out += out.empty() ? "" : ",";
            if (static_cast<int>(i) == menu->GetSelectedRow())
                out += "*";
            out += profilenames::Narrow(list->GetItem(i, 0));
            if (list->GetItemData(i, 0))
                out += "/" + profilenames::Narrow(list->GetItem(i, 3));
        }
        return out;
    }
    void Answer(const char* button)
    {
        ModalDialog* dialog = ui->GetDialog();
        ASSERT_TRUE(dialog->IsShown());
        EXPECT_TRUE(Click(dialog, FindIn(dialog->GetRoot(), button)));
    }
    int ShownQuestion()
    {
        ModalDialog* dialog = ui->GetDialog();
        return dialog->IsShown() ? static_cast<int>(dialog->GetRoot()->GetUserID()) : 0;
    }
};

TEST_F(LoadSave, EachModeListsAndSelectsItsRows)
{
    Put(SAVE_USER, 1, 5);
    Put(SAVE_USER, 2, 1);
    Put(SAVE_AUTO, 3, 0);
    Put(SAVE_AUTO_START, 4, 9);
    PutCorrupt("strategy_save_user_7.save");

    // The save menu: user saves newest first, the unreadable file, then the
    // empty slot, which is chosen.
    Open(true);
    EXPECT_EQ(Rows(), "Island 2/#save_type_user,Island 1/#save_type_user,Strategy save user 7/#save_type_corrupt,"
                      "*#load_save_empty_slot");
    EXPECT_TRUE(ActionEnabled());
    menu->SelectRow(2);
    menu->UpdateActionButton();
    EXPECT_TRUE(ActionEnabled()); // an unreadable file can be saved over
    menu->Close();

    // The load menu: every save, the first selected; an unreadable row
    // cannot be loaded.
    Open(false);
    EXPECT_EQ(Rows(), "*Island 3/#save_type_auto,Island 2/#save_type_user,Island 1/#save_type_user,"
                      "Island 4/#save_type_auto_start,Strategy save user 7/#save_type_corrupt");
    EXPECT_TRUE(ActionEnabled());
    menu->SelectRow(4);
    menu->OnEvent(qlr::WidgetEventSelect(menu->GetList(), 0, 0));
    EXPECT_FALSE(ActionEnabled());
    menu->LoadRow(4, true);
    EXPECT_EQ(manager->GetLoadName(), "");
    EXPECT_FALSE(ui->GetDialog()->IsShown());
}

TEST_F(LoadSave, EightUserSavesLeaveNoEmptySlot)
{
    for (int i = 1; i <= 8; ++i)
        Put(SAVE_USER, i, i);
    Put(SAVE_AUTO, 9, 0);
    Open(true);
    // Newest first: the oldest user save is the last row and is chosen.
    EXPECT_EQ(menu->GetList()->GetNumItems(), 8u);
    EXPECT_EQ(menu->GetSelectedRow(), 7);
    EXPECT_NE(menu->GetRowSave(7), nullptr);
    EXPECT_EQ(menu->GetRowSave(7)->fileName, "strategy_save_user_8");
}

TEST_F(LoadSave, OverwritingAsksAndReplacesOnlyOnYes)
{
    Put(SAVE_USER, 1, 5);
    Put(SAVE_USER, 2, 1);
    Open(true);
    menu->SelectRow(1); // Island 1
    ASSERT_TRUE(Click(menu, In("LoadSaveButton")));
    EXPECT_EQ(ShownQuestion(), LoadSaveMenu::kOverwriteQuestion);
    Answer("bNo");
    EXPECT_TRUE(session.written.empty());
    EXPECT_TRUE(Exists("strategy_save_user_1.save"));

    ASSERT_TRUE(Click(menu, In("LoadSaveButton")));
    Answer("bYes");
    ASSERT_EQ(session.written, std::vector<std::string>{"strategy_save_user_3"});
    EXPECT_FALSE(Exists("strategy_save_user_1.save"));
    EXPECT_TRUE(Exists("strategy_save_user_3.save"));
    // The new save is the newest: first, and selected.
    EXPECT_EQ(Rows(), "*Aurora/#save_type_user,Island 2/#save_type_user,#load_save_empty_slot");
}

TEST_F(LoadSave, TheEmptySlotSavesWithoutAskingAndAFailedSaveKeepsTheList)
{
    Put(SAVE_USER, 1, 5);
    Open(true);
    ASSERT_EQ(menu->GetSelectedRow(), 1);
    EXPECT_TRUE(menu->OnEvent(qlr::WidgetEventMouseDoubleClick(menu->GetList(), 0, 0, 0)));
    EXPECT_FALSE(ui->GetDialog()->IsShown());
    EXPECT_EQ(session.written, std::vector<std::string>{"strategy_save_user_2"});
    EXPECT_EQ(Rows(), "*Aurora/#save_type_user,Island 1/#save_type_user,#load_save_empty_slot");

    // Over a save, a failed write keeps the old save and its row.
    session.fail = true;
    menu->SelectRow(1);
    EXPECT_FALSE(menu->SaveToRow(1, false));
    EXPECT_TRUE(Exists("strategy_save_user_1.save"));
    EXPECT_EQ(Rows(), "Aurora/#save_type_user,*Island 1/#save_type_user,#load_save_empty_slot");
    EXPECT_EQ(menu->GetRowSave(1)->fileName, "strategy_save_user_1");
}

TEST_F(LoadSave, LoadingOverARunningGameAsksFirst)
{
    Put(SAVE_USER, 1, 5);
    Put(SAVE_AUTO, 2, 1);
    struct Case {
        bool running, over, asks;
    } const cases[] = {{false, false, false}, {true, true, false}, {true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.running) + std::to_string(c.over));
        session.worldActive = c.running;
        session.over = c.over;
        manager->LoadGame("");
        Open(false);
        ASSERT_TRUE(Click(menu, In("LoadSaveButton")));
        if (c.asks) {
            EXPECT_EQ(ShownQuestion(), LoadSaveMenu::kLoadQuestion);
            EXPECT_EQ(manager->GetLoadName(), "");
            Answer("bYes");
        }
        EXPECT_EQ(manager->GetLoadName(), "strategy_save_auto2_2");
        ui->GetMainMenu()->CloseChild();
    }
}

TEST_F(LoadSave, TheStorageEventDropsItsQuestionAndReadsTheFolderAgain)
{
    Put(SAVE_USER, 1, 5);
    Open(true);
    menu->SelectRow(0);
    ASSERT_TRUE(Click(menu, In("LoadSaveButton")));
    ASSERT_EQ(ShownQuestion(), LoadSaveMenu::kOverwriteQuestion);
    Put(SAVE_USER, 2, 1);
    manager2->MarkListDirty();
    ui->OnEvent(qlr::StorageEvent());
    EXPECT_FALSE(ui->GetDialog()->IsShown());
    EXPECT_EQ(Rows(), "*Island 2/#save_type_user,Island 1/#save_type_user,#load_save_empty_slot");
    EXPECT_TRUE(LoadSaveMenu::IsScreenshotPending());
    EXPECT_TRUE(session.written.empty());
}

// Inserted into an engine, the UI manager hears the engine's events as one
// of its modules: a device reset's events pass, then the storage event
// refreshes the open menu and the after-render event asks for its picture;
// a manager that goes leaves the engine's modules.
TEST_F(LoadSave, TheEngineHandsItsEventsToTheUIManagerModule)
{
    std::unique_ptr<TestEngine, EngineDeleter> engine(new TestEngine());
    ui->SetName("first manager");
    ASSERT_TRUE(engine->InsertModule(ui));
    ASSERT_NE(engine->FindModule(45678), nullptr);
    EXPECT_STREQ(engine->FindModule(45678)->GetName().cstr(), "first manager");
    Put(SAVE_USER, 1, 5);
    Open(true);
    menu->SelectRow(0);
    ASSERT_TRUE(Click(menu, In("LoadSaveButton")));
    ASSERT_EQ(ShownQuestion(), LoadSaveMenu::kOverwriteQuestion);
    engine->BeforeReset();
    engine->AfterReset();
    EXPECT_TRUE(ui->GetDialog()->IsShown());
    Put(SAVE_USER, 2, 1);
    manager2->MarkListDirty();
    engine->SendEvent(qlr::StorageEvent());
    EXPECT_FALSE(ui->GetDialog()->IsShown());
    EXPECT_EQ(Rows(), "*Island 2/#save_type_user,Island 1/#save_type_user,#load_save_empty_slot");
    qlr::ImageWidget* picture = menu->GetScreenshot();
    ASSERT_NE(picture, nullptr);
    picture->SetColor(0x12345678u);
    engine->SendEvent(qlr::AfterRenderEvent());
    EXPECT_EQ(picture->GetColor(), LoadSaveMenu::kPictureBlack);
    EXPECT_EQ(manager2->GetCachedPaths(), std::vector<std::string>{"$saves:strategy_save_user_2.save"});

    auto* other = new frontend::UIManagerImpl();
    ASSERT_TRUE(engine->InsertModule(other));
    delete other;
    ASSERT_NE(engine->FindModule(45678), nullptr);
    EXPECT_STREQ(engine->FindModule(45678)->GetName().cstr(), "first manager");
    EXPECT_TRUE(engine->RemoveModule(ui));
    EXPECT_EQ(engine->FindModule(45678), nullptr);
}

TEST_F(LoadSave, ClearingTheSaveManagerEmptiesTheOpenList)
{
    Put(SAVE_USER, 1, 5);
    Open(false);
    ASSERT_EQ(menu->GetRowCount(), 1);
    manager2->Clear();
    EXPECT_EQ(menu->GetRowCount(), 0);
    EXPECT_EQ(menu->GetSelectedRow(), -1);
    Click(menu, In("LoadSaveButton"));
    EXPECT_EQ(manager->GetLoadName(), "");
}

TEST_F(LoadSave, ThePictureIsAskedForTheSelectedReadableSaveAndBlackUntilShown)
{
    Put(SAVE_USER, 1, 5);
    PutCorrupt("strategy_save_user_4.save");
    Open(false);
    qlr::ImageWidget* picture = menu->GetScreenshot();
    ASSERT_NE(picture, nullptr);
    picture->SetColor(0x12345678u);
    ui->OnEvent(qlr::AfterRenderEvent());
    EXPECT_EQ(picture->GetColor(), LoadSaveMenu::kPictureBlack);
    EXPECT_EQ(manager2->GetCachedPaths(), std::vector<std::string>{"$saves:strategy_save_user_1.save"});

    // An unreadable row asks for nothing.
    menu->SelectRow(1);
    menu->OnEvent(qlr::WidgetEventSelect(menu->GetList(), 0, 0));
    picture->SetColor(0x12345678u);
    ui->OnEvent(qlr::AfterRenderEvent());
    EXPECT_EQ(picture->GetColor(), LoadSaveMenu::kPictureBlack);
    EXPECT_EQ(manager2->GetCachedPaths().size(), 1u);
}

TEST_F(LoadSave, HintsFollowTheFocusAndTheMode)
{
    Put(SAVE_USER, 1, 5);
    PutCorrupt("strategy_save_user_4.save");
    Open(false);
    struct Case {
        const char* focus;
        int row;
        const char* hint;
    } const cases[] = {{"LoadSaveListbox", 0, "#loadmenu_hint_load"},
                       {"LoadSaveButton", 1, ""},
                       {"ExitButton", 0, "#menu_hint_back"},
                       {"MenuLabel", 0, ""}};
    for (const Case& c : cases) {
        widgets->SetFocus(In(c.focus), true);
        menu->SelectRow(c.row);
        EXPECT_STREQ(menu->GetHintText(1), c.hint) << c.focus;
    }
    EXPECT_STREQ(menu->GetHintText(2), "");
}

TEST_F(LoadSave, TheMainMenusLoadButtonOpensTheLoadMenuAndBackCloses)
{
    Put(SAVE_USER, 1, 5);
    MainMenu* main = ui->GetMainMenu();
    main->SetVisible(true);
    ASSERT_TRUE(Click(main, FindIn(main->GetRoot(), "LoadGame")));
    auto* opened = dynamic_cast<LoadSaveMenu*>(main->GetChild());
    ASSERT_NE(opened, nullptr);
    EXPECT_FALSE(opened->IsSaveMode());
    EXPECT_TRUE(opened->IsVisible());
    menu = opened;
    ASSERT_TRUE(Click(menu, In("ExitButton")));
    EXPECT_EQ(main->GetChild(), nullptr);
    EXPECT_TRUE(main->IsVisible());
}

} // namespace
