// The least of the widget library that the engine's script API and its
// widget natives use before the widget library is written: the widget as a
// script instance (the class "widget") with the kinds the natives tell
// apart (text, multiline text, render target, image, console, video,
// render-target texture, list boxes, and the controls whose methods
// scripts call: buttons, check boxes, edit boxes, sliders, progress bars,
// combo boxes), the scripted widget event handler
// with its class object, whose instances call script methods for widget
// events, and the font and layout records the widget manager hands out.
// The widgets keep what they are told so that tests can see it; the widget
// manager that makes and owns them is StandInWidgetManager
// (standins/qlr_standins.h). The widget library grows these into its own
// classes.
#pragma once
#include <mutex>
#include <vector>

#include "common/qlr_containers.h"
#include "common/qlr_strings.h"
#include "core/qlr_item.h"
#include "math/qlr_matrix.h"
#include "script/qlr_scriptclass.h"

namespace qlr {

class BaseWorld;
class StandInWidgetManager;

// Widget type ids (a widget of any other id is a plain widget).
enum WidgetTypeId : uint {
    WTYPE_WIDGET = 4000,
    WTYPE_TEXT = 4001,
    WTYPE_MULTILINETEXT = 4002,
    WTYPE_RENDERTARGET = 4004,
    WTYPE_IMAGE = 4005,
    WTYPE_CONSOLE = 4006,
    WTYPE_VIDEO = 4007,
    WTYPE_RTTEXTURE = 4008,
    WTYPE_BASELISTBOX = 267,
    WTYPE_TEXTLISTBOX = 269,
    WTYPE_BUTTON = 258,
    WTYPE_CHECKBOX = 259,
    WTYPE_EDITBOX = 262,
    WTYPE_SIMPLEPROGRESSBAR = 264,
    WTYPE_SLIDER = 266,
    WTYPE_XCOMBOBOX = 271,
};

// Widget flags the stand-in acts on.
enum : uint {
    WIDGET_VISIBLE = 1,
    WIDGET_DISABLED = 0x10000,
    WIDGET_TRANSFORM = 0x20000000, // the transform is in force
};

// A rectangle: x, y, width, height.
struct Rect2D {
    int x, y, width, height;
};

// Stand-in: a font of the widget manager, by name and size.
struct WidgetFont {
    QLR_MEMORY_OPERATORS
    String name;
    float size = 0.0f;
};

// Stand-in: a loaded layout, one widget per line ("type name"), the first
// the root and the others its children.
struct WidgetLayout {
    QLR_MEMORY_OPERATORS
    struct Entry {
        uint type;
        String name;
    };
    std::vector<Entry> entries;
};

// Stand-in: the data a widget shares with the widget library's other
// threads, guarded by its lock; counts how often the lock was taken.
struct WidgetSharedData {
    QLR_MEMORY_OPERATORS
    std::mutex lock;
    uint locks = 0;
};

// Stand-in: a widget; its script class is "widget".
class QLR_API Widget : public Instance {
public:
    // The script class "widget" once the engine's script API declared it.
    static Class* m_pClassPtr;
    static constexpr uint WIDGET_TYPE = WTYPE_WIDGET;

    explicit Widget(uint type = WTYPE_WIDGET, StandInWidgetManager* manager = nullptr);
    ~Widget() override;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // Every widget is a WTYPE_WIDGET and of its own type; kinds derived
    // from another answer for that one as well.
    virtual bool HasType(uint id) const { return id == WTYPE_WIDGET || id == m_iType; }

