// Files an obstacle shape in every cell a query visits (once per cell).
#pragma once

#include "AILib/QueryVisitor.h"

class StampShape;

class AddToObstacleList : public QueryVisitor {
public:
    explicit AddToObstacleList(StampShape* shape) : m_pShape(shape) {}

    bool Visit(ObjectIndexCell& cell, const qlr::Vector2& min, const qlr::Vector2& max) override;

private:
    StampShape* m_pShape;
};
