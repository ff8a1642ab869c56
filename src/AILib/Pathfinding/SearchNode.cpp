#include "AILib/Pathfinding/SearchNode.h"

#include <new>

#include "common/qlr_memoryallocator.h"

SearchNode* SearchNode::Create(const NodeRef& node, SearchNode* parent)
{
    void* block = qlr::g_SmallBlockAllocator.AllocBlock(sizeof(SearchNode));
    if (!block)
        return nullptr;
    SearchNode* created = new (block) SearchNode();
    created->node = node;
    created->parent = parent;
    return created;
}

void SearchNode::Destroy(SearchNode* node)
{
    if (!node)
        return;
    node->~SearchNode();
    qlr::g_SmallBlockAllocator.FreeBlock(node);
}
