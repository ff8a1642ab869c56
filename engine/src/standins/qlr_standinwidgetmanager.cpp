#include "standins/qlr_standinwidgetmanager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/qlr_stream.h"
#include "core/qlr_modulemakers.h"
#include "standins/qlr_baselistboxwidget.h"
#include "standins/qlr_buttonwidget.h"
#include "standins/qlr_checkboxwidget.h"
#include "standins/qlr_consolewidget.h"
#include "standins/qlr_editboxwidget.h"
#include "standins/qlr_imagewidget.h"
#include "standins/qlr_multilinetextwidget.h"
#include "standins/qlr_rendertargetwidget.h"
#include "standins/qlr_retiredwidgets.h"
#include "standins/qlr_rttexturewidget.h"
#include "standins/qlr_simpleprogressbarwidget.h"
#include "standins/qlr_sliderwidget.h"
#include "standins/qlr_textlistboxwidget.h"
#include "standins/qlr_textwidget.h"
#include "standins/qlr_videowidget.h"
#include "standins/qlr_widgetfont.h"
#include "standins/qlr_widgetlayout.h"
#include "standins/qlr_xcomboboxwidget.h"

namespace qlr {

StandInWidgetManager::StandInWidgetManager()
{
    m_iWorkspaceWidth = 1024;
    m_iWorkspaceHeight = 768;
}

StandInWidgetManager::~StandInWidgetManager()
{
    DestroyWidgets();
    delete m_pConsole;
}

void StandInWidgetManager::UpdateWidgets(uint width, uint height)
{
    Record("UpdateWidgets");
    m_iWorkspaceWidth = static_cast<int>(width);
    m_iWorkspaceHeight = static_cast<int>(height);
}

RenderFont* StandInWidgetManager::LoadDefaultFont(const char* name)
{
    Record("LoadDefaultFont");
    Record(name ? name : "");
    // Any non-null token stands for the font.
    return reinterpret_cast<RenderFont*>(this);
}

WidgetService* StandInWidgetManager::CreateWidget(uint type, WidgetService*, const WidgetRect& rect, uint flags,
                                                  uint colour, int sort)
{
    Record("CreateWidget");
    if (type != ConsoleWidgetService::WIDGET_TYPE || m_pConsole)
        return nullptr;
    m_pConsole = new StandInConsoleWidget();
    m_ConsoleRect = rect;
    m_iConsoleFlags = flags;
    m_iConsoleColour = colour;
    m_iConsoleSort = sort;
    return m_pConsole;
}

StandInWidget* StandInWidgetManager::CreateWidget(uint type, StandInWidget* parent, const StandInRect& rect, uint flags, uint colour,
                                           int sort)
{
    Record("CreateWidget");
    StandInWidget* widget = nullptr;
    switch (type) {
    case WTYPE_TEXT:
        widget = RetiredWidgets::Make<TextWidget>(type, this);
        break;
    case WTYPE_MULTILINETEXT:
        widget = RetiredWidgets::Make<MultilineTextWidget>(type, this);
        break;
    case WTYPE_RENDERTARGET:
        widget = RetiredWidgets::Make<RenderTargetWidget>(type, this);
        break;
    case WTYPE_IMAGE:
        widget = RetiredWidgets::Make<ImageWidget>(type, this);
        break;
    case WTYPE_CONSOLE:
        widget = RetiredWidgets::Make<ConsoleWidget>(type, this);
        break;
    case WTYPE_VIDEO:
        widget = RetiredWidgets::Make<VideoWidget>(type, this);
        break;
    case WTYPE_RTTEXTURE:
        widget = RetiredWidgets::Make<RTTextureWidget>(type, this);
        break;
    case WTYPE_BASELISTBOX:
        widget = RetiredWidgets::Make<BaseListboxWidget>(type, type, this);
        break;
    case WTYPE_TEXTLISTBOX:
        widget = RetiredWidgets::Make<TextListboxWidget>(type, this);
        break;
    case WTYPE_BUTTON:
        widget = RetiredWidgets::Make<ButtonWidget>(type, this);
        break;
    case WTYPE_CHECKBOX:
        widget = RetiredWidgets::Make<CheckBoxWidget>(type, this);
        break;
    case WTYPE_EDITBOX:
        widget = RetiredWidgets::Make<EditBoxWidget>(type, this);
        break;
    case WTYPE_SIMPLEPROGRESSBAR:
        widget = RetiredWidgets::Make<SimpleProgressBarWidget>(type, this);
        break;
    case WTYPE_SLIDER:
        widget = RetiredWidgets::Make<SliderWidget>(type, this);
        break;
    case WTYPE_XCOMBOBOX:
        widget = RetiredWidgets::Make<XComboBoxWidget>(type, this);
        break;
    default:
        widget = RetiredWidgets::Make<StandInWidget>(type, type, this);
        break;
    }
    widget->UseScriptClass();
    widget->SetPos(rect, false);
    widget->SetFlagsWord(flags);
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

StandInWidget* StandInWidgetManager::CreateWidgets(WidgetLayout* layout, void*)
{
    Record("CreateWidgets");
    if (!layout || layout->entries.empty())
        return nullptr;
    const StandInRect none = {0, 0, 0, 0};
    StandInWidget* root = nullptr;
    for (const WidgetLayout::Entry& entry : layout->entries) {
        StandInWidget* widget = CreateWidget(entry.type, root, none, WIDGET_VISIBLE, 0xFFFFFFFFu, 0);
        widget->SetName(entry.name.cstr());
        if (!root) {
            // Made apart: the caller attaches the root.
            widget->Detach();
            root = widget;
        }
    }
    return root;
}

void StandInWidgetManager::AddChild(StandInWidget* widget)
{
    Record("AddChild");
    if (!widget)
        return;
    widget->Detach();
    m_Roots.push_back(widget);
}

bool StandInWidgetManager::RemoveChild(StandInWidget* widget)
{
    const auto end = std::remove(m_Roots.begin(), m_Roots.end(), widget);
    const bool found = end != m_Roots.end();
    m_Roots.erase(end, m_Roots.end());
    return found;
}

StandInWidget* StandInWidgetManager::FindWidget(StandInWidget* parent, const char* name)
{
    Record("FindWidget");
    if (parent)
        return parent->FindAnyWidget(name);
    for (StandInWidget* root : m_Roots) {
        if (StandInWidget* found = root->FindAnyWidget(name))
            return found;
    }
    return nullptr;
}

bool StandInWidgetManager::SetActiveWindow(StandInWidget* widget, bool active)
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

void StandInWidgetManager::SetFocus(StandInWidget* widget, bool)
{
    Record("SetFocus");
    m_pFocus = widget;
}

void StandInWidgetManager::ReportMouse(int x, int y, const uint buttons[3], float wheel, StandInWidget* widget)
{
    Record("ReportMouse");
    m_iReportX = x;
    m_iReportY = y;
    for (int i = 0; i < 3; ++i)
        m_ReportButtons[i] = buttons[i];
    m_fReportWheel = wheel;
    m_pReportWidget = widget;
}

void StandInWidgetManager::SetMousePointer(StandInWidget* widget)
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

StandInWidget* StandInWidgetManager::FindLive(const void* address) const
{
    if (!address)
        return nullptr;
    for (StandInWidget* widget : m_Widgets) {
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

void StandInWidgetManager::Remove(StandInWidget* widget)
{
    m_Widgets.erase(std::remove(m_Widgets.begin(), m_Widgets.end(), widget), m_Widgets.end());
    m_Roots.erase(std::remove(m_Roots.begin(), m_Roots.end(), widget), m_Roots.end());
    for (StandInWidget** slot : {&m_pFocus, &m_pActiveWindow, &m_pMousePointer, &m_pReportWidget}) {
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
        StandInWidget* widget = m_Widgets.back();
        while (widget->GetParent())
            widget = widget->GetParent();
        widget->DestroyWithChildren();
    }
    for (WidgetFont* font : m_Fonts)
        delete font;
    m_Fonts.clear();
}

namespace {

// The widget manager the engine's users make (MakeModule).
[[maybe_unused]] const bool g_bWidgetManagerChosen =
    SetModuleMaker(MODULE_WIDGETMANAGER, []() -> Module* { return new StandInWidgetManager(); });

} // namespace

} // namespace qlr