    // --- what the script class "widget" calls
    const char* GetName() const { return m_Name.cstr(); }
    const char* GetTypeName() const;
    int GetTypeID() const { return static_cast<int>(m_iType); }
    void Show(bool show);
    void Enable(bool enable);
    // Set or clear bits; each answers the flags before.
    int GetFlags() const { return static_cast<int>(m_iFlags); }
    int SetFlags(int flags);
    int ClearFlags(int flags);
    // The controls (buttons, boxes, sliders, lists) have type ids below
    // the plain widgets'.
    bool IsControlClass() const { return m_iType < WTYPE_WIDGET; }
    const char* GetStyleName() const { return m_StyleName.cstr(); }
    int GetUserID() const { return m_iUserID; }
    void GetPos(float* x, float* y) const;
    void GetSize(float* width, float* height) const;
    // The position on the screen: the sum over the parents.
    void GetScreenPos(float* x, float* y) const;
    void GetScreenSize(float* width, float* height) const { GetSize(width, height); }
    bool IsVisible() const { return (m_iFlags & WIDGET_VISIBLE) != 0; }
    // Visible with every parent.
    bool IsVisibleHierarchy() const;
    void SetPos(float x, float y);
    void SetSize(float width, float height);
    void SetColor(int colour);
    // Keeps the transpose of the matrix (rows: the x, y and z of the three
    // axes, then of the translation) and sets WIDGET_TRANSFORM; only
    // clearing that flag drops the transform. The stand-in's workspace is
    // its screen: the translation is kept as given.
    void SetTransform(const Matrix43& m);
    // Row r, column c of the kept transform.
    float GetTransform(uint r, uint c) const { return m_Transform[r][c]; }
    // An "ALIGN_" value and a flag.
    void SetHorizontalAlignment(int align, bool flag)
    {
        m_iHAlign = align;
        m_bHAlignFlag = flag;
    }
    void SetVerticalAlignment(int align, bool flag)
    {
        m_iVAlign = align;
        m_bVAlignFlag = flag;
    }

    // --- what the widget natives call
    void SetPos(const Rect2D& rect, bool immediate);
    void AddChild(Widget* child, bool last);
    // The first widget of that name in the widget's tree, itself included.
    Widget* FindAnyWidget(const char* name);
    // The widget and its children go; the widget manager forgets them.
    // Scripts may still hold a widget that went, and the interpreter reads
    // the class of a method's object before any native looks at it: the
    // memory of a widget that went is therefore not given back while the
    // process runs but kept, marked retired, for the next widget of the same
    // type the manager makes. Nothing for a widget already retired.
    void DestroyWithChildren();
    // A script's "delete" destroys the widget as DestroyWidget does: the
    // widget's memory is not the script context's.
    void Delete() override { DestroyWithChildren(); }
    // The widget's own text-setting operation; false when it shows none.
    virtual bool SetText(const char* text, int mode);
    void SetText(const char* text) { SetText(text, 0); }

    uint GetType() const { return m_iType; }
    Widget* GetParent() const { return m_pParent; }
    uint GetNumChildren() const { return m_Children.Count(); }
    Widget* GetChild(uint index) const { return m_Children[index]; }
    WidgetSharedData* GetSharedData() const { return m_pShared; }
    // The widget gets shared data (for the colour's lock).
    void MakeSharedData();
    void SetName(const char* name) { m_Name = name ? name : ""; }
    // The widget becomes an instance of the script class named after its
    // kind (GetTypeName) when the scripts declared one derived from
    // "widget" without members of its own, so that the methods that class
    // declares reach it.
    void UseScriptClass();

    StandInWidgetManager* m_pManager;
    EventHandler* m_pEventHandler = nullptr;
    uint m_iColour = 0;
    int m_iSort = 0;
    String m_Text;
    String m_StyleName;
    int m_iUserID = 0;
    float m_fX = 0.0f, m_fY = 0.0f, m_fWidth = 0.0f, m_fHeight = 0.0f;
    // How often SetPos (rectangle) was asked to apply at once.
    uint m_iImmediatePos = 0;
    int m_iHAlign = 0, m_iVAlign = 0;
    bool m_bHAlignFlag = false, m_bVAlignFlag = false;
    float m_Transform[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

private:
    friend class StandInWidgetManager;
    void Detach();

    uint m_iType;
    uint m_iFlags = 0;
    String m_Name;
    Widget* m_pParent = nullptr;
    Array<Widget*> m_Children;
    WidgetSharedData* m_pShared = nullptr;
    bool m_bRetired = false;
};

// Stand-in: a text widget with its font, offset and spacing.
class QLR_API TextWidget : public Widget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_TEXT;
    explicit TextWidget(StandInWidgetManager* manager = nullptr, uint type = WTYPE_TEXT) : Widget(type, manager) {}
    void SetFont(WidgetFont* font) { m_pFont = font; }
    void SetTextOffset(int x, int y)
    {
        m_iOffsetX = x;
        m_iOffsetY = y;
    }
    void SetTextSpacing(int x, int y)
    {
        m_iSpacingX = x;
        m_iSpacingY = y;
    }
    WidgetFont* m_pFont = nullptr;
    int m_iOffsetX = 0, m_iOffsetY = 0, m_iSpacingX = 0, m_iSpacingY = 0;
};

// Stand-in: a text widget of numbered lines.
class QLR_API MultilineTextWidget : public Widget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_MULTILINETEXT;
    static constexpr int MAX_LINES = 256;
    explicit MultilineTextWidget(StandInWidgetManager* manager = nullptr) : Widget(WIDGET_TYPE, manager) {}
    using Widget::SetText;
    // False for a line outside 0 to MAX_LINES - 1.
    bool SetText(int line, const char* text);
    bool SetTextEx(int line, const char* text, int mode, void* reserved);
    const char* GetLine(int line) const;
    int m_iLastMode = 0;

private:
    std::vector<String> m_Lines;
};

