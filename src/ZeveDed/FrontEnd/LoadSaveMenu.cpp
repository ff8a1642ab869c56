#include "ZeveDed/FrontEnd/LoadSaveMenu.h"

#include <string>

#include "ZeveDed/FrontEnd/CampaignMenuText.h"
#include "ZeveDed/FrontEnd/ModalDialog.h"
#include "ZeveDed/FrontEnd/ProfileNames.h"
#include "ZeveDed/FrontEnd/SaveManagerImpl.h"
#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/Shell/SessionFrame.h"
#include "ZeveDed/Shell/SessionMenus.h"
#include "ZeveDed/Shell/SaveInfo.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "render/qlr_renderer.h"
#include "render/qlr_texture.h"
#include "shell/qlr_engine.h"
#include "widgets/qlr_buttonwidget.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_textlistboxwidget.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_widget.h"

bool LoadSaveMenu::s_screenshotPending = false;

namespace {

// The flags the picture's texture is made with.
constexpr qlr::uint kPictureTextureFlags = 0x2041;

} // namespace

LoadSaveMenu::LoadSaveMenu(MenuScreen* parent, bool saveMode) : MenuScreen(parent, 6), m_saveMode(saveMode) {}

LoadSaveMenu::~LoadSaveMenu()
{
    if (frontend::SaveManagerImpl* saves = Saves())
        saves->StopScreenshotWorker();
    Destroy();
}

frontend::SaveManagerImpl* LoadSaveMenu::Saves()
{
    return frontend::GetFrontEndSaveManager();
}

bool LoadSaveMenu::Create()
{
    if (m_root)
        return true;
    SessionMenus* game = GetSessionMenus();
    const std::string path =
        std::string("gui/layouts/loadsave") + (game && game->PrefersController() ? "_pad" : "") + ".layout";
    if (!LoadRoot(path.c_str()))
        return false;
    m_root->Show(false);
    if (frontend::UIManagerImpl* ui = UI(); ui && ui->GetWidgetManager())
        ui->GetWidgetManager()->AddChild(m_root);
    m_actionButton = qlr::ButtonWidget::SafeCast(Find("LoadSaveButton"));
    m_backButton = qlr::ButtonWidget::SafeCast(Find("ExitButton"));
    m_list = qlr::TextListboxWidget::SafeCast(Find("LoadSaveListbox"));
    m_label = qlr::TextWidget::SafeCast(Find("MenuLabel"));
    m_screenshot = qlr::ImageWidget::SafeCast(Find("ScreenshotImage"));
    ClearFades();
    AddFade(Find("LoadSaveMenu"), 1.0f, 1.0f);
    return true;
}

void LoadSaveMenu::SetVisible(bool visible)
{
    MenuScreen::SetVisible(visible);
    if (m_root)
        m_root->Show(visible);
    if (!visible || !m_root)
        return;
    if (m_label)
        m_label->SetText(m_saveMode ? "#loadsave_menu_save_title" : "#loadsave_menu_load_title");
    FillList();
    UpdateActionButton();
    const int rows = GetRowCount();
    if (m_saveMode && rows > 0) {
        // The lowest row that takes a save: the empty slot or a user save.
        int chosen = 0;
        for (int row = rows - 1; row >= 0; --row) {
            const SaveInfo* save = GetRowSave(row);
            if (!save || save->type == SAVE_USER) {
                chosen = row;
                break;
            }
        }
        SelectRow(chosen);
    } else if (!m_saveMode && rows > 0 && GetSelectedRow() < 0) {
        SelectRow(0);
    }
    UpdateActionButton();
    s_screenshotPending = true;
    frontend::UIManagerImpl* ui = UI();
    if (!m_actionButton && m_list && ui && ui->GetWidgetManager())
        ui->GetWidgetManager()->SetFocus(m_list, true);
}

// ---------------------------------------------------------------------------
// The rows.

void LoadSaveMenu::ClearList()
{
    if (!m_list)
        return;
    // Clearing the rows clears the selection too.
    m_list->ClearItems();
}

void LoadSaveMenu::FillList()
{
    ClearList();
    frontend::SaveManagerImpl* saves = Saves();
    if (!saves)
        return;
    saves->UpdateSaveList();
    int users = 0;
    for (int i = 0; i < saves->GetSaveCount(); ++i) {
        const SaveInfo* save = saves->GetSave(i);
        if (save->type == SAVE_USER)
            ++users;
        if (m_saveMode && save->IsAutosave())
            continue;
        AddRow(save);
    }
    if (m_saveMode && users < kUserSlots)
        AddRow(nullptr);
}

