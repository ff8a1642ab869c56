// Takes an AI object out of every cell a query visits that holds it.
#pragma once

#include "AILib/QueryVisitor.h"

class Object;

class RemoveFromObjectList : public QueryVisitor {
public:
    explicit RemoveFromObjectList(Object* object) : m_pObject(object) {}

    bool Visit(ObjectIndexCell& cell, const qlr::Vector2& min, const qlr::Vector2& max) override;

private:
    Object* m_pObject;
};
