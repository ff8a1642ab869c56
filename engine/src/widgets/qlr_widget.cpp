#include "widgets/qlr_widget.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <memory>
#include <new>
#include <vector>

#include "common/qlr_memory.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptcontext.h"
#include "script/qlr_scriptmodule.h"

#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widgetclass.h"
#include "widgets/qlr_widgetlock.h"
#include "widgets/qlr_widgetsource.h"

namespace qlr {

namespace {

// Holds the manager's mutex for a scope when there is a manager.

// A channel of 0..1 as a byte: times 255, toward zero, modulo 256; worked
// through a 64-bit integer so that any float in range gives a defined byte.
uint ColourByte(float channel)
{
    const double scaled = std::trunc(static_cast<double>(channel) * 255.0);
    if (!(scaled > -9.2e18 && scaled < 9.2e18))
        return 0;
    return static_cast<uint>(static_cast<uint64_t>(static_cast<int64_t>(scaled)) & 0xFF);
}

// Whether name begins with the first length bytes of segment.
bool WidgetNameHasPrefix(const char* name, const char* segment, size_t length)
{
    return std::strncmp(name, segment, length) == 0 && std::strlen(name) >= length;
}

// What stays of a widget with a script class once it ended, while scripts
// may still reach it: a script instance of that class that nothing answers
// for; its "delete" does nothing.
class RetiredWidget : public Instance {
public:
    // The script header as it was (class, size, threads): the class itself
    // is not read, as it may have gone before the widget.
    explicit RetiredWidget(const Instance& header) : Instance(header) {}
    void Delete() override {}
};

// The retired widgets. Each keeps its memory only while a script word (or a
// script thread) still names it; every widget with a script class that
// ends looks the list over, and what no script reaches any more is given
// back. What is left when the process ends goes then.
class RetiredWidgetMemory {
public:
    RetiredWidgetMemory() = default;
    RetiredWidgetMemory(const RetiredWidgetMemory&) = delete;
    RetiredWidgetMemory& operator=(const RetiredWidgetMemory&) = delete;
    ~RetiredWidgetMemory()
    {
        for (Instance* retired : m_Kept)
            Release(retired);
    }
    // Keeps the retired widget, then gives back every retired widget that
    // the scripts of the widgets' script context no longer reach (all of
    // them when there is no such context).
    void KeepAndSweep(RetiredWidget* retired)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Kept.push_back(retired);
        std::sort(m_Kept.begin(), m_Kept.end());
        const Class* widgetClass = Widget::m_pClassPtr;
        ScriptModule* module = widgetClass ? widgetClass->GetModule() : nullptr;
        ScriptContext* context = module ? module->GetContext() : nullptr;
        std::unique_ptr<bool[]> reached(new bool[m_Kept.size()]());
        if (context)
            context->FindReachable(m_Kept.data(), static_cast<uint>(m_Kept.size()), reached.get());
        size_t kept = 0;
        for (size_t i = 0; i < m_Kept.size(); ++i) {
            if (reached[i])
                m_Kept[kept++] = m_Kept[i];
            else
                Release(m_Kept[i]);
        }
        m_Kept.resize(kept);
    }

private:
    static void Release(Instance* retired)
    {
        static_cast<RetiredWidget*>(retired)->~RetiredWidget();
        MemoryManager::Free(retired);
    }

    std::mutex m_Lock;
    std::vector<Instance*> m_Kept; // sorted by address after each sweep
};

RetiredWidgetMemory& Retired()
{
    static RetiredWidgetMemory retired;
    return retired;
}

} // namespace

void Widget::Free(Widget* widget)
{
    if (!widget)
        return;
    void* memory = dynamic_cast<void*>(widget);
    if (!widget->Instance::GetClass() || memory != static_cast<void*>(static_cast<Instance*>(widget))) {
        delete widget;
        return;
    }
    const Instance header(*static_cast<Instance*>(widget));
    widget->~Widget();
    Retired().KeepAndSweep(::new (memory) RetiredWidget(header));
}

