// Stand-in: a widget of the widget library, as a script instance of the
// class "widget", with the kinds the natives tell apart by their type ids
// (the widget classes named after each kind derive from it). The widgets
// keep what they are told so that tests can see it; the widget manager
// (StandInWidgetHost) makes and owns them. The widget library grows these into
// its own classes.
#pragma once

#include "common/qlr_containers.h"
#include "common/qlr_strings.h"
#include "core/qlr_item.h"
#include "math/qlr_matrix.h"
#include "script/qlr_scriptclass.h"
#include "standins/qlr_standinrect.h"
#include "widgets/qlr_widgeteventhandler.h"

namespace qlr {

class StandInWidgetHost;
struct WidgetSharedData;

// StandInWidget type ids (a widget of any other id is a plain widget).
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

// StandInWidget flags the stand-in acts on.
enum : uint {
    WIDGET_VISIBLE = 1,
    WIDGET_DISABLED = 0x10000,
    WIDGET_TRANSFORM = 0x20000000, // the transform is in force
};

// Stand-in: a widget; its script class is "widget".
class QLR_API StandInWidget : public Instance {
public:
    // The script class "widget" once the engine's script API declared it.
    static Class* m_pClassPtr;
    static constexpr uint WIDGET_TYPE = WTYPE_WIDGET;

    explicit StandInWidget(uint type = WTYPE_WIDGET, StandInWidgetHost* manager = nullptr);
    ~StandInWidget() override;
    StandInWidget(const StandInWidget&) = delete;
    StandInWidget& operator=(const StandInWidget&) = delete;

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
    // Replaces the whole flags word (the manager, making the widget).
    void SetFlagsWord(uint flags) { m_iFlags = flags; }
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
    void SetPos(const StandInRect& rect, bool immediate);
    void AddChild(StandInWidget* child, bool last);
    // The first widget of that name in the widget's tree, itself included.
    StandInWidget* FindAnyWidget(const char* name);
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
    StandInWidget* GetParent() const { return m_pParent; }
    uint GetNumChildren() const { return m_Children.Count(); }
    StandInWidget* GetChild(uint index) const { return m_Children[index]; }
    WidgetSharedData* GetSharedData() const { return m_pShared; }
    // The widget gets shared data (for the colour's lock).
    void MakeSharedData();
    void SetName(const char* name) { m_Name = name ? name : ""; }
    // The widget becomes an instance of the script class named after its
    // kind (GetTypeName) when the scripts declared one derived from
    // "widget" without members of its own, so that the methods that class
    // declares reach it.
    void UseScriptClass();

    StandInWidgetHost* m_pManager;
    WidgetEventHandler* m_pEventHandler = nullptr;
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

    // Takes the widget out of its parent's children, or out of the
    // manager's top-level widgets.
    void Detach();

private:
    uint m_iType;
    uint m_iFlags = 0;
    String m_Name;
    StandInWidget* m_pParent = nullptr;
    Array<StandInWidget*> m_Children;
    WidgetSharedData* m_pShared = nullptr;
    bool m_bRetired = false;
};

} // namespace qlr
