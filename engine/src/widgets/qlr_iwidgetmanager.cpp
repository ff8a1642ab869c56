#include "widgets/qlr_iwidgetmanager.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/qlr_logseam.h"
#include "core/qlr_modulemakers.h"
#include "files/qlr_stringtable.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptmodule.h"
#include "widgets/qlr_layerloadcallback.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_imageset.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_irenderfont.h"
#include "widgets/qlr_widgetclass.h"
#include "widgets/qlr_widgetlock.h"
#include "widgets/qlr_widgetsource.h"
#include "widgets/qlr_registeruiwidgets.h"
#include "world/qlr_pipeline.h"

namespace qlr {

WidgetManager* g_pWidgetManager = nullptr;

namespace {

// Every manager alive, for the handlers that go.
struct ManagerRegistry {
    std::mutex lock;
    std::vector<IWidgetManager*> managers;
};

// Never destroyed: a handler may go at the end of the process, after the
// statics made before it.
ManagerRegistry& Managers()
{
    static ManagerRegistry* registry = new ManagerRegistry;
    return *registry;
}

} // namespace

void IWidgetManager::ForgetHandler(const WidgetEventHandler* handler)
{
    if (!handler)
        return;
    ManagerRegistry& registry = Managers();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (IWidgetManager* manager : registry.managers) {
        WidgetLock scope(manager->m_Mutex);
        for (uint i = 0; i < manager->m_Live.Count(); ++i) {
            Widget* widget = manager->m_Live[i];
            if (widget->GetHandler() == handler)
                widget->SetHandler(nullptr);
        }
    }
}

namespace {

// The module maker of the widget manager: an empty string table, 1280 x 720.
[[maybe_unused]] const bool g_bWidgetManagerChosen = SetModuleMaker(MODULE_WIDGETMANAGER, []() -> Module* {
    StringTable* strings = CreateStringTable(true);
    WidgetManager* manager = CreateWidgetManager(strings, 1280, 720);
    if (strings)
        strings->Release();
    return manager;
});

} // namespace

WidgetManager* CreateWidgetManager(StringTable* strings, int width, int height)
{
    auto* manager = new IWidgetManager(strings, width, height);
    // The engine asks for its console as it inserts the manager, before
    // OnInsert: the kinds are there from the start.
    if (manager)
        manager->RegisterWidgetKinds();
    g_pWidgetManager = manager;
    return g_pWidgetManager;
}

IWidgetManager::IWidgetManager(StringTable* strings, int width, int height)
{
    m_pStringTable = strings;
    if (m_pStringTable)
        m_pStringTable->AddRef();
    m_iWidth = m_iWorkspaceWidth = width;
    m_iHeight = m_iWorkspaceHeight = height;
    m_pClock = WidgetClock::GetTimerClock();
    ResetClickTracking();
    AddWidgetClass(new WidgetClass());
    CreateDrawResources();
    std::lock_guard<std::mutex> guard(Managers().lock);
    Managers().managers.push_back(this);
}

IWidgetManager::~IWidgetManager()
{
    {
        ManagerRegistry& registry = Managers();
        std::lock_guard<std::mutex> guard(registry.lock);
        registry.managers.erase(std::remove(registry.managers.begin(), registry.managers.end(), this),
                                registry.managers.end());
    }
    if (m_pStringTable)
        m_pStringTable->Release();
    m_pStringTable = nullptr;
    DestroyPending();
    // Every live widget goes; each one's links are cleared first so that no
    // destructor reaches a widget already freed.
    while (m_Live.Count()) {
        Widget* widget = m_Live[m_Live.Count() - 1];
        m_Live.RemoveAt(m_Live.Count() - 1);
        widget->m_pManager = nullptr;
        Widget::Free(widget);
    }
    m_pTopLevel = nullptr;
    for (uint i = 0; i < m_ClassSet.Count(); ++i)
        delete m_ClassSet[i];
    m_ClassSet.Clear();
    m_ClassIds.Clear();
    ReleaseResources();
    ReleaseDrawResources();
    if (g_pWidgetManager == this)
        g_pWidgetManager = nullptr;
}

void IWidgetManager::OnInsert(SettingsElement*)
{
    RegisterWidgetKinds();
}

void IWidgetManager::RegisterWidgetKinds()
{
    WidgetLock scope(m_Mutex);
    if (m_bKindsRegistered)
        return;
    m_bKindsRegistered = true;
    // Kept until the program ends: the factory collection does not own it.
    static InstanceFactory<Widget>* plain = new InstanceFactory<Widget>("Widget");
    GetFactories().Register(*plain);
    RegisterUIWidgets(this);
}

Pipeline* IWidgetManager::GetDefaultPipeline() const
{
    const EngineService* engine = GetEngine() ? GetEngine() : GetEngineService();
    Module* module = engine ? engine->GetPipeline() : nullptr;
    return module ? Pipeline::SafeCast(module) : nullptr;
}

// --- classes

void IWidgetManager::AddWidgetClass(WidgetClass* cls)
{
    if (!cls)
        return;
    WidgetLock scope(m_Mutex);
    m_ClassNames.Insert(cls->GetTypeName(), cls);
    ClassId entry;
    entry.id = cls->GetTypeID();
    entry.cls = cls;
    m_ClassIds.Insert(entry);
    m_ClassSet.Insert(cls);
    cls->OnInit(this);
    cls->SetManager(this);
}

WidgetClass* IWidgetManager::FindWidgetClass(CStr name)
{
    if (!name.cstr())
        return nullptr;
    // Built per call: callers on other threads do not share it.
    String joined(name.cstr());
    joined += "Class";
    WidgetLock scope(m_Mutex);
    return m_ClassNames.Find(joined.cstr());
}

WidgetClass* IWidgetManager::FindWidgetClass(uint typeId) const
{
    WidgetLock scope(m_Mutex);
    ClassId key;
    key.id = typeId;
    const int at = m_ClassIds.Find(key);
    return at >= 0 ? m_ClassIds[static_cast<uint>(at)].cls : nullptr;
}

WidgetClass* IWidgetManager::GetWidgetClass(uint index)
{
    return index < m_ClassSet.Count() ? m_ClassSet[index] : nullptr;
}

// --- creation

Widget* IWidgetManager::Adopt(BaseItem* item, WidgetClass* cls)
{
    if (!item)
        return nullptr;
    if (!item->HasType(Widget::TYPE_ID)) {
        delete item;
        return nullptr;
    }
    auto* widget = static_cast<Widget*>(item);
    Insert(widget);
    widget->m_pClass = cls ? cls : FindWidgetClass(widget->GetClassTypeID());
    // The script class that bears the widget's type name, when the scripts
    // declare one derived from "widget" without members of its own (script
    // members would lie past the native object).
    ScriptModule* module = Widget::m_pClassPtr ? Widget::m_pClassPtr->GetModule() : nullptr;
    VarType* type = module ? module->FindType(widget->GetTypeName(), false) : nullptr;
    if (type && type->GetVType() == VT_CLASS) {
        auto* scriptClass = static_cast<Class*>(type);
        if (scriptClass->GetVariablesSize() == 0) {
            for (const Class* c = scriptClass; c; c = c->GetSuper()) {
                if (c == Widget::m_pClassPtr) {
                    static_cast<Instance*>(widget)->Init(scriptClass);
                    break;
                }
            }
        }
    }
    return widget;
}

Widget* IWidgetManager::Create(uint typeId)
{
    WidgetLock scope(m_Mutex);
    return Adopt(GetFactories().Create(typeId), nullptr);
}

Widget* IWidgetManager::Create(CStr name)
{
    WidgetLock scope(m_Mutex);
    return name.cstr() ? Adopt(GetFactories().Create(name), nullptr) : nullptr;
}

Widget* IWidgetManager::Create(WidgetClass* cls)
{
    if (!cls)
        return nullptr;
    WidgetLock scope(m_Mutex);
    const String name = cls->GetName();
    return Adopt(GetFactories().Create(CStr(name.cstr())), cls);
}

WidgetService* IWidgetManager::CreateWidget(uint type, WidgetService* parent, const WidgetRect& rect, uint flags,
                                            uint colour, int sort)
{
    Rect2D area;
    area.x = static_cast<float>(rect.left);
    area.y = static_cast<float>(rect.top);
    area.width = static_cast<float>(rect.right - rect.left);
    area.height = static_cast<float>(rect.bottom - rect.top);
    WidgetLock scope(m_Mutex);
    Widget* widget = CreateWidget(type, dynamic_cast<Widget*>(parent), area, flags, colour, sort);
    auto* service = dynamic_cast<WidgetService*>(widget);
    if (widget && !service)
        widget->Destroy();
    return service;
}

Widget* IWidgetManager::CreateWidget(uint type, Widget* parent, const Rect2D& rect, uint flags, uint colour,
                                     int sort)
{
    WidgetLock scope(m_Mutex);
    Widget* widget = Create(type);
    if (!widget)
        return nullptr;
    widget->SetSort(sort, true);
    if (parent)
        parent->AddChild(widget, true);
    else
        AddChild(widget);
    widget->SetPos(rect, true);
    widget->SetFlags(flags, true);
    widget->SetColor(colour);
    widget->Update();
    return widget;
}

Widget* IWidgetManager::r_CreateWidgets(WidgetSource* source, Widget* parent, LayerLoadCallback* callback)
{
    Widget* widget = Create(const_cast<WidgetClass*>(source->GetClass()));
    if (!widget)
        return nullptr;
    widget->InitFromSource(source);
    if (parent)
        parent->AddChild(widget, false);
    widget->Update();
    if (callback)
        callback->OnSourceLoaded(source, widget);
    for (WidgetSource* child = source->GetChildren(); child; child = child->GetSibling())
        r_CreateWidgets(child, widget, callback);
    return widget;
}

Widget* IWidgetManager::CreateWidgets(WidgetSource* source, LayerLoadCallback* callback)
{
    if (!source)
        return nullptr;
    WidgetLock scope(m_Mutex);
    return r_CreateWidgets(source, nullptr, callback);
}

// --- registration and the top-level list

void IWidgetManager::Insert(Widget* widget)
{
    WidgetLock scope(m_Mutex);
    m_Live.Insert(widget);
    widget->m_pManager = this;
    widget->OnInsert();
}

bool IWidgetManager::IsLive(const void* address) const
{
    WidgetLock scope(m_Mutex);
    return address && m_Live.Find(static_cast<Widget*>(const_cast<void*>(address))) >= 0;
}

bool IWidgetManager::IsLive(const Widget* widget, uint serial) const
{
    WidgetLock scope(m_Mutex);
    return widget && m_Live.Find(const_cast<Widget*>(widget)) >= 0 && widget->GetSerial() == serial;
}

std::atomic<bool> IWidgetManager::s_bControlRemembered{false};

void IWidgetManager::Remove(Widget* widget)
{
    WidgetLock scope(m_Mutex);
    m_Live.Remove(widget);
    Widget** fields[] = {&m_pOnMouseDown[0], &m_pOnMouseDown[1], &m_pOnMouseDown[2], &m_pUnderCursor,
                         &m_pMousePointer,   &m_pCapture,        &m_pModal,          &m_pFocus,
                         &m_pPrevFocus,      &m_pMouseOver,      &m_pPrevMouseOver,  &m_pActiveWindow};
    for (Widget** field : fields) {
        if (*field == widget)
            *field = nullptr;
    }
    // Any window may remember it, not only the active one.
    if (s_bControlRemembered.load(std::memory_order_relaxed))
        for (uint i = 0; i < m_Live.Count(); ++i) {
            if (m_Live[i]->m_pRememberedControl == widget)
                m_Live[i]->m_pRememberedControl = nullptr;
        }
    ForgetClicksOn(widget);
    for (uint i = 0; i < m_iDispatchCount; ++i) {
        if (m_Dispatch[i] == widget)
            m_Dispatch[i] = nullptr;
    }
    widget->OnRemove();
    widget->m_pManager = nullptr;
}

void IWidgetManager::AddChild(Widget* widget)
{
    if (!widget)
        return;
    WidgetLock scope(m_Mutex);
    if (!widget->m_pManager)
        Insert(widget);
    if (!Widget::LinkSorted(m_pTopLevel, widget))
        return;
    widget->m_pParent = nullptr;
    WidgetLock own(widget->m_pManager->m_Mutex);
    widget->r_Update(nullptr);
}

bool IWidgetManager::RemoveChild(Widget* widget)
{
    WidgetLock scope(m_Mutex);
    Widget* prev = nullptr;
    for (Widget* at = m_pTopLevel; at; prev = at, at = at->m_pSibling) {
        if (at != widget)
            continue;
        if (prev)
            prev->m_pSibling = at->m_pSibling;
        else
            m_pTopLevel = at->m_pSibling;
        widget->m_pParent = nullptr;
        return true;
    }
    return false;
}

Widget* IWidgetManager::FindWidget(Widget* parent, CStr path)
{
    WidgetLock scope(m_Mutex);
    Widget* current = parent ? parent->m_pChildren : m_pTopLevel;
    const char* p = path.cstr();
    if (!p || !*p || !current)
        return current;
    for (;;) {
        const char* dot = std::strchr(p, '.');
        const size_t length = dot ? static_cast<size_t>(dot - p) : std::strlen(p);
        Widget* found = current;
        for (; found; found = found->m_pSibling) {
            const char* name = found->m_Name.cstr();
            if (dot ? (std::strncmp(name, p, length) == 0 && std::strlen(name) >= length)
                    : qlr::strcmp(name, p) == 0)
                break;
        }
        if (!found || !dot)
            return found;
        current = found->m_pChildren;
        p = dot + 1;
        if (!current)
            return nullptr;
    }
}

Widget* IWidgetManager::FindRecursively(Widget* start, CStr name)
{
    if (!start || !name.cstr())
        return nullptr;
    WidgetLock scope(m_Mutex);
    if (qlr::strcmp(start->m_Name.cstr(), name.cstr()) == 0)
        return start;
    return start->FindAnyWidget(name);
}

// --- deferred destruction and the dispatch stack

void IWidgetManager::Unlock()
{
    if (m_iEventLock && --m_iEventLock == 0)
        DestroyPending();
}

void IWidgetManager::Destroy(Widget* widget)
{
    WidgetLock scope(m_Mutex);
    m_Pending.Insert(widget);
}

void IWidgetManager::DestroyPending()
{
    WidgetLock scope(m_Mutex);
    // A destructor may queue more; the list is walked until it is empty.
    for (uint i = 0; i < m_Pending.Count(); ++i)
        Widget::Free(m_Pending[i]);
    m_Pending.Clear();
}

int IWidgetManager::PushDispatch(Widget* widget)
{
    WidgetLock scope(m_Mutex);
    if (m_iDispatchCount >= DISPATCH_DEPTH) {
        LogSeamF(4, "WidgetManager: event dispatch deeper than %u widgets refused", DISPATCH_DEPTH);
        return -1;
    }
    m_Dispatch[m_iDispatchCount] = widget;
    return static_cast<int>(m_iDispatchCount++);
}

void IWidgetManager::PopDispatch()
{
    WidgetLock scope(m_Mutex);
    if (m_iDispatchCount)
        m_Dispatch[--m_iDispatchCount] = nullptr;
}

Widget* IWidgetManager::GetDispatch(int position) const
{
    WidgetLock scope(m_Mutex);
    return position >= 0 && static_cast<uint>(position) < m_iDispatchCount ? m_Dispatch[position] : nullptr;
}

// --- sizes

void IWidgetManager::UpdateTopLevel()
{
    for (Widget* widget = m_pTopLevel; widget; widget = widget->m_pSibling)
        widget->Update();
}

void IWidgetManager::UpdateWidgets(uint width, uint height)
{
    WidgetLock scope(m_Mutex);
    if (static_cast<int>(width) == m_iWidth && static_cast<int>(height) == m_iHeight)
        return;
    m_iWidth = static_cast<int>(width);
    m_iHeight = static_cast<int>(height);
    UpdateTopLevel();
}

void IWidgetManager::SetWorkspaceSize(uint width, uint height)
{
    WidgetLock scope(m_Mutex);
    if (static_cast<int>(width) == m_iWorkspaceWidth && static_cast<int>(height) == m_iWorkspaceHeight)
        return;
    m_iWorkspaceWidth = static_cast<int>(width);
    m_iWorkspaceHeight = static_cast<int>(height);
    UpdateTopLevel();
}

void IWidgetManager::SetSafeZone(bool keep)
{
    if (keep == m_bKeepSafeZone)
        return;
    WidgetLock scope(m_Mutex);
    m_bKeepSafeZone = keep;
    UpdateTopLevel();
}

float IWidgetManager::HScale(float x) const
{
    return m_iWorkspaceWidth ? static_cast<float>(static_cast<long double>(m_iWidth) * x / m_iWorkspaceWidth) : x;
}

float IWidgetManager::VScale(float y) const
{
    return m_iWorkspaceHeight ? static_cast<float>(static_cast<long double>(m_iHeight) * y / m_iWorkspaceHeight)
                              : y;
}

float IWidgetManager::HUnscale(float x) const
{
    return m_iWidth ? static_cast<float>(static_cast<long double>(m_iWorkspaceWidth) * x / m_iWidth) : x;
}

float IWidgetManager::VUnscale(float y) const
{
    return m_iHeight ? static_cast<float>(static_cast<long double>(m_iWorkspaceHeight) * y / m_iHeight) : y;
}

} // namespace qlr
