// A node of a tree of spaces, each carrying a reverb environment index. The
// shape (IsInside) comes from the classes that derive from it. Nodes own no
// links: whoever creates the volumes deletes them, removing each from its
// parent first.
#pragma once
#include "common/qlr_memory.h"
#include "math/qlr_vector.h"

namespace qlr {

class QLR_API XEnvironmentVolume {
public:
    QLR_MEMORY_OPERATORS
    static constexpr uint NO_ENVIRONMENT = 0xFFFFFFFFu;

    XEnvironmentVolume() = default;
    // Copies take all four fields, links included.
    XEnvironmentVolume(const XEnvironmentVolume&) = default;
    XEnvironmentVolume& operator=(const XEnvironmentVolume&) = default;

    virtual bool IsInside(const Vector3&) const { return false; }
    virtual ~XEnvironmentVolume() = default;

    uint GetEnvironment() const { return m_iEnvironment; }
    void SetEnvironment(uint index) { m_iEnvironment = index; }
    XEnvironmentVolume* GetChildren() const { return m_pFirstChild; }
    XEnvironmentVolume* GetSibling() const { return m_pNextSibling; }
    XEnvironmentVolume* GetParent() const { return m_pParent; }

    // Appends the child at the end of this node's children, taking it from
    // the parent it had (its own children stay with it).
    void AddChild(XEnvironmentVolume* child);
    // Unlinks a child of this node; any other node is left alone.
    void RemoveChild(XEnvironmentVolume* child);

    // The volume reached by descending from this one, at each level into the
    // first child that holds the point, and its environment index.
    const XEnvironmentVolume* FindVolume(const Vector3& point) const;
    uint GetEnvironmentAt(const Vector3& point) const { return FindVolume(point)->GetEnvironment(); }

private:
    XEnvironmentVolume* m_pFirstChild = nullptr;
    XEnvironmentVolume* m_pNextSibling = nullptr;
    XEnvironmentVolume* m_pParent = nullptr;
    uint m_iEnvironment = NO_ENVIRONMENT;
};

} // namespace qlr