int LoadSaveMenu::AddRow(const SaveInfo* save)
{
    if (!m_list)
        return -1;
    frontend::UIManagerImpl* ui = UI();
    qlr::IWidgetManager* widgets = ui ? ui->GetWidgetManager() : nullptr;
    auto translate = [widgets](const std::string& text) {
        qlr::WString out;
        if (widgets)
            widgets->TranslateString(out, text.c_str(), nullptr);
        else
            out = profilenames::Widen(text);
        return out;
    };
    if (!save)
        return m_list->AddItem(translate("#load_save_empty_slot"), nullptr, 0);
    std::string date, time;
    save->FormatDate(date, time);
    const std::string texts[4] = {save->title, date, time,
                                  save->invalid ? "#save_type_corrupt" : GetSaveTypeText(save->type)};
    void* data = const_cast<SaveInfo*>(save);
    const int row = m_list->AddItem(translate(texts[0]), data, 0);
    if (row < 0)
        return row;
    for (qlr::uint column = 1; column < 4; ++column)
        m_list->SetItem(static_cast<qlr::uint>(row), translate(texts[column]), data, column);
    return row;
}

int LoadSaveMenu::GetRowCount() const
{
    return m_list ? static_cast<int>(m_list->GetNumItems()) : 0;
}

int LoadSaveMenu::GetSelectedRow() const
{
    if (!m_list)
        return -1;
    const int row = m_list->GetSelectedRow();
    return row >= 0 && row < GetRowCount() ? row : -1;
}

void LoadSaveMenu::SelectRow(int row)
{
    if (!m_list || row < 0 || row >= GetRowCount())
        return;
    m_list->SetSelected(static_cast<qlr::uint>(row), 0);
    m_list->EnsureVisible(static_cast<qlr::uint>(row));
}

SaveInfo* LoadSaveMenu::GetRowSave(int row) const
{
    if (!m_list || row < 0 || row >= GetRowCount())
        return nullptr;
    return static_cast<SaveInfo*>(m_list->GetItemData(static_cast<qlr::uint>(row), 0));
}

int LoadSaveMenu::FindRow(const SaveInfo* save) const
{
    for (int row = 0; row < GetRowCount(); ++row)
        if (GetRowSave(row) == save)
            return row;
    return -1;
}

const SaveInfo* LoadSaveMenu::SelectedReadableSave() const
{
    const SaveInfo* save = GetRowSave(GetSelectedRow());
    return save && !save->invalid ? save : nullptr;
}

void LoadSaveMenu::UpdateActionButton()
{
    if (!m_actionButton)
        return;
    bool enabled;
    if (m_saveMode) {
        const SaveInfo* save = GetRowSave(GetSelectedRow());
        enabled = !(save && save->IsAutosave());
    } else {
        enabled = SelectedReadableSave() != nullptr;
    }
    Enable(m_actionButton, enabled);
    m_actionButton->SetText(qlr::CStr(m_saveMode ? "#loadsave_menu_save_button" : "#loadsave_menu_load_button"));
}

// ---------------------------------------------------------------------------
// Saving and loading.

bool LoadSaveMenu::SaveToRow(int row, bool ask)
{
    frontend::SaveManagerImpl* saves = Saves();
    if (!saves || !m_list || row < 0 || row >= GetRowCount())
        return false;
    SaveInfo* save = GetRowSave(row);
    const int target = save ? saves->FindSave(save) : saves->GetSaveCount();
    if (save && ask) {
        if (frontend::UIManagerImpl* ui = UI())
            ui->ShowDialog("#loadsave_menu_overwrite_dialog_caption", "#loadsave_menu_overwrite_dialog_message",
                           nullptr, 1, kOverwriteQuestion, this);
        return false;
    }
    if (save) {
        // The save manager deletes the record it replaces: the row must
        // not point at it any longer.
        for (qlr::uint column = 0; column < 4; ++column) {
            const qlr::WString text = m_list->GetItem(static_cast<qlr::uint>(row), column);
            m_list->SetItem(static_cast<qlr::uint>(row), text, nullptr, column);
        }
    }
    const int placed = saves->SaveUser(target);
    if (placed < 0) {
        // The old save stays when the new one could not be written.
        FillList();
        SelectRow(row < GetRowCount() ? row : GetRowCount() - 1);
        UpdateActionButton();
        return false;
    }
    FillList();
    SelectRow(FindRow(saves->GetSave(placed)));
    UpdateActionButton();
    s_screenshotPending = true;
    return true;
}

void LoadSaveMenu::LoadRow(int row, bool ask)
{
    const SaveInfo* save = GetRowSave(row);
    if (!save || save->invalid)
        return;
    SessionMenus* game = GetSessionMenus();
    SessionFrame* frame = GetSessionFrame();
    if (ask && game && frame->IsWorldActive() && !game->IsSessionOver()) {
        if (frontend::UIManagerImpl* ui = UI())
            ui->ShowDialog("#loadsave_menu_load_game_and_lost_unsaved_progress_dialog_caption",
                           "#loadsave_menu_load_game_and_lost_unsaved_progress_dialog_message", nullptr, 1,
                           kLoadQuestion, this);
        return;
    }
    if (frontend::SaveManagerImpl* saves = Saves())
        saves->LoadSave(save);
}

void LoadSaveMenu::ActOnSelected()
{
    const int row = GetSelectedRow();
    if (m_saveMode)
        SaveToRow(row, true);
    else if (row >= 0)
        LoadRow(row, true);
}

