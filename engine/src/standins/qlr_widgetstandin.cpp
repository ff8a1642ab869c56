#include "standins/qlr_widgetstandin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "common/qlr_stream.h"
#include "script/qlr_scriptmodule.h"
#include "standins/qlr_standins.h"

namespace qlr {

Class* Widget::m_pClassPtr = nullptr;

namespace {

// The widgets that went, by the type id they were made with and their
// class, kept for the next widget of that type (see
// Widget::DestroyWithChildren). Their memory goes when the process ends.
using RetiredKey = std::pair<uint, std::type_index>;

struct RetiredWidgets {
    std::mutex lock;
    std::map<RetiredKey, std::vector<Widget*>> byType;

    RetiredWidgets() = default;
    RetiredWidgets(const RetiredWidgets&) = delete;
    RetiredWidgets& operator=(const RetiredWidgets&) = delete;
    ~RetiredWidgets()
    {
        for (auto& entry : byType)
            for (Widget* widget : entry.second)
                delete widget;
    }
};

RetiredWidgets& Retired()
{
    static RetiredWidgets retired;
    return retired;
}

// The memory of a retired widget of that type id and class, its object
// ended; null when there is none.
void* TakeRetired(const RetiredKey& key)
{
    Widget* widget = nullptr;
    {
        RetiredWidgets& retired = Retired();
        std::lock_guard<std::mutex> hold(retired.lock);
        auto found = retired.byType.find(key);
        if (found == retired.byType.end() || found->second.empty())
            return nullptr;
        widget = found->second.back();
        found->second.pop_back();
    }
    std::destroy_at(widget);
    return static_cast<void*>(widget);
}

// A new widget of kind T and that type id, in the memory of a retired one
// of the same when there is one.
template <class T, class... A> Widget* Make(uint type, A... args)
{
    if (void* memory = TakeRetired(RetiredKey(type, std::type_index(typeid(T)))))
        return ::new (memory) T(args...);
    return new T(args...);
}

} // namespace

// ---------------------------------------------------------------------------
// Widgets

Widget::Widget(uint type, StandInWidgetManager* manager)
    : Instance(m_pClassPtr), m_pManager(manager), m_iType(type), m_iFlags(WIDGET_VISIBLE)
{
}

Widget::~Widget()
{
    delete m_pShared;
}

const char* Widget::GetTypeName() const
{
    switch (m_iType) {
    case WTYPE_TEXT:
        return "TextWidget";
    case WTYPE_MULTILINETEXT:
        return "MultilineTextWidget";
    case WTYPE_RENDERTARGET:
        return "RenderTargetWidget";
    case WTYPE_IMAGE:
        return "ImageWidget";
    case WTYPE_CONSOLE:
        return "ConsoleWidget";
    case WTYPE_VIDEO:
        return "VideoWidget";
    case WTYPE_RTTEXTURE:
        return "RTTextureWidget";
    case WTYPE_BASELISTBOX:
        return "BaseListboxWidget";
    case WTYPE_TEXTLISTBOX:
        return "TextListboxWidget";
    case WTYPE_BUTTON:
        return "ButtonWidget";
    case WTYPE_CHECKBOX:
        return "CheckBoxWidget";
    case WTYPE_EDITBOX:
        return "EditBoxWidget";
    case WTYPE_SIMPLEPROGRESSBAR:
        return "SimpleProgressBarWidget";
    case WTYPE_SLIDER:
        return "SliderWidget";
    case WTYPE_XCOMBOBOX:
        return "XComboBoxWidget";
    default:
        return "Widget";
    }
}

void Widget::Show(bool show)
{
    m_iFlags = show ? (m_iFlags | WIDGET_VISIBLE) : (m_iFlags & ~WIDGET_VISIBLE);
}

void Widget::Enable(bool enable)
{
    m_iFlags = enable ? (m_iFlags & ~WIDGET_DISABLED) : (m_iFlags | WIDGET_DISABLED);
}

int Widget::SetFlags(int flags)
{
    const uint before = m_iFlags;
    m_iFlags |= static_cast<uint>(flags);
    return static_cast<int>(before);
}

int Widget::ClearFlags(int flags)
{
    const uint before = m_iFlags;
    m_iFlags &= ~static_cast<uint>(flags);
    return static_cast<int>(before);
}

void Widget::GetPos(float* x, float* y) const
{
    *x = m_fX;
    *y = m_fY;
}

void Widget::GetSize(float* width, float* height) const
{
    *width = m_fWidth;
    *height = m_fHeight;
}

void Widget::GetScreenPos(float* x, float* y) const
{
    float sx = 0.0f, sy = 0.0f;
    for (const Widget* w = this; w; w = w->m_pParent) {
        sx += w->m_fX;
        sy += w->m_fY;
    }
    *x = sx;
    *y = sy;
}

bool Widget::IsVisibleHierarchy() const
{
    for (const Widget* w = this; w; w = w->m_pParent) {
        if (!w->IsVisible())
            return false;
    }
    return true;
}

void Widget::SetPos(float x, float y)
{
    m_fX = x;
    m_fY = y;
}

void Widget::SetSize(float width, float height)
{
    m_fWidth = width;
    m_fHeight = height;
}

void Widget::SetColor(int colour)
{
    if (m_pShared) {
        std::lock_guard<std::mutex> guard(m_pShared->lock);
        ++m_pShared->locks;
        m_iColour = static_cast<uint>(colour);
    } else {
        m_iColour = static_cast<uint>(colour);
    }
}

void Widget::SetTransform(const Matrix43& m)
{
    for (uint r = 0; r < 3; ++r) {
        for (uint axis = 0; axis < 3; ++axis)
            m_Transform[r][axis] = m.m[axis][r];
        m_Transform[r][3] = m.m[3][r];
    }
    m_iFlags |= WIDGET_TRANSFORM;
}

void Widget::SetPos(const Rect2D& rect, bool immediate)
{
    m_fX = static_cast<float>(rect.x);
    m_fY = static_cast<float>(rect.y);
    m_fWidth = static_cast<float>(rect.width);
    m_fHeight = static_cast<float>(rect.height);
    if (immediate)
        ++m_iImmediatePos;
}

void Widget::AddChild(Widget* child, bool)
{
    if (!child || child == this)
        return;
    // A widget cannot become the child of one of its own children.
    for (const Widget* w = m_pParent; w; w = w->m_pParent) {
        if (w == child)
            return;
    }
    child->Detach();
    child->m_pParent = this;
    m_Children.Insert(child);
}

void Widget::Detach()
{
    if (m_pParent) {
        const int at = m_pParent->m_Children.Find(this);
        if (at >= 0)
            m_pParent->m_Children.RemoveAt(static_cast<uint>(at));
        m_pParent = nullptr;
    }
    if (m_pManager) {
        auto& roots = m_pManager->m_Roots;
        roots.erase(std::remove(roots.begin(), roots.end(), this), roots.end());
    }
}

Widget* Widget::FindAnyWidget(const char* name)
{
    if (!name)
        return nullptr;
    if (m_Name == name)
        return this;
    for (Widget* child : m_Children) {
        if (Widget* found = child->FindAnyWidget(name))
            return found;
    }
    return nullptr;
}

void Widget::DestroyWithChildren()
{
    if (m_bRetired)
        return;
    while (m_Children.Count())
        m_Children[m_Children.Count() - 1]->DestroyWithChildren();
    Detach();
    if (m_pManager)
        m_pManager->Forget(this);
    // The header (class and size) stays as it is, so that a script's method
    // call on the widget still finds its class; the natives find no live
    // widget there and do nothing.
    m_bRetired = true;
    m_pManager = nullptr;
    m_pEventHandler = nullptr;
    delete m_pShared;
    m_pShared = nullptr;
    RetiredWidgets& retired = Retired();
    std::lock_guard<std::mutex> hold(retired.lock);
    retired.byType[RetiredKey(m_iType, std::type_index(typeid(*this)))].push_back(this);
}

bool Widget::SetText(const char* text, int)
{
    m_Text = text ? text : "";
    return true;
}

void Widget::UseScriptClass()
{
    ScriptModule* module = m_pClassPtr ? m_pClassPtr->GetModule() : nullptr;
    VarType* type = module ? module->FindType(GetTypeName(), false) : nullptr;
    if (!type || type->GetVType() != VT_CLASS)
        return;
    auto* cls = static_cast<Class*>(type);
    // Script members would lie past the native object.
    if (cls->GetVariablesSize() != 0)
        return;
    for (const Class* c = cls->GetSuper(); c; c = c->GetSuper()) {
        if (c == m_pClassPtr) {
            Init(cls);
            return;
        }
    }
}

void Widget::MakeSharedData()
{
    if (!m_pShared)
        m_pShared = new WidgetSharedData();
}

bool MultilineTextWidget::SetText(int line, const char* text)
{
    if (line < 0 || line >= MAX_LINES)
        return false;
    if (static_cast<size_t>(line) >= m_Lines.size())
        m_Lines.resize(static_cast<size_t>(line) + 1);
    m_Lines[static_cast<size_t>(line)] = text ? text : "";
    return true;
}

bool MultilineTextWidget::SetTextEx(int line, const char* text, int mode, void*)
{
    if (!SetText(line, text))
        return false;
    m_iLastMode = mode;
    return true;
}

const char* MultilineTextWidget::GetLine(int line) const
{
    return line >= 0 && static_cast<size_t>(line) < m_Lines.size() ? m_Lines[static_cast<size_t>(line)].cstr() : "";
}

bool ImageWidget::LoadImageFile(int index, const char* file, bool)
{
    if (index < 0 || index >= MAX_IMAGES || !file || !*file)
        return false;
    m_Images[index] = file;
    return true;
}

void ImageWidget::SetUV(const float* coordinates)
{
    std::memcpy(m_UV, coordinates, sizeof m_UV);
    ++m_iUVSets;
}

int VideoWidget::Play(int command)
{
    enum { PLAY, STOP, REWIND, POSITION, REPEAT, ISPLAYING };
    if (command < PLAY || command > ISPLAYING)
        return 0;
    m_Commands.Insert(command);
    if (command == PLAY)
        m_bPlaying = true;
    else if (command == STOP)
        m_bPlaying = false;
    else if (command == ISPLAYING)
        return m_bPlaying ? 1 : 0;
    return 1;
}

void RangeWidget::SetCurrent(float value)
{
    if (std::isnan(value))
        return;
    m_fCurrent = std::min(std::max(value, m_fMin), m_fMax);
}

int XComboBoxWidget::AddItem(const char* text)
{
    m_Items.emplace_back(text ? text : "");
    return static_cast<int>(m_Items.size()) - 1;
}

void XComboBoxWidget::ClearAll()
{
    m_Items.clear();
    m_iCurrent = -1;
}

bool XComboBoxWidget::SetItem(int index, const char* text)
{
    if (index < 0 || index >= GetNumItems())
        return false;
    m_Items[static_cast<size_t>(index)] = text ? text : "";
    return true;
}

void XComboBoxWidget::RemoveItem(int index)
{
    if (index < 0 || index >= GetNumItems())
        return;
    m_Items.erase(m_Items.begin() + index);
    if (m_iCurrent == index)
        m_iCurrent = -1;
    else if (m_iCurrent > index)
        --m_iCurrent;
}

void XComboBoxWidget::SetCurrentItem(int index)
{
    m_iCurrent = index >= 0 && index < GetNumItems() ? index : -1;
}

const char* XComboBoxWidget::GetItem(int index) const
{
    return index >= 0 && index < GetNumItems() ? m_Items[static_cast<size_t>(index)].cstr() : "";
}

void BaseListboxWidget::ClearItems()
{
    m_iRows = 0;
    m_iSelectedRow = -1;
}

void BaseListboxWidget::SetSelected(int row, int column)
{
    m_iSelectedRow = row >= 0 && row < GetNumItems() ? row : -1;
    if (column >= 0 && column < MAX_COLUMNS)
        m_iCurrentColumn = column;
}

int TextListboxWidget::AddItem(const wchar* text, Instance* data, int column)
{
    if (column < 0 || column >= MAX_COLUMNS)
        return -1;
    if (column == 0 || m_Rows.empty())
        m_Rows.emplace_back();
    Row& row = m_Rows.back();
    row.text[column] = text ? text : u"";
    row.data[column] = data;
    m_iRows = static_cast<int>(m_Rows.size());
    return m_iRows - 1;
}

int TextListboxWidget::AddItem(const char* text, Instance* data, int column)
{
    const WString wide = m_pManager ? m_pManager->ConvertText(text) : WString();
    return AddItem(wide.cstr(), data, column);
}

Instance* TextListboxWidget::GetItemData(int row, int column) const
{
    if (row < 0 || row >= m_iRows || column < 0 || column >= MAX_COLUMNS)
        return nullptr;
    return m_Rows[static_cast<size_t>(row)].data[column];
}

const wchar* TextListboxWidget::GetItemText(int row, int column) const
{
    if (row < 0 || row >= m_iRows || column < 0 || column >= MAX_COLUMNS)
        return u"";
    return m_Rows[static_cast<size_t>(row)].text[column].cstr();
}

void TextListboxWidget::ClearItems()
{
    m_Rows.clear();
    BaseListboxWidget::ClearItems();
}

// ---------------------------------------------------------------------------
// Event handlers

void ScriptedWidgetEventHandlerClass::Initialize(Instance* instance, const void*) const
{
    if (instance)
        ::new (instance) ScriptedWidgetEventHandler(this);
}

Class* ScriptedWidgetEventHandlerClass::NewInheritedClass(ScriptModule* module, const char* name)
{
    return new ScriptedWidgetEventHandlerClass(module, name, this);
}

// ---------------------------------------------------------------------------
// The widget manager's script widgets

Widget* StandInWidgetManager::CreateWidget(uint type, Widget* parent, const Rect2D& rect, uint flags, uint colour,
                                           int sort)
{
    Record("CreateWidget");
    Widget* widget = nullptr;
    switch (type) {
    case WTYPE_TEXT:
        widget = Make<TextWidget>(type, this);
        break;
    case WTYPE_MULTILINETEXT:
        widget = Make<MultilineTextWidget>(type, this);
        break;
    case WTYPE_RENDERTARGET:
        widget = Make<RenderTargetWidget>(type, this);
        break;
    case WTYPE_IMAGE:
        widget = Make<ImageWidget>(type, this);
        break;
    case WTYPE_CONSOLE:
        widget = Make<ConsoleWidget>(type, this);
        break;
    case WTYPE_VIDEO:
        widget = Make<VideoWidget>(type, this);
        break;
    case WTYPE_RTTEXTURE:
        widget = Make<RTTextureWidget>(type, this);
        break;
    case WTYPE_BASELISTBOX:
        widget = Make<BaseListboxWidget>(type, type, this);
        break;
    case WTYPE_TEXTLISTBOX:
        widget = Make<TextListboxWidget>(type, this);
        break;
    case WTYPE_BUTTON:
        widget = Make<ButtonWidget>(type, this);
        break;
    case WTYPE_CHECKBOX:
        widget = Make<CheckBoxWidget>(type, this);
        break;
    case WTYPE_EDITBOX:
        widget = Make<EditBoxWidget>(type, this);
        break;
    case WTYPE_SIMPLEPROGRESSBAR:
        widget = Make<SimpleProgressBarWidget>(type, this);
        break;
    case WTYPE_SLIDER:
        widget = Make<SliderWidget>(type, this);
        break;
    case WTYPE_XCOMBOBOX:
        widget = Make<XComboBoxWidget>(type, this);
        break;
    default:
        widget = Make<Widget>(type, type, this);
        break;
    }
    widget->UseScriptClass();
    widget->SetPos(rect, false);
    widget->m_iFlags = flags;
    widget->m_iColour = colour;
    widget->m_iSort = sort;
    m_Widgets.push_back(widget);
    if (parent)
        parent->AddChild(widget, true);
    else
        m_Roots.push_back(widget);
    return widget;
}

WidgetLayout* StandInWidgetManager::LoadLayout(CInputStream& stream, void*)
{
    Record("LoadLayout");
    const int size = stream.GetSize();
    if (size <= 0 || size > (1 << 20))
        return nullptr;
    std::vector<char> text(static_cast<size_t>(size) + 1, '\0');
    if (stream.Read(text.data(), size) != size)
        return nullptr;
    auto* layout = new WidgetLayout();
    const char* at = text.data();
    while (*at) {
        const char* end = at + std::strcspn(at, "\r\n");
        const std::string line(at, end);
        at = end + std::strspn(end, "\r\n");
        if (line.empty())
            continue;
        unsigned type = 0;
        char name[64] = {};
        char rest = 0;
        if (std::sscanf(line.c_str(), "%u %63s %c", &type, name, &rest) != 2) {
            delete layout;
            return nullptr;
        }
        layout->entries.push_back({type, String(name)});
    }
    if (layout->entries.empty()) {
        delete layout;
        return nullptr;
    }
    return layout;
}

Widget* StandInWidgetManager::CreateWidgets(WidgetLayout* layout, void*)
{
    Record("CreateWidgets");
    if (!layout || layout->entries.empty())
        return nullptr;
    const Rect2D none = {0, 0, 0, 0};
    Widget* root = nullptr;
    for (const WidgetLayout::Entry& entry : layout->entries) {
        Widget* widget = CreateWidget(entry.type, root, none, WIDGET_VISIBLE, 0xFFFFFFFFu, 0);
        widget->SetName(entry.name.cstr());
        if (!root) {
            // Made apart: the caller attaches the root.
            widget->Detach();
            root = widget;
        }
    }
    return root;
}

void StandInWidgetManager::AddChild(Widget* widget)
{
    Record("AddChild");
    if (!widget)
        return;
    widget->Detach();
    m_Roots.push_back(widget);
}

Widget* StandInWidgetManager::FindWidget(Widget* parent, const char* name)
{
    Record("FindWidget");
    if (parent)
        return parent->FindAnyWidget(name);
    for (Widget* root : m_Roots) {
        if (Widget* found = root->FindAnyWidget(name))
            return found;
    }
    return nullptr;
}

bool StandInWidgetManager::SetActiveWindow(Widget* widget, bool active)
{
    Record("SetActiveWindow");
    if (active) {
        m_pActiveWindow = widget;
        return widget != nullptr;
    }
    if (m_pActiveWindow != widget)
        return false;
    m_pActiveWindow = nullptr;
    return true;
}

void StandInWidgetManager::SetFocus(Widget* widget, bool)
{
    Record("SetFocus");
    m_pFocus = widget;
}

void StandInWidgetManager::ReportMouse(int x, int y, const uint buttons[3], float wheel, Widget* widget)
{
    Record("ReportMouse");
    m_iReportX = x;
    m_iReportY = y;
    for (int i = 0; i < 3; ++i)
        m_ReportButtons[i] = buttons[i];
    m_fReportWheel = wheel;
    m_pReportWidget = widget;
}

void StandInWidgetManager::SetMousePointer(Widget* widget)
{
    Record("SetMousePointer");
    m_pMousePointer = widget;
}

bool StandInWidgetManager::ShowCursor(bool show)
{
    Record("ShowCursor");
    const bool before = m_bCursorShown;
    m_bCursorShown = show;
    return before;
}

bool StandInWidgetManager::LoadImageSet(const char* name)
{
    Record("LoadImageSet");
    if (!name || !*name)
        return false;
    m_LastImageSet = name;
    return true;
}

void StandInWidgetManager::LoadStyles(const char* name)
{
    Record("LoadStyles");
    m_LastStyles = name ? name : "";
}

WidgetFont* StandInWidgetManager::GetFont(const char* name, float size)
{
    Record("GetFont");
    const char* n = name ? name : "";
    for (WidgetFont* font : m_Fonts) {
        if (font->name == n && font->size == size)
            return font;
    }
    auto* font = new WidgetFont();
    font->name = n;
    font->size = size;
    m_Fonts.push_back(font);
    return font;
}

WString StandInWidgetManager::ConvertText(const char* text) const
{
    const char* source = text ? text : "";
    for (const auto& entry : m_TextTable) {
        if (entry.first == source) {
            source = entry.second.cstr();
            break;
        }
    }
    // The stand-in's texts are plain ASCII; other bytes pass as they are.
    WString wide;
    for (const char* c = source; *c; ++c)
        wide.Append(static_cast<wchar>(static_cast<unsigned char>(*c)));
    return wide;
}

void StandInWidgetManager::SetTextEntry(const char* key, const char* text)
{
    m_TextTable.emplace_back(String(key ? key : ""), String(text ? text : ""));
}

Widget* StandInWidgetManager::FindLive(const void* address) const
{
    if (!address)
        return nullptr;
    for (Widget* widget : m_Widgets) {
        if (static_cast<const void*>(static_cast<Instance*>(widget)) == address)
            return widget;
    }
    return nullptr;
}

WidgetFont* StandInWidgetManager::FindFont(const void* address) const
{
    if (!address)
        return nullptr;
    for (WidgetFont* font : m_Fonts) {
        if (static_cast<const void*>(font) == address)
            return font;
    }
    return nullptr;
}

void StandInWidgetManager::Forget(Widget* widget)
{
    m_Widgets.erase(std::remove(m_Widgets.begin(), m_Widgets.end(), widget), m_Widgets.end());
    m_Roots.erase(std::remove(m_Roots.begin(), m_Roots.end(), widget), m_Roots.end());
    for (Widget** slot : {&m_pFocus, &m_pActiveWindow, &m_pMousePointer, &m_pReportWidget}) {
        if (*slot == widget)
            *slot = nullptr;
    }
}

void StandInWidgetManager::DestroyWidgets()
{
    while (!m_Roots.empty())
        m_Roots.back()->DestroyWithChildren();
    // Trees made apart and never attached.
    while (!m_Widgets.empty()) {
        Widget* widget = m_Widgets.back();
        while (widget->GetParent())
            widget = widget->GetParent();
        widget->DestroyWithChildren();
    }
    for (WidgetFont* font : m_Fonts)
        delete font;
    m_Fonts.clear();
}

} // namespace qlr