const CMutex* Widget::Mutex(const IWidgetManager* manager)
{
    return manager ? &manager->GetMutex() : nullptr;
}

Class* Widget::m_pClassPtr = nullptr;

Widget::Widget()
{
    if (m_pClassPtr)
        Init(m_pClassPtr);
}

Widget::~Widget() = default;

uint Widget::GetClassTypeID() const
{
    return WidgetClass::TYPE_ID;
}

// --- tree

bool Widget::LinkSorted(Widget*& head, Widget* widget)
{
    Widget* prev = nullptr;
    Widget* at = head;
    for (; at; prev = at, at = at->m_pSibling) {
        if (at == widget)
            return false;
        if (at->m_iSort > widget->m_iSort)
            break;
    }
    for (Widget* rest = at; rest; rest = rest->m_pSibling) {
        if (rest == widget)
            return false;
    }
    widget->m_pSibling = at;
    if (prev)
        prev->m_pSibling = widget;
    else
        head = widget;
    return true;
}

void Widget::AddChild(Widget* child, bool update)
{
    if (!child)
        return;
    WidgetLock guard(Mutex(m_pManager));
    if (!child->m_pManager && m_pManager)
        m_pManager->Insert(child);
    if (LinkSorted(m_pChildren, child))
        child->m_pParent = this;
    if (update && child->m_pParent == this) {
        WidgetLock childGuard(Mutex(child->m_pManager));
        child->r_Update(&m_PhysicalRect);
    }
}

void Widget::RemoveChild(Widget* child)
{
    WidgetLock guard(Mutex(m_pManager));
    Widget* prev = nullptr;
    for (Widget* at = m_pChildren; at; prev = at, at = at->m_pSibling) {
        if (at != child)
            continue;
        if (prev)
            prev->m_pSibling = at->m_pSibling;
        else
            m_pChildren = at->m_pSibling;
        child->m_pParent = nullptr;
        return;
    }
}

void Widget::SetSort(int sort, bool update)
{
    WidgetLock guard(Mutex(m_pManager));
    if (sort == m_iSort)
        return;
    m_iSort = sort;
    if (Widget* parent = m_pParent) {
        parent->RemoveChild(this);
        parent->AddChild(this, update);
    } else if (m_pManager && m_pManager->RemoveChild(this)) {
        m_pManager->AddChild(this);
    }
}

void Widget::SetName(CStr name)
{
    WidgetLock guard(Mutex(m_pManager));
    m_Name = name.cstr() ? name.cstr() : "";
}

Widget* Widget::FindWidget(CStr path) const
{
    WidgetLock guard(Mutex(m_pManager));
    const char* p = path.cstr() ? path.cstr() : "";
    Widget* current = m_pChildren;
    if (!*p)
        return current;
    for (;;) {
        const char* dot = std::strchr(p, '.');
        const size_t length = dot ? static_cast<size_t>(dot - p) : std::strlen(p);
        Widget* found = current;
        while (found && !WidgetNameHasPrefix(found->m_Name.cstr(), p, length))
            found = found->m_pSibling;
        if (!found || !dot)
            return found;
        current = found->m_pChildren;
        p = dot + 1;
        if (!*p)
            return current;
    }
}

Widget* Widget::FindAnyWidget(CStr name) const
{
    if (!name.cstr())
        return nullptr;
    WidgetLock guard(Mutex(m_pManager));
    for (Widget* child = m_pChildren; child; child = child->m_pSibling) {
        if (qlr::strcmp(child->m_Name.cstr(), name.cstr()) == 0)
            return child;
        if (Widget* found = child->FindAnyWidget(name))
            return found;
    }
    return nullptr;
}

