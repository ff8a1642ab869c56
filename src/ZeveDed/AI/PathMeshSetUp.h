// The world AI's graphs of the models' path meshes, set up after the
// world's navigation: every entity of the script class
// "NonInteractiveEntity" whose visual object is a mesh model gets one
// instance of a graph per path mesh of the model that has vertices, placed
// by the entity's matrix and added to the path registry (under "Entity
// <class> id <id> name '<name>'"), which attaches it to the graph under it
// or refuses it. A mesh is built once, by model and mesh index, and its
// graph is shared by every entity that shows the model; the set-up holds
// the model while the graph lives. What was made is told in the log as
// "Path-mesh graphs: N shared, M instances".
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace qlr {
class BaseWorld;
class VObject;
} // namespace qlr
class NavGraphRegistry;
class PathMeshGraph;

class PathMeshSetUp {
public:
    static constexpr const char* kEntityClass = "NonInteractiveEntity";

    PathMeshSetUp() = default;
    ~PathMeshSetUp();
    PathMeshSetUp(const PathMeshSetUp&) = delete;
    PathMeshSetUp& operator=(const PathMeshSetUp&) = delete;

    // Answers the instances the registry took.
    int Build(qlr::BaseWorld* world, NavGraphRegistry& registry);
    // Lets the graphs and their models go; after the registry whose
    // instances hold the graphs is gone.
    void Drop();

    int GetSharedCount() const { return static_cast<int>(m_graphs.size()); }

private:
    struct Entry {
        std::shared_ptr<PathMeshGraph> graph;
        qlr::VObject* model = nullptr;
    };
    // By model name and mesh index; a mesh that was refused keeps a null
    // graph.
    std::map<std::pair<std::string, unsigned>, Entry> m_graphs;
};
