// A node of an AI route (script class "RouteNode"), one per route point:
// its position and name, whether its point is a utility point, the nodes
// before and after it (null at the ends of an open route) and its route.
// The route owns its nodes.
#pragma once

#include <string>

#include "AILib/NamedAIScriptInstance.h"
#include "math/qlr_vector.h"

class RouteInst;

class RouteNode : public NamedAIScriptInstance {
public:
    // A node of the scripts' own: of no route, at the origin, unnamed.
    RouteNode() = default;
    // A node after the previous one (null: none), which then leads to it.
    RouteNode(qlr::ScriptModule* module, RouteInst* parent, const char* name, const qlr::Vector3& position,
              RouteNode* previous);

    qlr::Vector3 GetPosition() const { return m_position; }
    RouteNode* GetNextNode() const { return m_next; }
    RouteNode* GetPrevNode() const { return m_previous; }
    RouteInst* GetParent() const { return m_parent; }
    const std::string& GetName() const { return m_name; }
    const char* GetNameText() const { return m_name.c_str(); }
    bool IsUtility() const { return m_utility; }
    void SetUtility(bool utility) { m_utility = utility; }

private:
    friend class RouteInst;

    qlr::Vector3 m_position = qlr::Vector3(0.0f, 0.0f, 0.0f);
    RouteNode* m_previous = nullptr;
    RouteNode* m_next = nullptr;
    RouteInst* m_parent = nullptr;
    bool m_utility = false;
    std::string m_name;
};