// Stand-in: a widget that shows a world through one of its cameras.
class QLR_API RenderTargetWidget : public Widget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_RENDERTARGET;
    explicit RenderTargetWidget(StandInWidgetManager* manager = nullptr) : Widget(WIDGET_TYPE, manager) {}
    BaseWorld* m_pWorld = nullptr;
    int m_iCamera = 0;
    uint m_iState = 0xFFFFFFFFu;
};

// Stand-in: a widget of up to MAX_IMAGES images, one of them shown.
class QLR_API ImageWidget : public Widget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_IMAGE;
    static constexpr int MAX_IMAGES = 8;
    // Texture coordinates: u and v of the four corners.
    static constexpr uint UV_FLOATS = 8;
    explicit ImageWidget(StandInWidgetManager* manager = nullptr) : Widget(WIDGET_TYPE, manager) {}
    // False for an index outside the images or an empty name.
    bool LoadImageFile(int index, const char* file, bool flag);
    bool IsImageLoaded(int index) const { return index >= 0 && index < MAX_IMAGES && !m_Images[index].IsEmpty(); }
    const char* GetImage(int index) const { return IsImageLoaded(index) ? m_Images[index].cstr() : ""; }
    void SetUV(const float* coordinates);
    int m_iShown = 0;
    float m_UV[UV_FLOATS] = {};
    uint m_iUVSets = 0;

private:
    String m_Images[MAX_IMAGES];
};

// Stand-in: the console as a script widget.
class QLR_API ConsoleWidget : public Widget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_CONSOLE;
    explicit ConsoleWidget(StandInWidgetManager* manager = nullptr) : Widget(WIDGET_TYPE, manager) {}
    void SetFont(WidgetFont* font) { m_pFont = font; }
    WidgetFont* m_pFont = nullptr;
};

// Stand-in: a video widget; keeps the commands it was given ("VP_" values).
class QLR_API VideoWidget : public Widget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_VIDEO;
    explicit VideoWidget(StandInWidgetManager* manager = nullptr) : Widget(WIDGET_TYPE, manager) {}
    // 0 for an unknown command; "VP_ISPLAYING" answers whether it plays.
    int Play(int command);
    Array<int> m_Commands;
    bool m_bPlaying = false;
};

// Stand-in: a widget that renders into a texture (entities show it).
class QLR_API RTTextureWidget : public Widget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_RTTEXTURE;
    explicit RTTextureWidget(StandInWidgetManager* manager = nullptr) : Widget(WIDGET_TYPE, manager) {}
};

// Stand-in: a list box of rows with a selected row and a current column.
class QLR_API BaseListboxWidget : public Widget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_BASELISTBOX;
    static constexpr int MAX_COLUMNS = 8;
    explicit BaseListboxWidget(uint type = WIDGET_TYPE, StandInWidgetManager* manager = nullptr)
        : Widget(type, manager)
    {
    }
    bool HasType(uint id) const override { return id == WTYPE_BASELISTBOX || Widget::HasType(id); }
    virtual void ClearItems();
    virtual int GetNumItems() const { return m_iRows; }
    void SelectRow(int row) { SetSelected(row, m_iCurrentColumn); }
    int GetSelectedRow() const { return m_iSelectedRow; }
    // A row outside the list (−1 included) selects none.
    void SetSelected(int row, int column);
    int m_iCurrentColumn = 0;

protected:
    int m_iRows = 0;
    int m_iSelectedRow = -1;
};

// Stand-in: a list box of texts, with a script instance per cell.
class QLR_API TextListboxWidget : public BaseListboxWidget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_TEXTLISTBOX;
    explicit TextListboxWidget(StandInWidgetManager* manager = nullptr) : BaseListboxWidget(WIDGET_TYPE, manager) {}
    // Column 0 adds a row; another column fills that column of the last
    // row (a row is added when there is none). The row, or −1 for a column
    // outside the list.
    int AddItem(const wchar* text, Instance* data, int column);
    // The same for a script's text, converted through the widget manager's
    // text table.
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

