// The widget manager: the class registry and the widget factories of the
// module, the live widget set, the top-level list, deferred destruction
// while events are dispatched, the dispatch stack, and the layout files.
// The drawing resources and the fonts, image sets, styles, input and focus
// duties come with the widget drawing; until then drawing draws nothing.
#pragma once
#include <atomic>

#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "core/qlr_thread.h"
#include "widgets/qlr_drawcontext.h"
#include "widgets/qlr_imagedef.h"
#include "widgets/qlr_renderfont.h"
#include "widgets/qlr_widgetclock.h"
#include "widgets/qlr_widgetmanager.h"

namespace qlr {

class ImageSet;
class InputDevice;
class IRenderFont;
class ISuperShader;
class Pipeline;
class PixelShader;
class TiXmlElement;
class VertexBuffer;
class VertexShader;
class WidgetEvent;
class WidgetEventHandler;

class QLR_API IWidgetManager : public WidgetManager {
public:
    static constexpr uint DISPATCH_DEPTH = 128;
    static constexpr uint CONTROL_BUTTONS = 16;
    // Layouts nest widgets at most this deep; a deeper element is refused.
    static constexpr uint MAX_LAYOUT_DEPTH = 64;

    IWidgetManager(StringTable* strings, int width, int height);
    ~IWidgetManager() override;
    IWidgetManager(const IWidgetManager&) = delete;
    IWidgetManager& operator=(const IWidgetManager&) = delete;

    // --- the engine's face
    // Registers the plain widget's factory and the widget kinds, once
    // (CreateWidgetManager did already).
    void OnInsert(SettingsElement*) override;
    void RegisterWidgetKinds();
    void UpdateWidgets(uint width, uint height) override;
    // Under the mutex: the font of that name becomes the default font (the
    // one before is released). The caller gets a reference of its own and
    // gives it back with ReleaseFont (or the font's Release).
    RenderFont* LoadDefaultFont(const char* name) override;
    void ReleaseFont(FontService* font) override;
    RenderFont* GetDefaultFont() const { return m_pDefaultFont; }
    // The widget of that type as the engine asks for it (its console); null
    // (nothing made) for a kind the engine has no face for.
    WidgetService* CreateWidget(uint type, WidgetService* parent, const WidgetRect& rect, uint flags, uint colour,
                                int sort) override;
    // Draws every visible widget, top-level widget by top-level widget.
    void RenderWidgets() override;
    // The last reported position into each pointer that is not null (-1, -1
    // before the first report).
    void GetLastMousePos(int* x, int* y) override;

    // --- pointer and controller input
    // The mouse state of this frame: the widget under the pointer (or the
    // one holding the capture) gets enter, leave, move, button, double-click
    // and wheel events; a button counts as pressed while bit 31 of its state
    // is set. With a null root the search starts at the modal widget, else
    // at the first top-level widget.
    void ReportMouse(int x, int y, const uint buttons[3], int wheel, Widget* root) override;
    // The controller's changes since the last report, as controller events
    // to the focus (or the active window); ctrlButtons holds the six
    // navigation buttons (left, right, up, down, activate, one more).
    void ReportControls(uint ctrlButtons, InputDevice* device);
    void ResetControls();
    uint GetControlButton(uint index) const { return index < CONTROL_BUTTONS ? m_CtrlButtons[index] : 0; }
    float GetControlSlider(uint index) const { return index < 2 ? m_CtrlSliders[index] : 0.0f; }
    int GetControlAxis(uint index) const { return index < 4 ? m_CtrlAxes[index] : 0; }
    int GetControlPOV() const { return m_iCtrlPOV; }
    uint GetControlCtrlButtons() const { return m_iCtrlBits; }
    // The widget the pointer at (x, y) hits below root (see ReportMouse).
    Widget* PointerQuery(int x, int y, Widget* root);
    // The widget that follows the pointer; it is never hit by the pointer.
    void SetMousePointer(Widget* widget) override;
    Widget* GetMousePointer() const { return m_pMousePointer; }
    // Shows or hides the pointer widget and the renderer's cursor (the input
    // device keeps the system cursor captured while hidden); answers what
    // the renderer answers.
    bool ShowCursor(bool show) override;
    bool IsCursorShown() const { return m_bCursorShown; }
    // Image slot cursor - 1 of an image pointer widget is shown; answers
    // what the renderer's SetCursor answers.
    uint SetCursor(uint cursor);
    // The image ("set:<set> image:<image>") as a renderer cursor: its
    // number, or 0.
    uint LoadCursorImage(CStr reference);
    // Double clicks and fades read this clock; null is the engine timer.
    void SetClock(WidgetClock* clock);
    WidgetClock* GetClock() const { return m_pClock; }
    // Click tracking (the last press of each button) is the program's, not
    // a manager's: a new manager starts it afresh, and so may tests.
    static void ResetClickTracking();
    // The rectangle against the clip: the overlap, snapped to whole pixels,
    // never of negative size.
    static Rect2D IntersectClip(const Rect2D& rect, const Rect2D& clip);

