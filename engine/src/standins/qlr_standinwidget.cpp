#include "standins/qlr_standinwidget.h"

#include <mutex>

#include "script/qlr_scriptmodule.h"
#include "standins/qlr_retiredwidgets.h"
#include "standins/qlr_standinwidgethost.h"
#include "standins/qlr_widgetshareddata.h"

namespace qlr {

Class* StandInWidget::m_pClassPtr = nullptr;

StandInWidget::StandInWidget(uint type, StandInWidgetHost* manager)
    : Instance(m_pClassPtr), m_pManager(manager), m_iType(type), m_iFlags(WIDGET_VISIBLE)
{
}

StandInWidget::~StandInWidget()
{
    delete m_pShared;
}

const char* StandInWidget::GetTypeName() const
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

void StandInWidget::Show(bool show)
{
    m_iFlags = show ? (m_iFlags | WIDGET_VISIBLE) : (m_iFlags & ~WIDGET_VISIBLE);
}

void StandInWidget::Enable(bool enable)
{
    m_iFlags = enable ? (m_iFlags & ~WIDGET_DISABLED) : (m_iFlags | WIDGET_DISABLED);
}

int StandInWidget::SetFlags(int flags)
{
    const uint before = m_iFlags;
    m_iFlags |= static_cast<uint>(flags);
    return static_cast<int>(before);
}

int StandInWidget::ClearFlags(int flags)
{
    const uint before = m_iFlags;
    m_iFlags &= ~static_cast<uint>(flags);
    return static_cast<int>(before);
}

void StandInWidget::GetPos(float* x, float* y) const
{
    *x = m_fX;
    *y = m_fY;
}

void StandInWidget::GetSize(float* width, float* height) const
{
    *width = m_fWidth;
    *height = m_fHeight;
}

void StandInWidget::GetScreenPos(float* x, float* y) const
{
    float sx = 0.0f, sy = 0.0f;
    for (const StandInWidget* w = this; w; w = w->m_pParent) {
        sx += w->m_fX;
        sy += w->m_fY;
    }
    *x = sx;
    *y = sy;
}

bool StandInWidget::IsVisibleHierarchy() const
{
    for (const StandInWidget* w = this; w; w = w->m_pParent) {
        if (!w->IsVisible())
            return false;
    }
    return true;
}

void StandInWidget::SetPos(float x, float y)
{
    m_fX = x;
    m_fY = y;
}

void StandInWidget::SetSize(float width, float height)
{
    m_fWidth = width;
    m_fHeight = height;
}

void StandInWidget::SetColor(int colour)
{
    if (m_pShared) {
        std::lock_guard<std::mutex> guard(m_pShared->lock);
        ++m_pShared->locks;
        m_iColour = static_cast<uint>(colour);
    } else {
        m_iColour = static_cast<uint>(colour);
    }
}

void StandInWidget::SetTransform(const Matrix43& m)
{
    for (uint r = 0; r < 3; ++r) {
        for (uint axis = 0; axis < 3; ++axis)
            m_Transform[r][axis] = m.m[axis][r];
        m_Transform[r][3] = m.m[3][r];
    }
    m_iFlags |= WIDGET_TRANSFORM;
}

void StandInWidget::SetPos(const StandInRect& rect, bool immediate)
{
    m_fX = static_cast<float>(rect.x);
    m_fY = static_cast<float>(rect.y);
    m_fWidth = static_cast<float>(rect.width);
    m_fHeight = static_cast<float>(rect.height);
    if (immediate)
        ++m_iImmediatePos;
}

void StandInWidget::AddChild(StandInWidget* child, bool)
{
    if (!child || child == this)
        return;
    // A widget cannot become the child of one of its own children.
    for (const StandInWidget* w = m_pParent; w; w = w->m_pParent) {
        if (w == child)
            return;
    }
    child->Detach();
    child->m_pParent = this;
    m_Children.Insert(child);
}

void StandInWidget::Detach()
{
    if (m_pParent) {
        const int at = m_pParent->m_Children.Find(this);
        if (at >= 0)
            m_pParent->m_Children.RemoveAt(static_cast<uint>(at));
        m_pParent = nullptr;
    }
    if (m_pManager)
        m_pManager->RemoveChild(this);
}

StandInWidget* StandInWidget::FindAnyWidget(const char* name)
{
    if (!name)
        return nullptr;
    if (m_Name == name)
        return this;
    for (StandInWidget* child : m_Children) {
        if (StandInWidget* found = child->FindAnyWidget(name))
            return found;
    }
    return nullptr;
}

void StandInWidget::DestroyWithChildren()
{
    if (m_bRetired)
        return;
    while (m_Children.Count())
        m_Children[m_Children.Count() - 1]->DestroyWithChildren();
    Detach();
    if (m_pManager)
        m_pManager->Remove(this);
    // The header (class and size) stays as it is, so that a script's method
    // call on the widget still finds its class; the natives find no live
    // widget there and do nothing.
    m_bRetired = true;
    m_pManager = nullptr;
    m_pEventHandler = nullptr;
    delete m_pShared;
    m_pShared = nullptr;
    RetiredWidgets::Keep(this);
}

bool StandInWidget::SetText(const char* text, int)
{
    m_Text = text ? text : "";
    return true;
}

void StandInWidget::UseScriptClass()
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

void StandInWidget::MakeSharedData()
{
    if (!m_pShared)
        m_pShared = new WidgetSharedData();
}

} // namespace qlr