// Stand-in: a button with its text offset and state.
class QLR_API ButtonWidget : public Widget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_BUTTON;
    explicit ButtonWidget(StandInWidgetManager* manager = nullptr) : Widget(WIDGET_TYPE, manager) {}
    void SetTextOffset(float x, float y)
    {
        m_fOffsetX = x;
        m_fOffsetY = y;
    }
    void SetState(int state) { m_iState = state; }
    int GetState() const { return m_iState; }
    float m_fOffsetX = 0.0f, m_fOffsetY = 0.0f;
    int m_iState = 0;
};

// Stand-in: a check box.
class QLR_API CheckBoxWidget : public Widget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_CHECKBOX;
    explicit CheckBoxWidget(StandInWidgetManager* manager = nullptr) : Widget(WIDGET_TYPE, manager) {}
    bool IsChecked() const { return m_bChecked; }
    void SetChecked(bool checked) { m_bChecked = checked; }
    bool m_bChecked = false;
};

// Stand-in: a one-line edit box; its text is the widget's text.
class QLR_API EditBoxWidget : public Widget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_EDITBOX;
    explicit EditBoxWidget(StandInWidgetManager* manager = nullptr) : Widget(WIDGET_TYPE, manager) {}
    const char* GetText() const { return m_Text.cstr(); }
};

// Stand-in: a value between a minimum and a maximum (sliders and simple
// progress bars); the current value stays within them.
class QLR_API RangeWidget : public Widget {
public:
    RangeWidget(uint type, StandInWidgetManager* manager) : Widget(type, manager) {}
    float GetMin() const { return m_fMin; }
    float GetMax() const { return m_fMax; }
    float GetCurrent() const { return m_fCurrent; }
    void SetCurrent(float value);
    float m_fMin = 0.0f, m_fMax = 100.0f, m_fCurrent = 0.0f;
};

class QLR_API SliderWidget : public RangeWidget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_SLIDER;
    explicit SliderWidget(StandInWidgetManager* manager = nullptr) : RangeWidget(WIDGET_TYPE, manager) {}
};

class QLR_API SimpleProgressBarWidget : public RangeWidget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_SIMPLEPROGRESSBAR;
    explicit SimpleProgressBarWidget(StandInWidgetManager* manager = nullptr) : RangeWidget(WIDGET_TYPE, manager) {}
};

// Stand-in: a combo box of texts with a current item (−1 for none).
class QLR_API XComboBoxWidget : public Widget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_XCOMBOBOX;
    explicit XComboBoxWidget(StandInWidgetManager* manager = nullptr) : Widget(WIDGET_TYPE, manager) {}
    // The new item's index.
    int AddItem(const char* text);
    void ClearAll();
    // False for an index outside the items.
    bool SetItem(int index, const char* text);
    void RemoveItem(int index);
    int GetNumItems() const { return static_cast<int>(m_Items.size()); }
    // An index outside the items selects none.
    void SetCurrentItem(int index);
    int GetCurrentItem() const { return m_iCurrent; }
    const char* GetItem(int index) const;

private:
    std::vector<String> m_Items;
    int m_iCurrent = -1;
};

// Stand-in: a widget event handler whose handling runs script methods of
// its instance.
class QLR_API ScriptedWidgetEventHandler : public Instance, public EventHandler {
public:
    explicit ScriptedWidgetEventHandler(const Class* cls) : Instance(cls) {}
    ~ScriptedWidgetEventHandler() override = default;
};

// Stand-in: the class object of "ScriptedWidgetEventHandler"; its instances
// and those of its script subclasses are handlers.
class QLR_API ScriptedWidgetEventHandlerClass : public Class {
public:
    ScriptedWidgetEventHandlerClass(ScriptModule* module, const char* name, Class* super)
        : Class(module, name, static_cast<uint>(sizeof(ScriptedWidgetEventHandler)), super)
    {
    }
    ScriptedWidgetEventHandlerClass(const ScriptedWidgetEventHandlerClass&) = default;
    ScriptedWidgetEventHandlerClass& operator=(const ScriptedWidgetEventHandlerClass&) = default;
    ~ScriptedWidgetEventHandlerClass() override = default;

    void Initialize(Instance* instance, const void* arg) const override;
    Class* NewInheritedClass(ScriptModule* module, const char* name) override;
};

} // namespace qlr
