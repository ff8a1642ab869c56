// Appends a shape's link to a navigation graph to every cell a query visits.
#pragma once

#include "AILib/Pathfinding/ShapeGraphLink.h"
#include "AILib/QueryVisitor.h"

class AddToGraphLinkList : public QueryVisitor {
public:
    explicit AddToGraphLinkList(const ShapeGraphLink& link) : m_link(link) {}

    bool Visit(ObjectIndexCell& cell, const qlr::Vector2& min, const qlr::Vector2& max) override;

private:
    ShapeGraphLink m_link;
};
