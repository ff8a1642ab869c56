// The base of every element of the user interface: a script instance, a
// typed item and a receiver of its own events. Widgets form trees (parent,
// first child, next sibling; siblings ordered by ascending sort value, ties
// in the order added) and keep a logical rectangle in workspace units and
// the physical one in screen pixels that Update derives from it. A widget
// with a manager takes the manager's mutex for every change and walk.
#pragma once
#include "common/qlr_strings.h"
#include "core/qlr_handleserial.h"
#include "math/qlr_matrix.h"
#include "math/qlr_rect2d.h"
#include "math/qlr_vector.h"
#include "script/qlr_instance.h"
#include "widgets/qlr_drawcontext.h"
#include "widgets/qlr_widgetalignment.h"
#include "widgets/qlr_widgeteventhandler.h"

namespace qlr {

class CMutex;
class ImageSet;
class IWidgetManager;
class Texture;
class WidgetClass;
class WidgetSource;

class QLR_API Widget : public Instance, public BaseItem, public WidgetEventHandler {
    QLR_TYPE_INFO(Widget, BaseItem, WIDGETTYPE_WIDGET)
public:
    // The script class "widget" once the script context declared it.
    static Class* m_pClassPtr;

    Widget();
    // Frees the name only: callers unlink with Destroy.
    ~Widget() override;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // --- the operations derived widgets override
    // (The handler's forms taking a widget are for outside handlers.)
    using WidgetEventHandler::AfterRender;
    using WidgetEventHandler::BeforeRender;
    virtual bool BeforeRender() { return true; }
    virtual void Render(const DrawContext&) {}
    virtual void AfterRender() {}
    virtual void OnInsert() {}
    virtual void OnRemove() {}
    virtual uint GetClassTypeID() const;
    virtual Rect2D GetClippingRectangle() const { return m_PhysicalRect; }
    virtual void InitFromSource(const WidgetSource* source);
    virtual bool IsWindowClass() const { return false; }
    virtual bool IsControlClass() const { return false; }
    virtual bool IsWorkspaceClass() const { return false; }
    virtual bool LoadImageFile(uint, const char*) { return false; }
    virtual CStr GetNextLeft() const { return CStr(nullptr); }
    virtual CStr GetNextRight() const { return CStr(nullptr); }
    virtual CStr GetNextUp() const { return CStr(nullptr); }
    virtual CStr GetNextDown() const { return CStr(nullptr); }
    virtual CStr GetStyleName() const { return CStr(""); }
    // A child is being destroyed on its own (not with this widget's
    // subtree): the widget lets go of what it keeps of it.
    virtual void OnChildDestroyed(Widget*) {}

    // --- tree and identity
    Widget* GetParent() const { return m_pParent; }
    Widget* GetChildren() const { return m_pChildren; }
    Widget* GetSibling() const { return m_pSibling; }
    IWidgetManager* GetManager() const { return m_pManager; }
    WidgetClass* GetClass() const { return m_pClass; }
    // A number no other widget of the run has (never 0; see HandleSerial):
    // what a holder keeps beside the widget, as a widget made later in the
    // memory of one that ended (script instances are pooled) has its own.
    uint GetSerial() const { return m_Serial.Get(); }
    // Inserts at its sorted place; a child already in the list stays where
    // it is. The child is not taken out of another list.
    void AddChild(Widget* child, bool update);
    void RemoveChild(Widget* child);
    void SetSort(int sort, bool update);
    int GetSort() const { return m_iSort; }
    void SetName(CStr name);
    CStr GetName() const { return CStr(m_Name.cstr()); }
    void SetUserID(uint id) { m_iUserID = id; }
    uint GetUserID() const { return m_iUserID; }
    void SetUserData(void* data) { m_pUserData = data; }
    void* GetUserData() const { return m_pUserData; }
    // The handler's end takes it off the widget.
    void SetHandler(WidgetEventHandler* handler)
    {
        m_pHandler = handler;
        if (handler)
            handler->m_bOnWidgets = true;
    }
    WidgetEventHandler* GetHandler() const { return m_pHandler; }
    // Every segment of the dotted path matches a name that begins with it.
    Widget* FindWidget(CStr path) const;
    // Depth first below this widget; names compare exactly.
    Widget* FindAnyWidget(CStr name) const;
    // The children stay alive, detached; the widget is freed now, or when
    // the manager's dispatch ends if it is locked.
    void Destroy();
    void DestroyWithChildren();
    // A script's "delete" destroys the widget with its children: the
    // widget's memory is not the script context's.
    void Delete() override { DestroyWithChildren(); }
    // Ends the widget. Scripts may still hold the address of a widget that
    // has a script class, and the interpreter reads the class of a method's
    // object before any native checks it: such a widget's memory is kept
    // as a retired script instance of the same class (whose "delete" does
    // nothing) for as long as a script word or thread still names it, and
    // given back once none does, so an old reference neither reads freed
    // memory nor reaches another widget.
    static void Free(Widget* widget);

