// A link from one own node of a graph to a node of another graph that is
// not attached to it (both are sub-graphs of one container).
#pragma once

class NavGraph;

struct NavPeerLink {
    NavGraph* graph = nullptr;
    int node = -1;
};
