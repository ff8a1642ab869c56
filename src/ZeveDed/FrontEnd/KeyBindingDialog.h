// The options menu's binding dialog: it captures the next key press for
// one binding of a key-list row, refuses keys that hidden actions reserve,
// and asks before taking a key away from another action (user id 4000).
// Escape closes it without a change.
#pragma once

#include "ZeveDed/FrontEnd/MenuScreen.h"
#include "ZeveDed/Shell/InputManager.h"

class UIOptionsPanel;
struct KeyBindingRow;

class KeyBindingDialog : public MenuScreen {
public:
    // The column clicked: 1 edits the first binding, 2 the second.
    KeyBindingDialog(UIOptionsPanel* options, KeyBindingRow* row, int column);
    ~KeyBindingDialog() override;

    bool OnEvent(const qlr::WidgetEvent& event) override;
    bool Create() override;
    void Update(float timeSlice) override;
    void SetVisible(bool visible) override;

    int GetBindingIndex() const { return m_bindingIndex; }
    bool IsRefused() const { return m_refused; }
    int GetAnswer() const { return m_answer; }
    const KeyBinding& GetCapturedKey() const { return m_capturedKey; }

private:
    void Finish();

    UIOptionsPanel* m_options;
    int m_bindingIndex;
    float m_time = 0.0f;
    bool m_refused = false;
    int m_answer = -1;
    KeyBinding m_pendingKey;
    KeyBinding m_capturedKey;
    bool m_questionPending = false;
    KeyBindingRow* m_row;
};