    // --- flags
    uint SetFlags(uint flags, bool update = true);
    uint ClearFlags(uint flags);
    uint GetFlags() const { return m_iFlags; }
    bool IsFlagSet(uint mask) const { return (m_iFlags & mask) != 0; }
    bool Show(bool show);
    bool IsVisible() const { return IsFlagSet(WF_VISIBLE); }
    bool IsVisibleHierarchy() const;
    bool Enable(bool enable);

    // --- colour (0xAARRGGBB)
    void SetColor(uint colour) { m_iColour = colour; }
    uint GetColor() const { return m_iColour; }
    void SetFColor(const FColor& colour);
    FColor GetFColor() const;
    void SetAlpha(float alpha);

    // --- geometry
    void SetHorizontalAlignment(WidgetAlignment align, bool update);
    void SetVerticalAlignment(WidgetAlignment align, bool update);
    void SetAspectFix(WidgetAspectFix fix, bool update);
    WidgetAlignment GetHorizontalAlignment() const
    {
        return WidgetAlignment((m_iFlags & WF_HALIGN_MASK) >> WF_HALIGN_SHIFT);
    }
    WidgetAlignment GetVerticalAlignment() const
    {
        return WidgetAlignment((m_iFlags & WF_VALIGN_MASK) >> WF_VALIGN_SHIFT);
    }
    WidgetAspectFix GetAspectFix() const { return WidgetAspectFix((m_iFlags & WF_ASPECT_MASK) >> WF_ASPECT_SHIFT); }
    void SetPos(const Rect2D& rect, bool update);
    void SetPos(float x, float y, bool update);
    void SetPos(const Vector2& pos, bool update) { SetPos(pos.x, pos.y, update); }
    void SetSize(float width, float height, bool update);
    void SetSize(const Vector2& size, bool update) { SetSize(size.x, size.y, update); }
    void SetPosViewDist(float x, float y, float viewDist, bool update);
    Vector2 GetPos() const { return Vector2(m_Rect.x, m_Rect.y); }
    Vector2 GetSize() const { return Vector2(m_Rect.width, m_Rect.height); }
    const Rect2D& GetRect() const { return m_Rect; }
    const Rect2D& GetPhysicalRect() const { return m_PhysicalRect; }
    float GetViewZ() const { return m_fViewDist; }
    void DisableDepth() { m_fViewDist = 0.0f; }
    static Rect2D GetPixelRect(const Rect2D& r);
    // Recomputes the physical rectangles of the widget and its subtree.
    void Update();
    Rect2D ComputePhysicalRect(const Rect2D& logical, const Rect2D& parent) const;
    Rect2D ComputeLogicalRect(const Rect2D& physical) const;
    bool PointerQuery(int x, int y) const;
    void SetRotation(float x, float y, float angle);
    void SetTransform(const Matrix43& m);
    float GetTransform(uint row, uint column) const { return m_Transform[row][column]; }

    // --- events
    // Offers the event to the outside handler, then to the widget, then to
    // the parents in turn until one handles it.
    bool HandleEvent(const WidgetEvent& event);
    bool OnController(const WidgetEventController& event) override;

    // --- the script face: integers for truth values
    const char* _GetName() const { return m_Name.cstr(); }
    const char* _GetTypeName() const { return GetTypeName(); }
    int _GetTypeID() const { return static_cast<int>(GetTypeID()); }
    int _Show(int show) { return Show(show != 0) ? 1 : 0; }
    int _Enable(int enable) { return Enable(enable != 0) ? 1 : 0; }
    int _GetFlags() const { return static_cast<int>(m_iFlags); }
    int _SetFlags(int flags) { return static_cast<int>(SetFlags(static_cast<uint>(flags), true)); }
    int _IsControlClass() const { return IsControlClass() ? 1 : 0; }
    const char* _GetStyleName() const { return GetStyleName().cstr(); }
    void _GetPos(float* x, float* y) const;
    void _GetSize(float* width, float* height) const;
    void _GetScreenPos(float* x, float* y) const;
    void _GetScreenSize(float* width, float* height) const;
    int _IsVisible() const { return IsVisible() ? 1 : 0; }
    int _IsVisibleHierarchy() const { return IsVisibleHierarchy() ? 1 : 0; }
    void _SetPos(float x, float y) { SetPos(x, y, true); }
    void _SetSize(float width, float height) { SetSize(width, height, true); }
    int _HasTypeID(uint id) const { return HasType(id) ? 1 : 0; }

