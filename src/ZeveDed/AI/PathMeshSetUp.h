// The world AI's graphs of the models' path meshes, set up after the
// world's navigation: every entity of the script class
// "NonInteractiveEntity" whose visual object is a mesh model gets one
// instance of a graph per path mesh of the model that has vertices, placed
// by the entity's matrix, given the entity's standalone request and added
// to the path registry (under "Entity <class> id <id> name '<name>'"),
// which attaches it to the graph under it or refuses it. A mesh is built
// once, by model and mesh index, and its graph is shared by every entity
// that shows the model; the set-up holds the model while the graph lives.
// A graph with neither connection nor area nodes is kept only for an
// entity that asks for a standalone graph. Then an entity of the classes
// "TreeModel" or "SModel" without entity flag 0x80000 is stamped into the
// height grid given (the last terrain's). What was made is told in the log
// as "Path-mesh graphs: N shared, M instances".
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "math/qlr_matrix.h"

namespace qlr {
class BaseWorld;
class VObject;
struct XPathMesh;
} // namespace qlr
class HeightGrid;
class NavGraphRegistry;
class PathMeshGraph;
class PathMeshGraphInstance;

class PathMeshSetUp {
public:
    static constexpr const char* kEntityClass = "NonInteractiveEntity";

    PathMeshSetUp() = default;
    ~PathMeshSetUp();
    PathMeshSetUp(const PathMeshSetUp&) = delete;
    PathMeshSetUp& operator=(const PathMeshSetUp&) = delete;

    static constexpr const char* kStampedClasses[] = {"TreeModel", "SModel"};
    static constexpr unsigned kNoStampFlag = 0x80000;

    // Answers the instances the registry took. The height grid (null:
    // none) takes the stamps.
    int Build(qlr::BaseWorld* world, NavGraphRegistry& registry, HeightGrid* heightGrid = nullptr);
    // One entity's instance of the model's mesh: the graph cached for the
    // model's name and mesh index, built on the first call (null, with a
    // level-3 warning, when it does not build, or when it has no connection
    // or area nodes and the entity does not ask for a standalone graph),
    // placed by the matrix (which must outlive the instance) and given the
    // standalone flag. The model (null: none) is held while the graph is
    // cached.
    std::unique_ptr<PathMeshGraphInstance> BuildMeshGraph(const char* modelName, unsigned meshIndex,
                                                          const qlr::XPathMesh& mesh, bool standalone,
                                                          const qlr::Matrix43& matrix, qlr::VObject* model);
    // Lets the graphs and their models go; after the registry whose
    // instances hold the graphs is gone.
    void Drop();

    int GetSharedCount() const { return static_cast<int>(m_graphs.size()); }

private:
    struct Entry {
        std::shared_ptr<PathMeshGraph> graph;
        qlr::VObject* model = nullptr;
    };
    // By model name and mesh index; a mesh that did not build keeps a null
    // graph.
    std::map<std::pair<std::string, unsigned>, Entry> m_graphs;
};