    // --- focus, modal widget, active window and navigation
    bool SetActiveWindow(Widget* widget, bool searchAgain) override;
    void SetFocus(Widget* widget, bool immediate) override;
    Widget* GetPrevFocus() const { return m_pPrevFocus; }
    // Answers the modal widget before; a new one becomes the active window.
    Widget* SetModal(Widget* widget);
    Widget* GetMouseOver() const { return m_pMouseOver; }
    Widget* GetPrevMouseOver() const { return m_pPrevMouseOver; }
    // The highlights' strengths, 0 to 1, and as colours holding only alpha.
    float GetFocusScale(const Widget* widget) const;
    uint GetFocusAlpha(const Widget* widget) const;
    float GetMouseOverScale(const Widget* widget) const;
    uint GetMouseOverAlpha(const Widget* widget) const;
    float GetFocusTransition() const { return m_fFocusTransition; }
    float GetMouseOverTransition() const { return m_fMouseOverTransition; }
    float GetFocusPulse() const { return m_fFocusPulse; }
    // Advances the fades to the clock's time (once per drawing pass).
    void UpdateTransitions();
    // The control to move to from "from" in the direction (dx, dy) below
    // root: named neighbours first, then by geometry, then wrapping round to
    // root's opposite edge; null when none.
    Widget* FindNeighborWidget(Widget* root, Widget* from, int dx, int dy);
    // The first control among the widget, its subtree and its following
    // siblings, depth first; null when none.
    static Widget* FindControlWidget(Widget* widget);

    // --- fonts, image sets and styles
    // A font loaded once by name (texture name without case, not under the
    // mutex) with a reference for the caller; null when the file, its
    // texture or its contents fail. The scale counts only for the first load.
    RenderFont* GetFont(CStr name, float scale) override;
    // Called by a font as it goes.
    void RemoveFont(IRenderFont* font);
    uint GetNumFonts() const { return m_Fonts.Count(); }
    // Whether the address is a font of this manager that is still alive.
    bool HasFont(const void* address) const;
    // Loads an image-set file once (file names without case); false, with
    // nothing registered, when the file, its "Imagefile" or its texture fail.
    bool LoadImageSet(CStr fileName) override;
    // The set of that name (the first loaded wins), no reference added.
    ImageSet* FindImageSet(CStr name) const;
    // Resolves "set:<set> image:<image>": the image, with its set stored in
    // set; null (set unchanged) for anything else.
    const ImageDef* FindImage(CStr reference, const ImageSet*& set) const;
    uint GetNumImageSets() const { return m_ImageSets.Count(); }
    // Hands each "Widget" element of the style file to its class.
    void LoadStyles(CStr fileName) override;

    // --- classes and creation
    void AddWidgetClass(WidgetClass* cls) override;
    WidgetClass* FindWidgetClass(CStr name) override;
    WidgetClass* FindWidgetClass(uint typeId) const;
    WidgetClass* GetWidgetClass(uint index) override;
    uint GetNumWidgetClasses() override { return m_ClassSet.Count(); }
    Widget* Create(WidgetClass* cls) override;
    Widget* Create(CStr name) override;
    Widget* Create(uint typeId) override;
    using WidgetManager::CreateWidget;
    Widget* CreateWidget(uint type, Widget* parent, const Rect2D& rect, uint flags, uint colour,
                         int sort) override;
    Widget* CreateWidgets(WidgetSource* source, LayerLoadCallback* callback) override;

