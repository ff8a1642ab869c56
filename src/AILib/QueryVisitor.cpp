#include "AILib/QueryVisitor.h"

bool QueryVisitor::Enter(const ObjectIndexInner&)
{
    return true;
}

bool QueryVisitor::Visit(ObjectIndexCell&, const qlr::Vector2&, const qlr::Vector2&)
{
    return true;
}
