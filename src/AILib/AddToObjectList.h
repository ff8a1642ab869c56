// Files an AI object, with its filed box, in every cell a query visits (once
// per cell).
#pragma once

#include "AILib/QueryVisitor.h"

class Object;

class AddToObjectList : public QueryVisitor {
public:
    explicit AddToObjectList(Object* object) : m_pObject(object) {}

    bool Visit(ObjectIndexCell& cell, const qlr::Vector2& min, const qlr::Vector2& max) override;

private:
    Object* m_pObject;
};