    // --- layouts
    WidgetSource* LoadLayout(CInputStream& stream, LayerLoadCallback* callback) override;
    bool SaveLayout(COutputStream& stream, const WidgetSource* root, const Array<CStr>* imageSets) const override;

    // --- registration and the top-level list
    void Insert(Widget* widget);
    void Remove(Widget* widget);
    bool IsLive(const void* address) const;
    // Whether that widget is still live: live at its address and of that
    // serial (a widget made since in its memory is another).
    bool IsLive(const Widget* widget, uint serial) const;
    uint GetNumLiveWidgets() const { return m_Live.Count(); }
    void AddChild(Widget* widget) override;
    bool RemoveChild(Widget* widget) override;
    Widget* GetFirstChild() const { return m_pTopLevel; }
    Widget* FindWidget(Widget* parent, CStr path) override;
    Widget* FindRecursively(Widget* start, CStr name) override;

    // --- deferred destruction
    void Lock() { ++m_iEventLock; }
    // Lowers the count; the widgets destroyed meanwhile are freed when it
    // reaches zero.
    void Unlock();
    bool IsLocked() const { return m_iEventLock != 0; }
    void Destroy(Widget* widget);

    // --- the dispatch stack
    // The position of the pushed entry, or -1 (with a message) when the
    // stack is full.
    int PushDispatch(Widget* widget);
    void PopDispatch();
    Widget* GetDispatch(int position) const;
    uint GetDispatchDepth() const { return m_iDispatchCount; }

    // --- sizes
    void SetWorkspaceSize(uint width, uint height) override;
    void SetSafeZone(bool keep) override;
    float HScale(float x) const;
    float VScale(float y) const;
    float HUnscale(float x) const;
    float VUnscale(float y) const;

    // --- drawing
    // One widget and its subtree under the parent's context.
    void RenderWidget(Widget* widget, const DrawContext& parent);
    // The state every widget's drawing shares.
    void SetCommonStates();
    // Makes the clip current (and the pixel shader's clip constant);
    // answers the one before.
    Rect2D SetClipRect(const Rect2D& clip);
    const Rect2D& GetClipRect() const { return m_ClipRect; }
    float GetDefaultViewZ() const { return m_fDefaultViewZ; }
    void SetDefaultViewZ(float z) { m_fDefaultViewZ = z; }
    float GetStereoSeparation() const { return m_fStereoSeparation; }
    // The engine's pipeline, which render-target widgets without one of
    // their own draw with; null when the engine has none.
    Pipeline* GetDefaultPipeline() const;
    // Widgets drawn in the last pass (1 more when it cleared the target).
    uint GetWidgetsDrawn() const { return m_iWidgetsDrawn; }
    PixelShader* GetWidgetPixelShader(bool textured) const;
    PixelShader* GetYUVPixelShader() const;
    VertexBuffer* GetFontBuffer() const { return m_pFontBuffer; }
    uint GetFontDeclaration() const { return m_iFontDeclaration; }
    uint GetWidgetDeclaration() const { return m_iWidgetDeclaration; }
    ISuperShader* GetFontVertexShaders() const { return m_pFontVS; }
    ISuperShader* GetFontPixelShaders() const { return m_pFontPS; }

    CMutex& GetMutex() const { return m_Mutex; }

    // Every live widget of every manager that answers its events through
    // the handler stops doing so (a script handler that is deleted).
    static void ForgetHandler(const WidgetEventHandler* handler);

private:
    // Made once a renderer exists (the constructor, or the first pass after
    // one appears); released by the destructor.
    void CreateDrawResources();
    void ReleaseDrawResources();
    // The default font, every font still alive and every image set.
    void ReleaseResources();

