// One entry of a neighbour list: from a graph's node to a node (of the same
// or another graph), at a cost. Neighbour lists hold room for 64.
#pragma once

#include "AILib/Pathfinding/NeighbourLink.h"

using NavEdge = NeighbourLink;
