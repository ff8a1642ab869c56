// The choice box: a frame showing one of its texts with an arrow at each
// end. A click on the left arrow (or the controller's left) shows the item
// before, one on the right arrow (or right) the item after; the list wraps
// round at both ends. A click is sent to the handler before the step, so
// the handler sees the item that was shown.
#pragma once
#include <vector>

#include "common/qlr_strings.h"
#include "widgets/qlr_uiwidget.h"

namespace qlr {

class QLR_API XComboBoxWidget : public UIWidget {
    // A combo box answers as itself and as a widget only.
    QLR_TYPE_INFO(XComboBoxWidget, Widget, 271)
public:
    // The parts of the box under the pointer.
    enum Area : uint { AREA_NONE = 0, AREA_LEFT = 1, AREA_RIGHT = 2 };

    XComboBoxWidget() = default;
    ~XComboBoxWidget() override = default;

    void Render(const DrawContext& ctx) override;
    uint GetClassTypeID() const override { return 3025; }
    void InitFromSource(const WidgetSource* source) override;
    bool IsControlClass() const override { return true; }
    bool OnClick(const WidgetEventClick& event) override;
    bool OnMouseMove(const WidgetEventMouseMove& event) override;
    bool OnMouseButtonDown(const WidgetEventMouseButtonDown& event) override;
    bool OnMouseButtonUp(const WidgetEventMouseButtonUp& event) override;
    bool OnController(const WidgetEventController& event) override;

    // The text localised through the manager's string table, appended; its
    // index.
    uint AddItem(CStr text);
    // An index that is not below the number of items changes nothing.
    void SetItem(uint index, CStr text);
    void RemoveItem(uint index);
    // The current item stays as it is (also when nothing is left to show).
    void ClearAll() { m_Items.clear(); }
    uint GetNumItems() const { return static_cast<uint>(m_Items.size()); }
    // Any index; one that is not below the number of items shows no text.
    void SetCurrentItem(uint index) { m_iCurrent = index; }
    uint GetCurrentItem() const { return m_iCurrent; }
    // The item's text, or null for an index outside the items.
    const WString* GetItem(uint index) const { return index < m_Items.size() ? &m_Items[index] : nullptr; }

    // --- the script face
    int _AddItem(const char* text) { return static_cast<int>(AddItem(CStr(text))); }
    void _SetItem(int index, const char* text) { SetItem(static_cast<uint>(index), CStr(text)); }

protected:
    // The arrow at the pointer's x (y is not looked at); none without a
    // style.
    uint CheckArea(float x, float y) const;

private:
    std::vector<WString> m_Items;
    uint m_iCurrent = 0;
    uint m_iHover = AREA_NONE;
    uint m_iPressed = AREA_NONE;
    bool m_bControllerPress = false;
};

} // namespace qlr