    WidgetSource* r_LoadLayout(const TiXmlElement* element, WidgetSource* parent, LayerLoadCallback* callback,
                               uint depth);
    bool r_SaveLayout(TiXmlElement* parent, const WidgetSource* source) const;
    Widget* r_CreateWidgets(WidgetSource* source, Widget* parent, LayerLoadCallback* callback);
    // Registers the widget made by a factory and binds its class and script
    // class; null (the item freed) when the item is no widget.
    Widget* Adopt(BaseItem* item, WidgetClass* cls);
    void UpdateTopLevel();
    void DestroyPending();
    Widget* r_PointerQuery(Widget* widget, int x, int y, const Rect2D& clip) const;
    // Sends the event to the dispatch stack's entry at position, when it
    // still holds a widget.
    void SendTo(int position, const WidgetEvent& event);
    // A removed widget is no longer the last press of any button.
    static void ForgetClicksOn(const Widget* widget);
    // One pass of the neighbour search below root (see FindNeighborWidget).
    struct NeighborSearch;
    void r_ScoreNeighbors(Widget* widget, NeighborSearch& search) const;

    // Whether any window of any manager has had a remembered control set:
    // until then no removal needs to look for windows that remember it.
    static std::atomic<bool> s_bControlRemembered;

    mutable CMutex m_Mutex;
    Set<Widget*> m_Live;
    Array<Widget*> m_Pending;
    Widget* m_pTopLevel = nullptr;
    Widget* m_pPrevFocus = nullptr;
    Widget* m_pMouseOver = nullptr;
    Widget* m_pPrevMouseOver = nullptr;
    Widget* m_Dispatch[DISPATCH_DEPTH] = {};
    uint m_iDispatchCount = 0;
    Widget* m_pMousePointer = nullptr;
    int m_iLastMouseX = -1, m_iLastMouseY = -1;
    bool m_bCursorShown = true;
    WidgetClock* m_pClock = nullptr;
    // The controller as last reported.
    uchar m_CtrlButtons[CONTROL_BUTTONS] = {};
    int m_CtrlAxes[4] = {};
    float m_CtrlSliders[2] = {};
    int m_iCtrlPOV = 0;
    uint m_iCtrlBits = 0;
    // Fades: the focus and mouse-over transitions run from 0 to 1 after a
    // change; the pulse breathes the focus highlight.
    float m_fFocusTransition = 1.0f;
    float m_fMouseOverTransition = 1.0f;
    float m_fFocusPulse = 1.0f;
    uint64 m_iLastTransitionTicks = 0;
    bool m_bTransitionsStarted = false;
    bool m_bKindsRegistered = false;
    uint m_iEventLock = 0;
    HashMap<const char*, WidgetClass*> m_ClassNames;
    struct ClassId {
        uint id = 0;
        WidgetClass* cls = nullptr;
        bool operator<(const ClassId& other) const { return id < other.id; }
        bool operator==(const ClassId& other) const { return id == other.id; }
    };
    Set<ClassId> m_ClassIds;
    Set<WidgetClass*> m_ClassSet;

    // Fonts: every font alive, and the table by item name (without case);
    // neither holds a reference.
    Array<IRenderFont*> m_Fonts;
    HashMap<CStr, IRenderFont*, HashTraitsI> m_FontTable;
    // Image sets: the list holds the one reference of each.
    Array<ImageSet*> m_ImageSets;
    HashMap<CStr, ImageSet*> m_ImageSetNames;
    HashMap<CStr, ImageSet*, HashTraitsI> m_ImageSetFiles;

    // Drawing.
    bool m_bDrawResources = false;
    VertexBuffer* m_pFontBuffer = nullptr;
    uint m_iWidgetDeclaration = 0;
    uint m_iFontDeclaration = 0;
    ISuperShader* m_pWidgetPS = nullptr;
    ISuperShader* m_pYUVPS = nullptr;
    ISuperShader* m_pFontVS = nullptr;
    ISuperShader* m_pFontPS = nullptr;
    VertexShader* m_pWidgetVS = nullptr;
    Rect2D m_ClipRect;
    float m_fDefaultViewZ = 0.0f;
    float m_fStereoSeparation = 0.0f;
    uint m_iWidgetsDrawn = 0;
};

// The manager CreateWidgetManager made last, or null.
QLR_API extern WidgetManager* g_pWidgetManager;
// A new manager over the string table (one reference taken), stored in
// g_pWidgetManager; null when it cannot be made.
QLR_API WidgetManager* CreateWidgetManager(StringTable* strings, int width, int height);

} // namespace qlr
