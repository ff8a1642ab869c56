// The push button: a nine-piece frame from its style with a one-line
// caption. A normal button clicks when the left button is released over it
// after being pressed on it; a "once" button stays down after its first
// press and a toggle flips, both clicking as they are pressed. The
// controller's activate press clicks every kind.
#pragma once
#include "common/qlr_strings.h"
#include "widgets/qlr_alignment.h"
#include "widgets/qlr_uiwidget.h"

namespace qlr {

class QLR_API ButtonWidget : public UIWidget {
    // A button answers as itself and as a widget only.
    QLR_TYPE_INFO(ButtonWidget, Widget, 258)
public:
    enum SwitchMode : uint { SWITCH_NORMAL = 0, SWITCH_ONCE = 1, SWITCH_TOGGLE = 2 };

    ButtonWidget() = default;
    ~ButtonWidget() override = default;

    void Render(const DrawContext& ctx) override;
    uint GetClassTypeID() const override { return 3012; }
    void InitFromSource(const WidgetSource* source) override;
    bool IsControlClass() const override { return true; }
    bool OnMouseButtonDown(const WidgetEventMouseButtonDown& event) override;
    bool OnMouseButtonUp(const WidgetEventMouseButtonUp& event) override;
    bool OnController(const WidgetEventController& event) override;

    // The text localised through the manager's string table.
    void SetText(CStr text);
    const WString& GetText() const { return m_Text; }
    void SetTextOffset(float x, float y)
    {
        m_fOffsetX = x;
        m_fOffsetY = y;
    }
    float GetTextOffsetX() const { return m_fOffsetX; }
    float GetTextOffsetY() const { return m_fOffsetY; }
    void SetTextHorizontalAlignment(Alignment align) { m_HAlign = align; }
    void SetTextVerticalAlignment(Alignment align) { m_VAlign = align; }
    Alignment GetTextHorizontalAlignment() const { return m_HAlign; }
    Alignment GetTextVerticalAlignment() const { return m_VAlign; }
    // Each answers the mode or state before.
    SwitchMode SetSwitchMode(SwitchMode mode);
    SwitchMode GetSwitchMode() const { return m_Switch; }
    bool SetState(bool down);
    // Once and toggle buttons: the down state; a normal button: whether the
    // left button pressed on it is held over it.
    bool GetState() const;
    // Where the caption goes inside the rectangle (left, top) of that size
    // for a text of that size: alignment, offset and the style's offset,
    // one pixel on when pushed.
    void GetCaptionPosition(float left, float top, float width, float height, int textWidth, int textHeight,
                            bool pushed, int* x, int* y) const;

    // --- the script face
    void _SetText(const char* text) { SetText(CStr(text)); }
    int _SetState(int down) { return SetState(down != 0) ? 1 : 0; }
    int _GetState() const { return GetState() ? 1 : 0; }
    // The widget's own alignment, not the caption's.
    void _SetHorizontalAlignment(int align, int update)
    {
        SetHorizontalAlignment(WidgetAlignment(align), update != 0);
    }
    void _SetVerticalAlignment(int align, int update) { SetVerticalAlignment(WidgetAlignment(align), update != 0); }

private:
    // The left button pressed on this button is held over it.
    bool IsHeldDown() const;
    // Sets the down state as a left press does (once: down; toggle: flip).
    void Press();

    WString m_Text;
    SwitchMode m_Switch = SWITCH_NORMAL;
    bool m_bDown = false;
    float m_fOffsetX = 0.0f, m_fOffsetY = 0.0f;
    Alignment m_HAlign = ALIGN_CENTER;
    Alignment m_VAlign = ALIGN_CENTER;
};

} // namespace qlr
