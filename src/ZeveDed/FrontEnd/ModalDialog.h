// The one question box (kind 18): OK (kind 0), Yes/No (1) or Yes/No/Cancel
// (2). It shows one queued request at a time as the modal widget and sends
// the answer (1 OK, 2 Yes, 3 No, 4 Cancel) to the requester as a modal
// result event with the request's user id; then the UI manager shows the
// next request.
#pragma once

#include <string>
#include <vector>

#include "ZeveDed/Shell/ScreenHandler.h"
#include "widgets/qlr_widgetref.h"

class ModalDialog : public ScreenHandler {
public:
    enum AnswerCode { CodeOk = 1, CodeYes = 2, CodeNo = 3, CodeCancel = 4 };

    ModalDialog() : ScreenHandler(18) {}
    ~ModalDialog() override;

    // Loads "gui/layouts/dialog.layout"; false when it does not load.
    bool Create();
    void Destroy();
    using ScreenHandler::Show;
    void Show(const char* caption, const char* text, const std::vector<std::string>* args, int kind, int userId,
              qlr::WidgetEventHandler* requester);
    void Close();
    void Answer(qlr::Widget* widget, int userId, int code);
    void AnswerCancel();
    bool IsShown() const;
    int GetKind() const { return m_kind; }
    qlr::WidgetEventHandler* GetRequester() const { return m_requester; }

    bool OnClick(const qlr::WidgetEventClick& event) override;
    bool OnController(const qlr::WidgetEventController& event) override;
    // The scripts' own dialogs answer into the campaign and the world.
    bool OnModalResult(const qlr::WidgetEventModalResult& event) override;

protected:
    qlr::WidgetEventHandler* ScriptHandler() const override;

private:
    bool PrefersController() const;
    void ShowHints(bool show);

    qlr::WidgetRef m_savedModal;
    qlr::WidgetRef m_savedActiveWindow;
    qlr::WidgetRef m_savedFocus;
    qlr::Widget* m_hintYes = nullptr;
    qlr::Widget* m_hintNo = nullptr;
    qlr::Widget* m_hintCancel = nullptr;
    qlr::Widget* m_hintOk = nullptr;
    qlr::WidgetEventHandler* m_requester = nullptr;
    int m_kind = 0;
};
