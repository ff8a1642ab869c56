// An inner node of the object index: a child per quadrant, null until the
// build makes one.
#pragma once

#include "AILib/ObjectIndexNode.h"

class ObjectIndexInner : public ObjectIndexNode {
public:
    static constexpr int kQuadrants = 4;

    ObjectIndexInner() : ObjectIndexNode(false) {}
    ~ObjectIndexInner() = default;
    ObjectIndexInner(const ObjectIndexInner&) = delete;
    ObjectIndexInner& operator=(const ObjectIndexInner&) = delete;

    ObjectIndexNode* GetChild(int quadrant) const { return m_children[quadrant]; }
    void SetChild(int quadrant, ObjectIndexNode* child) { m_children[quadrant] = child; }

private:
    ObjectIndexNode* m_children[kQuadrants] = {nullptr, nullptr, nullptr, nullptr};
};
