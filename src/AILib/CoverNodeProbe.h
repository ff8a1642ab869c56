// The navigation-node tests with which covers are prepared: whether an
// agent of an object type (its template agent) finds a node of the
// cover world's graph at a point, and where.
#pragma once

#include "math/qlr_vector.h"

class CoverWorld;
class NavGraph;
class NavUnit;

class CoverNodeProbe {
public:
    CoverNodeProbe(const CoverWorld& world, int objectType);

    // Whether there is a graph and a template agent to ask.
    bool IsReady() const { return m_graph && m_agent; }
    // The node found (-1: none), its position in out.
    int Find(const qlr::Vector3& point, float radius, float secondRadius, qlr::Vector3* out = nullptr) const;

private:
    const NavGraph* m_graph;
    const NavUnit* m_agent;
};
