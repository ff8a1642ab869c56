#include "AILib/RouteNode.h"

RouteNode::RouteNode(qlr::ScriptModule* module, RouteInst* parent, const char* name, const qlr::Vector3& position,
                     RouteNode* previous)
    : NamedAIScriptInstance(module, "RouteNode"), m_position(position), m_previous(previous), m_parent(parent),
      m_name(name ? name : "")
{
    if (previous)
        previous->m_next = this;
}
