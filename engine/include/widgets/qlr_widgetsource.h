// One node of a layout: the values a layout set for the properties of its
// widget class, a name, and the child nodes in the order added. A parent
// owns its children.
#pragma once
#include "resources/qlr_basesource.h"
#include "widgets/qlr_widgetclass.h"

namespace qlr {

class QLR_API WidgetSource : public BaseSource {
public:
    explicit WidgetSource(const WidgetClass* cls);
    // Leaves the parent's list and deletes the children.
    ~WidgetSource() override;
    WidgetSource(const WidgetSource&) = delete;
    WidgetSource& operator=(const WidgetSource&) = delete;

    const WidgetClass* GetClass() const { return static_cast<const WidgetClass*>(BaseSource::GetClass()); }
    WidgetSource* GetParent() const { return m_pParent; }
    WidgetSource* GetChildren() const { return m_pChildren; }
    WidgetSource* GetSibling() const { return m_pSibling; }

    // Appends; a former parent keeps its link.
    void AddChild(WidgetSource* child);
    void RemoveChild(WidgetSource* child);
    // The first child of that name; recursive searches a child's subtree
    // before the next child.
    WidgetSource* FindChildren(CStr name, bool recursive) const;
    // The first path segment names this source or a following sibling.
    WidgetSource* FindWidget(CStr path);
    // Same class, name and set values; deep clones the children too.
    WidgetSource* Clone(bool deep) const;

private:
    WidgetSource* CloneInto(WidgetSource* parent, bool deep) const;

    WidgetSource* m_pParent = nullptr;
    WidgetSource* m_pChildren = nullptr;
    WidgetSource* m_pSibling = nullptr;
};

} // namespace qlr