    // --- drawing: one batch of vertices shared by every widget, drawn on
    // the render thread one widget at a time
    struct Vert {
        float x, y;
        uint colour;
        float u, v;
    };
    static constexpr uint MAX_VERTS = 2400;
    static constexpr uint FILTER_UNSET = 0xFFFFFFFFu;
    static Vert m_Verts[MAX_VERTS];
    static uint m_iNumVerts;
    static ImageSet* m_pCurrentImageSet;
    static uint m_iTileFlags;

    bool BeginLines();
    void EndLines() { FlushVerts(); }
    // A thick polyline through count points, reserved whole; one of more
    // than 400 segments goes in pieces of 400.
    void DrawLine(const LineVertex* points, uint count);
    // Linear or point filtering, wrapping or clamping, each sent only when
    // it differs from what the renderer holds.
    static void SetSampler(uint stage, bool filter, bool wrap);
    void SetRenderMode(bool textured, bool alphaFromTexture, RenderMode mode);
    void SetYUVRenderMode(RenderMode mode);

protected:
    bool BeginQuads();
    void EndQuads() { FlushVerts(); }
    void Commit() { FlushVerts(); }
    // Room for count vertices; the batch is drawn first when they would
    // reach MAX_VERTS.
    Vert* AllocVerts(uint count);
    void AddQuad(const ImageQuad& quad);
    // One quad at once, outside the batch.
    void Draw(const ImageQuad& quad);
    bool BeginImageSet(ImageSet* set);
    void EndImageSet() { m_pCurrentImageSet = nullptr; }
    // The current set's image at its size, its top-left corner at pos.
    void Draw(const DrawContext& ctx, const Vector2& pos, uint image, uint colour);
    // The image repeated (where it tiles) or stretched over the rectangle.
    void DrawTiled(const DrawContext& ctx, const Rect2D& rect, uint image, uint colour);
    // 0 linear, 1 point minification, 2 point magnification, else point.
    void SetFilter(uint mode);
    // The texture (a plain colour for null) over the physical rectangle;
    // corners: the texture coordinates of the four corners from the top
    // left clockwise, or null.
    void RenderImage(Texture* texture, const Vector2* corners, const DrawContext& ctx);

    float HScale(float x) const;
    float VScale(float y) const;
    void Scale(float& x, float& y) const;
    void Unscale(float& x, float& y) const;

private:
    friend class IWidgetManager;

    // The manager's mutex, or null without a manager.
    static const CMutex* Mutex(const IWidgetManager* manager);
    // Whether this widget or an ancestor draws into its own texture, where
    // workspace units are pixels.
    bool InsideTexture() const;
    // The physical rectangle against the parent's (or the screen).
    void r_Update(const Rect2D* parent);
    Rect2D ParentRect() const;
    // Links the widget into the sorted list at head, after the widgets of
    // equal or lower sort; false (nothing changed) when the list holds it.
    static bool LinkSorted(Widget*& head, Widget* widget);
    // Draws what the batch holds and empties it.
    static void FlushVerts();
    // The batch's filter mode becomes point.
    static void SetPointFilter();

    IWidgetManager* m_pManager = nullptr;
    HandleSerial m_Serial;
    WidgetClass* m_pClass = nullptr;
    Widget* m_pParent = nullptr;
    Widget* m_pChildren = nullptr;
    Widget* m_pSibling = nullptr;
    Widget* m_pRememberedControl = nullptr;
    Rect2D m_PhysicalRect;
    uint m_iFlags = 0;
    int m_iSort = 0;
    uint m_iColour = 0;
    void* m_pUserData = nullptr;
    uint m_iUserID = 0;
    Rect2D m_Rect;
    String m_Name;
    float m_Transform[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    float m_fViewDist = 0.0f;
    WidgetEventHandler* m_pHandler = nullptr;
};

} // namespace qlr
