// Files an obstacle shape in every cell a query visits (once per cell).
#pragma once

#include "AILib/QueryVisitor.h"

class NavShape;

class AddToObstacleList : public QueryVisitor {
public:
    explicit AddToObstacleList(NavShape* shape) : m_pShape(shape) {}

    bool Visit(ObjectIndexCell& cell, const qlr::Vector2& min, const qlr::Vector2& max) override;

private:
    NavShape* m_pShape;
};
