#include "ZeveDed/FrontEnd/KeyBindingDialog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/FrontEnd/UIOptionsPanel.h"
#include "ZeveDed/Shell/Framework.h"
#include "core/qlr_logseam.h"
#include "math/qlr_vector.h"
#include "shell/qlr_engine.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_multilinetextwidget.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_widgetevent.h"

KeyBindingDialog::KeyBindingDialog(UIOptionsPanel* options, KeyBindingRow* row, int column)
    : MenuScreen(options, 5), m_options(options), m_bindingIndex(std::clamp(column - 1, 0, 1)), m_row(row)
{
}

KeyBindingDialog::~KeyBindingDialog()
{
    Destroy();
}

bool KeyBindingDialog::Create()
{
    if (m_root || !LoadRoot("gui/layouts/actionsbinding.layout"))
        return false;
    m_refused = false;
    m_answer = -1;
    m_pendingKey = KeyBinding();
    m_capturedKey = KeyBinding();
    if (auto* title = qlr::TextWidget::SafeCast(Find("Title"))) {
        const std::string text = std::string("#key_menucaption") + (m_bindingIndex == 1 ? "#optionskey2" : "#optionskeykey") +
                                 " (" + m_row->action->name + ")";
        title->SetText(text.c_str());
    }
    if (auto* keys = qlr::TextWidget::SafeCast(Find("Keys"))) {
        const size_t index = static_cast<size_t>(m_bindingIndex);
        keys->SetText(index < m_row->workingKeys.size() ? m_options->BindingText(m_row->workingKeys[index]).c_str()
                                                         : "#key_nokey");
    }
    return true;
}

void KeyBindingDialog::SetVisible(bool visible)
{
    MenuScreen::SetVisible(visible);
    if (m_root)
        m_root->Show(visible);
    frontend::UIManagerImpl* ui = UI();
    if (qlr::IWidgetManager* widgets = ui ? ui->GetWidgetManager() : nullptr; widgets && visible) {
        widgets->SetActiveWindow(m_root, false);
        widgets->SetFocus(nullptr, true);
    }
}

bool KeyBindingDialog::OnEvent(const qlr::WidgetEvent& event)
{
    if (event.GetTypeID() == qlr::WidgetEventModalResult::TYPE_ID) {
        m_answer = static_cast<int>(static_cast<const qlr::WidgetEventModalResult&>(event).m_Words[1]);
        Framework* framework = GetFramework();
        qlr::Engine* engine = framework ? framework->GetShellEngine() : nullptr;
        qlr::LogSeamF(0, "event in frame %u", engine ? engine->GetFrameCount() : 0u);
        m_capturedKey = KeyBinding();
    }
    return true;
}

void KeyBindingDialog::Finish()
{
    UIOptionsPanel* options = m_options;
    Close();
    options->FocusKeyList();
}

void KeyBindingDialog::Update(float timeSlice)
{
    MenuScreen::Update(timeSlice);
    m_time += timeSlice;
    if (auto* highlight = qlr::MultilineTextWidget::SafeCast(Find("Highlight"))) {
        const float f = (std::sin(7.5f * m_time) * 0.5f + 0.5f) * 0.5f + 0.5f;
        qlr::FColor colour{1.0f, 1.0f, 1.0f, 1.0f};
        if (m_refused)
            colour = {1.0f, 0.5f, 0.5f, 1.0f};
        colour.r *= f, colour.g *= f, colour.b *= f;
        highlight->SetFColor(colour);
    }
    InputManager* input = GetInputManager();
    if (m_answer == -1) {
        if (!input || !input->CaptureKey(m_capturedKey))
            return;
        if (m_capturedKey.code == 1) {
            if (m_questionPending) {
                m_answer = 3;
                m_questionPending = false;
            } else {
                Finish();
            }
            return;
        }
        if (!m_capturedKey.code)
            return;
        KeyBinding candidate = input->FindKey(m_capturedKey.code);
        candidate.ctrl = m_capturedKey.ctrl;
        candidate.shift = m_capturedKey.shift;
        candidate.alt = m_capturedKey.alt;
        if (!candidate.code)
            return;
        InputAction* owner = nullptr;
        const int result = m_options->TryAssignKey(candidate, m_row, &owner, m_bindingIndex);
        if (result == 2) {
            Finish();
            return;
        }
        const std::string ownerName = owner ? owner->name : "#key_noaction";
        const char* args[] = {candidate.name.c_str(), ownerName.c_str(), nullptr};
        if (result == 1) {
            m_answer = 0;
            m_questionPending = true;
            m_pendingKey = candidate;
            if (frontend::UIManagerImpl* ui = UI()) {
                const std::vector<std::string> values = {candidate.name, ownerName};
                ui->ShowDialog("#key_dialogcaption", "#key_dialogask1%s#key_dialogask2%s#key_dialogask3", &values, 1,
                               4000, this);
            }
        }
        if (auto* highlight = qlr::MultilineTextWidget::SafeCast(Find("Highlight"))) {
            m_refused = true;
            highlight->SetTextEx(0, "#key_dialogask1%s#key_dialogask2%s#key_dialogask4", 3, args);
            m_capturedKey = KeyBinding();
        }
        return;
    }
    if (m_answer == 2) {
        m_options->ReassignKey(m_pendingKey, m_row, m_bindingIndex);
        m_pendingKey = KeyBinding();
        Finish();
        return;
    }
    // No, or a controller's Cancel: capturing again once Escape is up.
    if (m_answer == 3 || m_answer == 4) {
        m_answer = -1;
        m_questionPending = false;
        m_capturedKey = KeyBinding();
        m_capturedKey.code = KeyBinding::KEY_HELD | 1;
    }
}
