// Takes an obstacle shape out of every cell a query visits that holds it.
#pragma once

#include "AILib/QueryVisitor.h"

class StampShape;

class RemoveFromObstacleList : public QueryVisitor {
public:
    explicit RemoveFromObstacleList(StampShape* shape) : m_pShape(shape) {}

    bool Visit(ObjectIndexCell& cell, const qlr::Vector2& min, const qlr::Vector2& max) override;

private:
    StampShape* m_pShape;
};
