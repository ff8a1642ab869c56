// The check box: its style's "CheckBox" image with the "Mark" image over it
// while checked, and a caption to the right. A left click or the
// controller's activate press flips it, and each change is sent to its
// handler.
#pragma once
#include "common/qlr_strings.h"
#include "widgets/qlr_uiwidget.h"

namespace qlr {

class QLR_API CheckBoxWidget : public UIWidget {
    // A check box answers as itself and as a widget only.
    QLR_TYPE_INFO(CheckBoxWidget, Widget, 259)
public:
    CheckBoxWidget() = default;
    ~CheckBoxWidget() override = default;

    void Render(const DrawContext& ctx) override;
    uint GetClassTypeID() const override { return 3013; }
    void InitFromSource(const WidgetSource* source) override;
    bool IsControlClass() const override { return true; }
    bool OnClick(const WidgetEventClick& event) override;
    bool OnMouseButtonDown(const WidgetEventMouseButtonDown& event) override;
    bool OnController(const WidgetEventController& event) override;

    bool IsChecked() const { return m_bChecked; }
    // A new value is stored and sent as a change (at 0, 0); the same value
    // does nothing.
    void SetChecked(bool checked);
    void SetText(CStr text);
    const WString& GetText() const { return m_Text; }

    // --- the script face
    int _IsChecked() const { return m_bChecked ? 1 : 0; }
    void SetChecked_(int checked) { SetChecked(checked != 0); }
    void _SetText(const char* text) { SetText(CStr(text)); }

private:
    WString m_Text;
    bool m_bChecked = false;
};

} // namespace qlr