void Widget::Destroy()
{
    IWidgetManager* manager = m_pManager;
    WidgetLock guard(Mutex(manager));
    for (Widget* child = m_pChildren; child;) {
        Widget* next = child->m_pSibling;
        child->m_pParent = nullptr;
        child->m_pSibling = nullptr;
        child = next;
    }
    m_pChildren = nullptr;
    if (Widget* parent = m_pParent) {
        parent->OnChildDestroyed(this);
        parent->RemoveChild(this);
    } else if (manager) {
        manager->RemoveChild(this);
    }
    if (!manager) {
        Free(this);
        return;
    }
    manager->Remove(this);
    if (manager->IsLocked())
        manager->Destroy(this);
    else
        Free(this);
}

void Widget::DestroyWithChildren()
{
    WidgetLock guard(Mutex(m_pManager));
    if (Widget* parent = m_pParent) {
        parent->OnChildDestroyed(this);
        parent->RemoveChild(this);
    } else if (m_pManager) {
        m_pManager->RemoveChild(this);
    }
    for (Widget* child = m_pChildren; child;) {
        Widget* next = child->m_pSibling;
        child->m_pParent = nullptr;
        child->DestroyWithChildren();
        child = next;
    }
    m_pChildren = nullptr;
    m_pSibling = nullptr;
    Destroy();
}

// --- flags

uint Widget::SetFlags(uint flags, bool update)
{
    WidgetLock guard(Mutex(m_pManager));
    const uint before = m_iFlags;
    const uint after = before | flags;
    if (after != before) {
        m_iFlags = after;
        if (update && ((after & ~before) & (WF_EXACTPOS | WF_EXACTSIZE)))
            Update();
    }
    return before;
}

uint Widget::ClearFlags(uint flags)
{
    WidgetLock guard(Mutex(m_pManager));
    const uint before = m_iFlags;
    const uint after = before & ~flags;
    if (after != before) {
        m_iFlags = after;
        if ((before & ~after) & (WF_EXACTPOS | WF_EXACTSIZE))
            Update();
    }
    return before;
}

bool Widget::Show(bool show)
{
    const bool before = IsVisible();
    if (show)
        SetFlags(WF_VISIBLE, false);
    else
        ClearFlags(WF_VISIBLE);
    return before;
}

bool Widget::IsVisibleHierarchy() const
{
    for (const Widget* w = this; w; w = w->m_pParent) {
        if (!w->IsVisible())
            return false;
    }
    return true;
}

bool Widget::Enable(bool enable)
{
    const bool before = !IsFlagSet(WF_DISABLED);
    if (enable)
        ClearFlags(WF_DISABLED);
    else
        SetFlags(WF_DISABLED, false);
    return before;
}

// --- colour

void Widget::SetFColor(const FColor& c)
{
    m_iColour = (ColourByte(c.a) << 24) | (ColourByte(c.r) << 16) | (ColourByte(c.g) << 8) | ColourByte(c.b);
}

FColor Widget::GetFColor() const
{
    return FColor{static_cast<float>((m_iColour >> 16) & 0xFF) / 255.0f,
                  static_cast<float>((m_iColour >> 8) & 0xFF) / 255.0f, static_cast<float>(m_iColour & 0xFF) / 255.0f,
                  static_cast<float>(m_iColour >> 24) / 255.0f};
}

void Widget::SetAlpha(float alpha)
{
    const double scaled = std::floor(static_cast<double>(alpha) * 255.0);
    uint byte = 0;
    if (scaled > -9.2e18 && scaled < 9.2e18)
        byte = static_cast<uint>(static_cast<uint64_t>(static_cast<int64_t>(scaled)) & 0xFF);
    m_iColour = (m_iColour & 0x00FFFFFFu) | (byte << 24);
}

// --- reading a layout node