// ---------------------------------------------------------------------------
// Input.

bool LoadSaveMenu::FadesRunning() const
{
    for (int i = 0; i < GetFadeCount(); ++i)
        if (GetFade(i).value < 1.0f)
            return true;
    return false;
}

bool LoadSaveMenu::OnClick(const qlr::WidgetEventClick& event)
{
    if (event.m_iButton != 0)
        return true;
    if (!qlr::ButtonWidget::SafeCast(event.m_pWidget))
        return false;
    if (FadesRunning())
        return true;
    if (event.m_pWidget == m_backButton) {
        Close();
        return true;
    }
    if (event.m_pWidget == m_actionButton) {
        ActOnSelected();
        return true;
    }
    return MenuScreen::OnClick(event);
}

bool LoadSaveMenu::OnDoubleClick(const qlr::WidgetEventMouseDoubleClick& event)
{
    const int row = GetSelectedRow();
    if (event.m_pWidget != m_list || !m_list || row < 0)
        return false;
    if (m_saveMode) {
        const SaveInfo* save = GetRowSave(row);
        if (save && save->type != SAVE_USER)
            return false;
        SaveToRow(row, true);
        return true;
    }
    LoadRow(row, true);
    return true;
}

bool LoadSaveMenu::OnController(const qlr::WidgetEventController& event)
{
    if (m_list && event.m_pWidget == m_list && event.m_iCode == 20 && event.m_iValue < 0 &&
        !m_list->IsFlagSet(qlr::WF_DISABLED) && !FadesRunning() && GetRowCount() > 0) {
        ActOnSelected();
        return true;
    }
    return MenuScreen::OnController(event);
}

bool LoadSaveMenu::OnSelect(const qlr::WidgetEventSelect& event)
{
    UpdateActionButton();
    s_screenshotPending = true;
    return MenuScreen::OnSelect(event);
}

bool LoadSaveMenu::OnModalResult(const qlr::WidgetEventModalResult& event)
{
    const int userId = static_cast<int>(event.m_Words[0]);
    const int answer = static_cast<int>(event.m_Words[1]);
    if (answer != ModalDialog::CodeYes)
        return false;
    if (userId == kOverwriteQuestion)
        SaveToRow(GetSelectedRow(), false);
    else if (userId == kLoadQuestion)
        LoadRow(GetSelectedRow(), false);
    return false;
}

const char* LoadSaveMenu::GetHintText(int request) const
{
    if (request != 1)
        return "";
    frontend::UIManagerImpl* ui = UI();
    qlr::Widget* focus = ui && ui->GetWidgetManager() ? ui->GetWidgetManager()->GetFocus() : nullptr;
    if (!focus)
        return "";
    if (focus == m_list || focus == m_actionButton) {
        if (m_saveMode)
            return "#savemenu_hint_save";
        return SelectedReadableSave() ? "#loadmenu_hint_load" : "";
    }
    return focus == m_backButton ? "#menu_hint_back" : "";
}

// ---------------------------------------------------------------------------
// The picture and the storage.

void LoadSaveMenu::UpdateScreenshot()
{
    if (!m_screenshot)
        return;
    frontend::SaveManagerImpl* saves = Saves();
    const SaveInfo* save = SelectedReadableSave();
    bool shown = false;
    if (saves && !saves->IsSaving() && save) {
        if (!s_screenshotPending)
            return;
        if (qlr::MemoryBuffer* picture = saves->GetScreenshot(save)) {
            qlr::Engine* engine = qlr::GetEngine();
            qlr::Renderer* renderer = engine ? engine->GetRender() : nullptr;
            qlr::Texture* texture = nullptr;
            if (renderer) {
                qlr::CMemoryInputStream stream(picture);
                stream.Seek(0);
                texture = static_cast<qlr::Texture*>(
                    renderer->CreateTextureFromImage(qlr::CStr(""), stream, kPictureTextureFlags));
            }
            m_screenshot->SetImageTexture(0, texture);
            if (texture) {
                m_screenshot->SetImage(0);
                m_screenshot->SetColor(kPictureShown);
                s_screenshotPending = false;
                shown = true;
                // The widget holds its own reference.
                texture->Release();
            }
        }
    }
    if (!shown)
        m_screenshot->SetColor(kPictureBlack);
}

void LoadSaveMenu::Refresh()
{
    frontend::UIManagerImpl* ui = UI();
    ModalDialog* dialog = ui ? ui->GetDialog() : nullptr;
    if (dialog && dialog->IsShown() && dialog->GetRoot()) {
        const int shown = static_cast<int>(dialog->GetRoot()->GetUserID());
        if (shown >= kOverwriteQuestion && shown <= kLoadQuestion) {
            dialog->Close();
            ui->ShowNextDialog();
        }
    }
    FillList();
    if (GetRowCount() > 0)
        SelectRow(0);
    UpdateActionButton();
    s_screenshotPending = true;
}
