// Where a unit stands on a route it follows: the unit's AI object, the node
// it heads for (null once it has run off an open route's end) and the
// direction it walks the route in (next links forward, previous links
// backward). The route's advance step moves it.
#pragma once

class Object;
class RouteNode;

struct RouteCursor {
    Object* owner = nullptr;
    RouteNode* node = nullptr;
    bool forward = true;
};
