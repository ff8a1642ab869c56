#include "ZeveDed/FrontEnd/ModalDialog.h"

#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/SessionMenus.h"
#include "ZeveDed/Shell/LayoutFiles.h"
#include "widgets/qlr_buttonwidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_multilinetextwidget.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_widget.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"

namespace {

qlr::IWidgetManager* Widgets()
{
    frontend::UIManagerImpl* ui = frontend::GetFrontEnd();
    return ui ? ui->GetWidgetManager() : nullptr;
}

void PlaceButton(qlr::Widget* button, float x, float width)
{
    if (!button)
        return;
    button->SetPos(x, button->GetPos().y, true);
    button->SetSize(width, button->GetSize().y, true);
}

} // namespace

ModalDialog::~ModalDialog()
{
    Destroy();
}

qlr::WidgetEventHandler* ModalDialog::ScriptHandler() const
{
    frontend::UIManagerImpl* ui = frontend::GetFrontEnd();
    return ui ? ui->GetScriptEventHandler() : nullptr;
}

bool ModalDialog::PrefersController() const
{
    SessionMenus* game = GetSessionMenus();
    return game && game->PrefersController();
}

bool ModalDialog::Create()
{
    m_root = CreateLayoutFile(Widgets(), "gui/layouts/dialog.layout", false);
    if (!m_root)
        return false;
    m_hintYes = m_root->FindAnyWidget(qlr::CStr("PadHintYes"));
    m_hintNo = m_root->FindAnyWidget(qlr::CStr("PadHintNo"));
    m_hintCancel = m_root->FindAnyWidget(qlr::CStr("PadHintCancel"));
    m_hintOk = m_root->FindAnyWidget(qlr::CStr("PadHintOk"));
    m_root->SetHandler(this);
    m_root->Show(false);
    return true;
}

void ModalDialog::Destroy()
{
    if (!m_root)
        return;
    if (qlr::IWidgetManager* widgets = Widgets())
        widgets->RemoveChild(m_root);
    m_root->DestroyWithChildren();
    m_root = nullptr;
    m_hintYes = m_hintNo = m_hintCancel = m_hintOk = nullptr;
    m_requester = nullptr;
}

bool ModalDialog::IsShown() const
{
    return m_root && m_root->IsFlagSet(qlr::WF_VISIBLE);
}

void ModalDialog::ShowHints(bool show)
{
    for (qlr::Widget* hint : {m_hintYes, m_hintNo, m_hintCancel, m_hintOk}) {
        if (hint)
            hint->Show(show);
    }
}

void ModalDialog::Show(const char* caption, const char* text, const std::vector<std::string>* args, int kind,
                       int userId, qlr::WidgetEventHandler* requester)
{
    qlr::IWidgetManager* widgets = Widgets();
    if (!m_root || !widgets) {
        m_requester = requester;
        m_kind = kind;
        return;
    }
    m_kind = kind;
    if (auto* captionWidget = qlr::TextWidget::SafeCast(m_root->FindAnyWidget(qlr::CStr("Caption"))))
        captionWidget->SetText(caption ? caption : "");
    if (auto* textWidget = qlr::MultilineTextWidget::SafeCast(m_root->FindAnyWidget(qlr::CStr("Text")))) {
        std::vector<const char*> values;
        if (args) {
            for (const std::string& arg : *args)
                values.push_back(arg.c_str());
        }
        values.push_back(nullptr);
        textWidget->SetTextEx(0, text ? text : "", 3, args ? values.data() : nullptr);
    }
    if (qlr::Widget* close = m_root->FindAnyWidget(qlr::CStr("ButtonClose1")))
        close->SetUserID(kind == 0 ? 1 : (kind == 1 ? 3 : 4));
    qlr::Widget* yes = m_root->FindAnyWidget(qlr::CStr("bYes"));
    qlr::Widget* no = m_root->FindAnyWidget(qlr::CStr("bNo"));
    qlr::Widget* ok = m_root->FindAnyWidget(qlr::CStr("bOK"));
    qlr::Widget* cancel = m_root->FindAnyWidget(qlr::CStr("bCancel"));
    struct {
        qlr::Widget* button;
        int id;
        bool shown;
    } const buttons[] = {{yes, 2, kind == 1 || kind == 2},
                         {no, 3, kind == 1 || kind == 2},
                         {ok, 1, kind == 0},
                         {cancel, 4, kind == 2}};
    for (const auto& b : buttons) {
        if (!b.button)
            continue;
        b.button->SetUserID(static_cast<unsigned>(b.id));
        b.button->Show(b.shown);
    }
    const float margin = 12.0f;
    const float w = m_root->GetSize().x - margin;
    if (kind == 0) {
        PlaceButton(ok, margin + (w - 200.0f) / 2.0f, 200.0f);
    } else if (kind == 1) {
        const float gap = (w - 400.0f) / 3.0f;
        PlaceButton(yes, margin + gap, 200.0f);
        PlaceButton(no, margin + 2.0f * gap + 200.0f, 200.0f);
    } else if (kind == 2) {
        const float gap = (w - 480.0f) / 4.0f;
        PlaceButton(yes, margin + gap, 160.0f);
        PlaceButton(no, margin + 2.0f * gap + 160.0f, 160.0f);
        PlaceButton(cancel, margin + 3.0f * gap + 320.0f, 160.0f);
    }
    const bool controller = PrefersController();
    for (qlr::Widget* button : {yes, no, ok, cancel}) {
        if (!button)
            continue;
        if (controller)
            button->SetFlags(qlr::WF_NOFOCUS, true);
        else
            button->ClearFlags(qlr::WF_NOFOCUS);
    }
    ShowHints(controller);
    m_root->SetUserID(static_cast<unsigned>(userId));
    if (!IsShown())
        NoteShown();
    m_root->Show(true);
    m_visibleState = true;
    m_savedActiveWindow = widgets->GetActiveWindow();
    m_savedFocus = widgets->GetFocus();
    m_savedModal = widgets->SetModal(m_root);
    widgets->AddChild(m_root);
    // The keyboard's arrows move between the buttons.
    widgets->SetActiveWindow(m_root, false);
    m_root->SetHandler(this);
    m_requester = requester;
    qlr::Widget* focus = kind == 0 ? ok : yes;
    widgets->SetFocus(focus && !controller ? focus : nullptr, true);
}

