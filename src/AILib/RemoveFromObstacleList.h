// Takes an obstacle shape out of every cell a query visits that holds it.
#pragma once

#include "AILib/QueryVisitor.h"

class NavShape;

class RemoveFromObstacleList : public QueryVisitor {
public:
    explicit RemoveFromObstacleList(NavShape* shape) : m_pShape(shape) {}

    bool Visit(ObjectIndexCell& cell, const qlr::Vector2& min, const qlr::Vector2& max) override;

private:
    NavShape* m_pShape;
};
