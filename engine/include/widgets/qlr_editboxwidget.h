// The single-line text field: a styled frame with its text and, while it
// has the focus, a caret. While focused it is the input device's keyboard
// listener (the listener it replaced is handed back when the focus goes,
// unless it is a widget that has been destroyed since), so typed characters and the editing keys reach it directly. Return sends
// a change; each typed character is offered to the handlers first, which
// may keep it out.
#pragma once
#include "common/qlr_strings.h"
#include "input/qlr_inputdevice.h"
#include "widgets/qlr_uiwidget.h"
#include "widgets/qlr_widgetref.h"

namespace qlr {

class QLR_API EditBoxWidget : public UIWidget, public KeyboardListener {
    QLR_TYPE_INFO(EditBoxWidget, UIWidget, 262)
public:
    // The editing keys as the input device reports them (its scan codes);
    // every other key arrives as a virtual-key code and is not ours.
    enum Key : uint {
        KEY_BACKSPACE = 14,
        KEY_RETURN = 28,
        KEY_LEFT = 203,
        KEY_RIGHT = 205,
        KEY_DELETE = 211,
    };

    EditBoxWidget() = default;
    // Hands the listener back when it is still this edit box.
    ~EditBoxWidget() override;

    void Render(const DrawContext& ctx) override;
    uint GetClassTypeID() const override { return 3016; }
    // The physical rectangle, no size below 0.
    Rect2D GetClippingRectangle() const override;
    void InitFromSource(const WidgetSource* source) override;
    bool IsControlClass() const override { return true; }
    bool OnFocus(const WidgetEventFocus& event) override;
    bool OnFocusLost(const WidgetEventFocusLost& event) override;
    bool OnController(const WidgetEventController& event) override;
    bool OnKey(uint key, uint flags) override;
    bool OnChar(uint character) override;

    const WString& GetText() const { return m_Text; }
    // The text localised through the manager's string table; the caret
    // goes to its end.
    void SetText(CStr text);
    // A copy of the wide text (null empties it); the caret goes to its end.
    void SetText(const wchar* text);
    uint GetCaret() const { return m_iCaret; }

    // --- the script face
    void _SetText(const char* text) { SetText(CStr(text)); }
    // The text with each character cut to its low byte.
    String _GetText() const;

private:
    // Hands the input device the listener this edit box replaced.
    void ReleaseKeyboard();

    WString m_Text;
    uint m_iCaret = 0;
    // The listener before this edit box took the keyboard, and the widget
    // it is when it is one (a widget that has gone is not handed back).
    KeyboardListener* m_pPrevListener = nullptr;
    WidgetRef m_PrevWidget;
};

} // namespace qlr