void ModalDialog::Close()
{
    m_requester = nullptr;
    m_visibleState = false;
    qlr::IWidgetManager* widgets = Widgets();
    if (!m_root || !widgets)
        return;
    m_root->Show(false);
    widgets->RemoveChild(m_root);
    // A saved widget destroyed while the dialog showed is not given back.
    widgets->SetModal(m_savedModal.Get(widgets));
    widgets->SetActiveWindow(m_savedActiveWindow.Get(widgets), false);
    widgets->SetFocus(m_savedFocus.Get(widgets), true);
    m_savedModal.Reset();
    m_savedActiveWindow.Reset();
    m_savedFocus.Reset();
}

void ModalDialog::Answer(qlr::Widget* widget, int userId, int code)
{
    qlr::WidgetEventHandler* requester = m_requester;
    Close();
    if (requester) {
        const unsigned words[4] = {static_cast<unsigned>(userId), static_cast<unsigned>(code), 0, 0};
        requester->OnEvent(qlr::WidgetEventModalResult(widget, 0, 0, words));
    }
    if (frontend::UIManagerImpl* ui = frontend::GetFrontEnd())
        ui->ShowNextDialog();
}

void ModalDialog::AnswerCancel()
{
    const int code = m_kind == 0 ? 1 : (m_kind == 1 ? 3 : (m_kind == 2 ? 4 : 0));
    if (code == 0)
        return;
    Answer(m_root, m_root ? static_cast<int>(m_root->GetUserID()) : 0, code);
}

bool ModalDialog::OnClick(const qlr::WidgetEventClick& event)
{
    if (event.m_iButton != 0 || !qlr::ButtonWidget::SafeCast(event.m_pWidget))
        return false;
    Answer(event.m_pWidget, m_root ? static_cast<int>(m_root->GetUserID()) : 0,
           static_cast<int>(event.m_pWidget->GetUserID()));
    return true;
}

bool ModalDialog::OnController(const qlr::WidgetEventController& event)
{
    if (PrefersController() && event.m_iValue < 0) {
        int code = 0;
        if (event.m_iCode == 1)
            code = m_kind == 0 ? CodeOk : CodeYes;
        else if (event.m_iCode == 2 && (m_kind == 1 || m_kind == 2))
            code = CodeNo;
        else if (event.m_iCode == 4 && (m_kind == 1 || m_kind == 2))
            code = CodeCancel;
        if (code != 0) {
            Answer(event.m_pWidget, m_root ? static_cast<int>(m_root->GetUserID()) : 0, code);
            return true;
        }
    }
    return qlr::WidgetEventHandler::OnController(event);
}

bool ModalDialog::OnModalResult(const qlr::WidgetEventModalResult& event)
{
    static ScriptEvent onModalResult("OnModalResult");
    const int userId = static_cast<int>(event.m_Words[0]);
    const int answer = static_cast<int>(event.m_Words[1]);
    if (qlr::Instance* campaign = GetCampaign())
        onModalResult.Raise(campaign, userId, answer);
    // The current world's world entity hears it too.
    static ScriptEvent worldModalResult("OnModalResult");
    if (qlr::BaseWorld* world = qlr::BaseWorld::Current(); world && world->GetWorldEntity())
        worldModalResult.Raise(world->GetWorldEntity(), userId, answer);
    return true;
}
