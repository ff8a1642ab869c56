// What walks the object index: a query hands the visitor every inner node it
// passes (Enter) and every cell it reaches with the cell's rectangle
// (Visit). Either answers false to stop the query. Visitors live on their
// callers' stack for one query; both operations answer true here.
#pragma once

#include "math/qlr_vector.h"

class ObjectIndexCell;
class ObjectIndexInner;

class QueryVisitor {
public:
    virtual bool Enter(const ObjectIndexInner& node);
    virtual bool Visit(ObjectIndexCell& cell, const qlr::Vector2& min, const qlr::Vector2& max);

protected:
    QueryVisitor() = default;
    QueryVisitor(const QueryVisitor&) = default;
    QueryVisitor& operator=(const QueryVisitor&) = default;
    ~QueryVisitor() = default;
};
