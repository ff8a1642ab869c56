// The widget manager: the class registry and the widget factories of the
// module, the live widget set, the top-level list, deferred destruction
// while events are dispatched, the dispatch stack, and the layout files.
// The drawing resources and the fonts, image sets, styles, input and focus
// duties come with the widget drawing; until then drawing draws nothing.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "core/qlr_thread.h"
#include "widgets/qlr_widgetmanager.h"

namespace qlr {

class TiXmlElement;

class QLR_API IWidgetManager : public WidgetManager {
public:
    static constexpr uint DISPATCH_DEPTH = 128;
    // Layouts nest widgets at most this deep; a deeper element is refused.
    static constexpr uint MAX_LAYOUT_DEPTH = 64;

    IWidgetManager(StringTable* strings, int width, int height);
    ~IWidgetManager() override;
    IWidgetManager(const IWidgetManager&) = delete;
    IWidgetManager& operator=(const IWidgetManager&) = delete;

    // --- the engine's face
    void OnInsert(SettingsElement*) override {}
    void UpdateWidgets(uint width, uint height) override;
    RenderFont* LoadDefaultFont(const char*) override { return nullptr; }
    WidgetService* CreateWidget(uint, WidgetService*, const WidgetRect&, uint, uint, int) override { return nullptr; }
    void RenderWidgets() override {}
    void GetLastMousePos(int* x, int* y) override
    {
        *x = m_iLastMouseX;
        *y = m_iLastMouseY;
    }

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

    CMutex& GetMutex() const { return m_Mutex; }

private:
    WidgetSource* r_LoadLayout(const TiXmlElement* element, WidgetSource* parent, LayerLoadCallback* callback,
                               uint depth);
    bool r_SaveLayout(TiXmlElement* parent, const WidgetSource* source) const;
    Widget* r_CreateWidgets(WidgetSource* source, Widget* parent, LayerLoadCallback* callback);
    // Registers the widget made by a factory and binds its class and script
    // class; null (the item freed) when the item is no widget.
    Widget* Adopt(BaseItem* item, WidgetClass* cls);
    void UpdateTopLevel();
    void DestroyPending();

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
};

// The manager CreateWidgetManager made last, or null.
QLR_API extern WidgetManager* g_pWidgetManager;
// A new manager over the string table (one reference taken), stored in
// g_pWidgetManager; null when it cannot be made.
QLR_API WidgetManager* CreateWidgetManager(StringTable* strings, int width, int height);

} // namespace qlr
