#include "widgets/qlr_widgetsource.h"

#include <cstring>

namespace qlr {

WidgetSource::WidgetSource(const WidgetClass* cls) : BaseSource(cls) {}

WidgetSource::~WidgetSource()
{
    if (m_pParent)
        m_pParent->RemoveChild(this);
    while (WidgetSource* child = m_pChildren) {
        m_pChildren = child->m_pSibling;
        child->m_pParent = nullptr;
        child->m_pSibling = nullptr;
        delete child;
    }
}

void WidgetSource::AddChild(WidgetSource* child)
{
    if (!child)
        return;
    WidgetSource** at = &m_pChildren;
    while (*at)
        at = &(*at)->m_pSibling;
    *at = child;
    child->m_pSibling = nullptr;
    child->m_pParent = this;
}

void WidgetSource::RemoveChild(WidgetSource* child)
{
    for (WidgetSource** at = &m_pChildren; *at; at = &(*at)->m_pSibling) {
        if (*at != child)
            continue;
        *at = child->m_pSibling;
        child->m_pParent = nullptr;
        child->m_pSibling = nullptr;
        return;
    }
}

WidgetSource* WidgetSource::FindChildren(CStr name, bool recursive) const
{
    if (!name.cstr())
        return nullptr;
    for (WidgetSource* child = m_pChildren; child; child = child->m_pSibling) {
        if (qlr::strcmp(child->GetName().cstr(), name.cstr()) == 0)
            return child;
        if (recursive) {
            if (WidgetSource* found = child->FindChildren(name, true))
                return found;
        }
    }
    return nullptr;
}

WidgetSource* WidgetSource::FindWidget(CStr path)
{
    const char* p = path.cstr() ? path.cstr() : "";
    WidgetSource* current = this;
    if (!*p)
        return current;
    for (;;) {
        const char* dot = std::strchr(p, '.');
        const size_t length = dot ? static_cast<size_t>(dot - p) : std::strlen(p);
        WidgetSource* found = current;
        while (found) {
            const char* name = found->GetName().cstr();
            if (std::strncmp(name, p, length) == 0 && std::strlen(name) >= length)
                break;
            found = found->m_pSibling;
        }
        if (!found || !dot)
            return found;
        current = found->m_pChildren;
        p = dot + 1;
        if (!*p)
            return current;
    }
}

WidgetSource* WidgetSource::CloneInto(WidgetSource* parent, bool deep) const
{
    auto* clone = new WidgetSource(GetClass());
    if (!clone)
        return nullptr;
    CopyData(clone);
    if (parent)
        parent->AddChild(clone);
    if (deep) {
        for (const WidgetSource* child = m_pChildren; child; child = child->m_pSibling)
            child->CloneInto(clone, true);
    }
    return clone;
}

WidgetSource* WidgetSource::Clone(bool deep) const
{
    return CloneInto(nullptr, deep);
}

} // namespace qlr
