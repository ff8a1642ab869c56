#include "sound/qlr_xenvironmentvolume.h"

namespace qlr {

void XEnvironmentVolume::AddChild(XEnvironmentVolume* child)
{
    // A node cannot become a child of itself or of one of its own children.
    for (const XEnvironmentVolume* node = this; node; node = node->m_pParent) {
        if (node == child || !child)
            return;
    }
    if (child->m_pParent)
        child->m_pParent->RemoveChild(child);
    child->m_pParent = this;
    child->m_pNextSibling = nullptr;
    XEnvironmentVolume** link = &m_pFirstChild;
    while (*link)
        link = &(*link)->m_pNextSibling;
    *link = child;
}

void XEnvironmentVolume::RemoveChild(XEnvironmentVolume* child)
{
    for (XEnvironmentVolume** link = &m_pFirstChild; *link; link = &(*link)->m_pNextSibling) {
        if (*link == child) {
            *link = child->m_pNextSibling;
            child->m_pNextSibling = nullptr;
            child->m_pParent = nullptr;
            return;
        }
    }
}

const XEnvironmentVolume* XEnvironmentVolume::FindVolume(const Vector3& point) const
{
    const XEnvironmentVolume* volume = this;
    for (;;) {
        const XEnvironmentVolume* inside = nullptr;
        for (const XEnvironmentVolume* child = volume->m_pFirstChild; child && !inside; child = child->m_pNextSibling) {
            if (child->IsInside(point))
                inside = child;
        }
        if (!inside)
            return volume;
        volume = inside;
    }
}

} // namespace qlr