void Widget::InitFromSource(const WidgetSource* source)
{
    SetName(source->GetName());
    uint flags = 0;
    if (source->GetBooleanDef(WidgetClass::VISIBLE, true))
        flags |= WF_VISIBLE;
    if (source->GetBooleanDef(WidgetClass::DISABLED, false))
        flags |= WF_DISABLED;
    if (source->GetBooleanDef(WidgetClass::CLIPCHILDREN, true))
        flags |= WF_CLIPCHILDREN;
    if (source->GetBooleanDef(WidgetClass::INHERITALPHA, false))
        flags |= WF_INHERITALPHA;
    if (source->GetBooleanDef(WidgetClass::IGNOREPOINTER, false))
        flags |= WF_IGNOREPOINTER;
    if (source->GetBooleanDef(WidgetClass::KEEPSAFEZONE, false))
        flags |= WF_KEEPSAFEZONE;
    if (source->GetBooleanDef(WidgetClass::EXACTPOS, false))
        flags |= WF_EXACTPOS;
    if (source->GetBooleanDef(WidgetClass::EXACTSIZE, false))
        flags |= WF_EXACTSIZE;
    SetFlags(flags, false);
    SetAspectFix(WidgetAspectFix(source->GetIntegerDef(WidgetClass::FIXASPECT, 0)), m_pManager != nullptr);
    SetHorizontalAlignment(WidgetAlignment(source->GetIntegerDef(WidgetClass::HALIGN, 0)), false);
    SetVerticalAlignment(WidgetAlignment(source->GetIntegerDef(WidgetClass::VALIGN, 0)), false);
    SetSort(source->GetIntegerDef(WidgetClass::PRIORITY, 0), false);
    const Vector2 pos = source->GetVector2Def(WidgetClass::POSITION, Vector2(0.0f, 0.0f));
    const Vector2 size = source->GetVector2Def(WidgetClass::SIZE, Vector2(1.0f, 1.0f));
    SetPos(Rect2D{pos.x, pos.y, size.x, size.y}, false);
    SetFColor(source->GetColorDef(WidgetClass::COLOR, FColor{1.0f, 1.0f, 1.0f, 1.0f}));
    m_iUserID = static_cast<uint>(source->GetIntegerDef(WidgetClass::USERID, 0));
}

// --- events

bool Widget::HandleEvent(const WidgetEvent& event)
{
    IWidgetManager* manager = m_pManager;
    if (!manager)
        return false;
    const int position = manager->PushDispatch(m_pParent);
    if (position < 0)
        return false;
    if ((m_pHandler && m_pHandler->OnEvent(event)) || OnEvent(event)) {
        manager->PopDispatch();
        return true;
    }
    Widget* parent = manager->GetDispatch(position);
    manager->PopDispatch();
    return parent ? parent->HandleEvent(event) : false;
}

bool Widget::OnController(const WidgetEventController& event)
{
    // The active window moves its focus between controls on the
    // direction presses.
    IWidgetManager* manager = m_pManager;
    if (!manager || IsFlagSet(WF_DISABLED) || manager->GetActiveWindow() != this || !manager->GetFocus())
        return false;
    if (event.m_iValue >= 0)
        return false;
    static constexpr int kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    if (event.m_iCode < 16 || event.m_iCode > 19)
        return false;
    const int* step = kSteps[event.m_iCode - 16];
    Widget* next = manager->FindNeighborWidget(this, manager->GetFocus(), step[0], step[1]);
    if (!next)
        return false;
    manager->SetFocus(next, false);
    return true;
}

// --- script face

void Widget::_GetPos(float* x, float* y) const
{
    *x = m_Rect.x;
    *y = m_Rect.y;
}

void Widget::_GetSize(float* width, float* height) const
{
    *width = m_Rect.width;
    *height = m_Rect.height;
}

void Widget::_GetScreenPos(float* x, float* y) const
{
    *x = m_PhysicalRect.x;
    *y = m_PhysicalRect.y;
}

void Widget::_GetScreenSize(float* width, float* height) const
{
    *width = m_PhysicalRect.width;
    *height = m_PhysicalRect.height;
}

} // namespace qlr
