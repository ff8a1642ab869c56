// The load and save menu (kind 6): the save manager's saves as a list of
// four columns (title, date, time, type), the selected save's picture, and
// the one button that loads the selected save or saves the running game
// into the selected row. The save menu lists user saves and unreadable
// files only and offers an empty slot while fewer than eight user saves
// exist; the load menu lists every save. Overwriting a save (user id 778)
// and loading over a running game (780) are asked first.
#pragma once

#include "ZeveDed/FrontEnd/MenuScreen.h"

class SaveInfo;

namespace qlr {
class ButtonWidget;
class ImageWidget;
class TextListboxWidget;
class TextWidget;
} // namespace qlr

namespace frontend {
class SaveManagerImpl;
}

class LoadSaveMenu : public MenuScreen {
public:
    static constexpr int kOverwriteQuestion = 778;
    static constexpr int kLoadQuestion = 780;
    // The most user saves the save menu leaves room for.
    static constexpr int kUserSlots = 8;
    // Opaque white and opaque black for the picture.
    static constexpr unsigned kPictureShown = 0xFFFFFFFFu;
    static constexpr unsigned kPictureBlack = 0xFF000000u;

    LoadSaveMenu(MenuScreen* parent, bool saveMode);
    // Stops the save manager's picture worker.
    ~LoadSaveMenu() override;

    // "gui/layouts/loadsave[_pad].layout", loaded once; false when it does
    // not load.
    bool Create() override;
    void SetVisible(bool visible) override;
    bool OnClick(const qlr::WidgetEventClick& event) override;
    bool OnModalResult(const qlr::WidgetEventModalResult& event) override;
    bool OnDoubleClick(const qlr::WidgetEventMouseDoubleClick& event) override;
    bool OnSelect(const qlr::WidgetEventSelect& event) override;
    bool OnController(const qlr::WidgetEventController& event) override;

    bool IsSaveMode() const { return m_saveMode; }
    void FillList();
    // A row for the save, or the empty slot for null; the row's index.
    int AddRow(const SaveInfo* save);
    void ClearList();
    int GetSelectedRow() const;
    void SelectRow(int row);
    int FindRow(const SaveInfo* save) const;
    // The save a row shows; null for the empty slot and rows outside.
    SaveInfo* GetRowSave(int row) const;
    int GetRowCount() const;
    // Saves into the row (asking first over a save when `ask`); true when
    // the save was written.
    bool SaveToRow(int row, bool ask);
    void LoadRow(int row, bool ask);
    void UpdateActionButton();
    // After every rendered frame: the selected save's picture once the
    // save manager has read it, black until then.
    void UpdateScreenshot();
    // The storage changed: questions of this menu go, the list is read again.
    void Refresh();
    // The hint line's text for request 1 (empty otherwise).
    const char* GetHintText(int request) const;

    qlr::TextListboxWidget* GetList() const { return m_list; }
    qlr::ImageWidget* GetScreenshot() const { return m_screenshot; }
    static bool IsScreenshotPending() { return s_screenshotPending; }

private:
    bool FadesRunning() const;
    // The selected row's save when it is readable.
    const SaveInfo* SelectedReadableSave() const;
    void ActOnSelected();
    static frontend::SaveManagerImpl* Saves();

    qlr::ButtonWidget* m_actionButton = nullptr;
    qlr::ButtonWidget* m_backButton = nullptr;
    qlr::TextListboxWidget* m_list = nullptr;
    qlr::TextWidget* m_label = nullptr;
    qlr::ImageWidget* m_screenshot = nullptr;
    bool m_saveMode;

    static bool s_screenshotPending;
};
