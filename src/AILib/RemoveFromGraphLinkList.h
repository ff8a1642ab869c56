// Takes every copy of a shape's link to a navigation graph out of the cells
// a query visits (the last link of a list fills each gap).
#pragma once

#include "AILib/Pathfinding/ShapeGraphLink.h"
#include "AILib/QueryVisitor.h"

class RemoveFromGraphLinkList : public QueryVisitor {
public:
    explicit RemoveFromGraphLinkList(const ShapeGraphLink& link) : m_link(link) {}

    bool Visit(ObjectIndexCell& cell, const qlr::Vector2& min, const qlr::Vector2& max) override;

private:
    ShapeGraphLink m_link;
};
