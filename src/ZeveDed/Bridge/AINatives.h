// The natives the AI scripts ("scripts/AI.c") call as free functions: the
// debug drawing (which draws nothing and answers -1), the navigation's
// closest reachable point and path test for an agent (the scripts' AI
// "Object"), the route table's look-up by name, the actions and groups the
// scripts make ("UnitAction" and "MultiObjectHandler" objects; null when
// one cannot be made), the list the global widget shows, and the unit
// widget's write (which has no effect). Link binds the actions' class, the
// AI's weapon records ("AIWeapon"), the classes of the route objects and
// waypoints the AI makes from the world ("RouteInst", "RouteNode",
// "WPInst"; the AI library's set-up binds their natives, and the handler
// classes with theirs), and the natives in the AI's module.
#pragma once

#include "math/qlr_vector.h"

namespace qlr {
class Instance;
class ScriptModule;
} // namespace qlr

namespace game {
class EntityAI;
} // namespace game

class MultiObjectHandler;
class AIScriptAction;
class RouteInst;

namespace ainatives {

int DrawPoint(const qlr::Vector3& point, int colour, float size);
int DrawLine(const qlr::Vector3& from, const qlr::Vector3& to, int colour, float size);
// The closest point the agent reaches within the radius of the position;
// the zero vector when none is (or without an AI).
qlr::Vector3 FindClosestReachable(const qlr::Vector3& position, float radius, qlr::Instance* agent);
// Whether the agent's unit finds a way from where it stands to the target;
// false for an agent without a unit, or without an AI.
bool CanPath(qlr::Instance* agent, const qlr::Vector3& target);
qlr::Instance* FindRouteByName(const char* name);
// An assist action and a help action for the object's unit, an attack on
// it (the number is the part aimed at), a carrier landing; an action for an
// object without a unit is null.
AIScriptAction* CreateAssistAction(qlr::Instance* object);
AIScriptAction* CreateHelpAction(qlr::Instance* object);
AIScriptAction* CreateAttackAction(qlr::Instance* object, int number);
AIScriptAction* CreateCarrierLandAction();
// A move to the point, a direct move to it, and a route following from the
// start node up to the end node (nodes by their place in the route; one
// outside it is none). A route action without a route ends at once.
AIScriptAction* CreateMovementAction(const qlr::Vector3& point);
AIScriptAction* CreateIMovementAction(const qlr::Vector3& point);
AIScriptAction* CreateRouteFollowAction(RouteInst* route, int forward, int flag, int startNode, int endNode);
// An empty group, owned by the AI manager as one of its top-level handlers;
// null without an AI manager.
MultiObjectHandler* CreateEmptyGroup();
void ShowInGlobalWidget(MultiObjectHandler* list);
// Writes nothing: the unit widget's write has no effect.
void WriteToUnitWidget(int unit, int line, int value);

// The agent's two size parameters for the path test: its unit's width (the
// larger side of its box in the plane) and height.
void AgentSize(const game::EntityAI* agent, float& width, float& height);

void Link(qlr::ScriptModule* module);

// The AI object's handler takes an action the scripts made (append and
// replace as AIObjectAccess::PlanAction takes them); anything that is not
// a "UnitAction" object holding an action is passed over.
void PlanAction(game::EntityAI& object, qlr::Instance* action, bool append, bool replace);
// Links Object.PlanAction in the module whose "Object" is bound to the AI
// objects.
void LinkObjectPlanning(qlr::ScriptModule* module);

} // namespace ainatives
