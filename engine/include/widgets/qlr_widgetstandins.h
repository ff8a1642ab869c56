// Stand-ins: the widget kinds not built yet (images, the console,
// videos, render targets, list boxes and the controls), each a real Widget
// that keeps what it is told so that tests can see it. They draw nothing.
// RegisterStandInWidgets, the one place that chooses them, gives each kind
// its factory and its class; each kind goes when its own widget is built.
#pragma once
#include <vector>

#include "common/qlr_containers.h"
#include "common/qlr_strings.h"
#include "core/qlr_services.h"
#include "resources/qlr_rttexturesource.h"
#include "widgets/qlr_widget.h"

namespace qlr {

class BaseWorld;
class IWidgetManager;
class RenderFont;

// Registers the factory and the class of every stand-in kind with the
// manager (the factories are made once and kept).
QLR_API void RegisterStandInWidgets(IWidgetManager* manager);

// A world shown through one of its cameras.
class QLR_API RenderTargetWidget : public Widget {
    QLR_TYPE_INFO(RenderTargetWidget, Widget, WIDGETTYPE_RENDERTARGETWIDGET)
public:
    BaseWorld* m_pWorld = nullptr;
    int m_iCamera = 0;
    uint m_iState = 0xFFFFFFFFu;
};

// Renders into a texture that entities show.
class QLR_API RTTextureWidget : public Widget, public RTTextureSource {
    QLR_TYPE_INFO(RTTextureWidget, Widget, WIDGETTYPE_RTTEXTUREWIDGET)
};

// The controls answer as controls.
class QLR_API ControlWidget : public Widget {
public:
    bool IsControlClass() const override { return true; }
};

// Rows with a selected row and a current column.
class QLR_API BaseListboxWidget : public ControlWidget {
    QLR_TYPE_INFO(BaseListboxWidget, Widget, 267)
public:
    static constexpr int MAX_COLUMNS = 8;
    virtual void ClearItems();
    virtual int GetNumItems() const { return m_iRows; }
    void SelectRow(int row) { SetSelected(row, m_iCurrentColumn); }
    int GetSelectedRow() const { return m_iSelectedRow; }
    // A row outside the list (-1 included) selects none.
    void SetSelected(int row, int column);
    int m_iCurrentColumn = 0;

protected:
    int m_iRows = 0;
    int m_iSelectedRow = -1;
};

// Texts with a script instance per cell.
class QLR_API TextListboxWidget : public BaseListboxWidget {
    QLR_TYPE_INFO(TextListboxWidget, BaseListboxWidget, 269)
public:
    // Column 0 adds a row; another column fills that column of the last row
    // (a row is added when there is none). The row, or -1 for a column
    // outside the list.
    int AddItem(const wchar* text, Instance* data, int column);
    // The same for a script's text, expanded through the manager's strings.
    int AddItem(const char* text, Instance* data, int column);
    Instance* GetItemData(int row, int column) const;
    const wchar* GetItemText(int row, int column) const;
    void ClearItems() override;

private:
    struct Row {
        WString text[MAX_COLUMNS];
        Instance* data[MAX_COLUMNS] = {};
    };
    std::vector<Row> m_Rows;
};

} // namespace qlr
