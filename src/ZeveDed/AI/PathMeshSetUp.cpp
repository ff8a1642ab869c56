#include "ZeveDed/AI/PathMeshSetUp.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "AILib/Pathfinding/HeightGrid.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "AILib/Pathfinding/PathMeshGraph.h"
#include "AILib/Pathfinding/PathMeshGraphInstance.h"
#include "ZeveDed/Entities/NonInteractiveEntity.h"
#include "core/qlr_logseam.h"
#include "models/qlr_meshobject.h"
#include "script/qlr_scriptclass.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"

namespace {

bool IsOfClass(const qlr::Entity& entity, const char* name)
{
    for (const qlr::Class* c = entity.GetClass(); c; c = c->GetSuper())
        if (c->GetName() && std::strcmp(c->GetName(), name) == 0)
            return true;
    return false;
}

} // namespace

PathMeshSetUp::~PathMeshSetUp()
{
    Drop();
}

int PathMeshSetUp::Build(qlr::BaseWorld* world, NavGraphRegistry& registry, HeightGrid* heightGrid)
{
    Drop();
    if (!world)
        return 0;
    int instances = 0;
    int stamped = 0;
    for (qlr::Entity* entity = world->GetNextEntity(nullptr, nullptr); entity;
         entity = world->GetNextEntity(entity, nullptr)) {
        if (!IsOfClass(*entity, kEntityClass))
            continue;
        qlr::VObject* visual = entity->GetVObject();
        const qlr::MeshObject* model = qlr::MeshObject::SafeCast(visual);
        if (!model)
            continue;
        const char* modelName = model->GetName().cstr() ? model->GetName().cstr() : "";
        const auto* placed = dynamic_cast<const game::NonInteractiveEntity*>(entity);
        const bool standalone = placed && placed->WantsStandaloneNavGraph();
        for (unsigned i = 0; i < model->GetNumPathMeshes(); ++i) {
            const qlr::XPathMesh* mesh = model->GetPathMesh(i);
            if (!mesh || mesh->points.Count() == 0)
                continue;
            std::unique_ptr<NavGraph> instance =
                BuildMeshGraph(modelName, i, *mesh, standalone, entity->IGetMatrix(), visual);
            if (!instance)
                continue;
            const std::string name = std::string("Entity ") + entity->GetClass()->GetName() + " id " +
                                     std::to_string(entity->GetID()) + " name '" +
                                     (entity->GetName() ? entity->GetName() : "") + "'";
            if (registry.Add(name.c_str(), instance, 0))
                ++instances;
        }
        if (heightGrid && !(entity->GetFlags() & kNoStampFlag) &&
            std::any_of(std::begin(kStampedClasses), std::end(kStampedClasses),
                        [&](const char* cls) { return IsOfClass(*entity, cls); })) {
            heightGrid->StampEntity(entity, true);
            ++stamped;
        }
    }
    for (auto it = m_graphs.begin(); it != m_graphs.end();)
        it = it->second.graph ? std::next(it) : m_graphs.erase(it);
    registry.UpdateAll();
    qlr::LogSeamF(0, "Path-mesh graphs: %d shared, %d instances", GetSharedCount(), instances);
    if (heightGrid)
        qlr::LogSeamF(0, "Path-mesh set-up: %d models stamped into the height grid", stamped);
    return instances;
}

std::unique_ptr<PathMeshGraphInstance> PathMeshSetUp::BuildMeshGraph(const char* modelName, unsigned meshIndex,
                                                                      const qlr::XPathMesh& mesh, bool standalone,
                                                                      const qlr::Matrix43& matrix,
                                                                      qlr::VObject* model)
{
    if (!modelName)
        modelName = "";
    auto found = m_graphs.find({modelName, meshIndex});
    if (found == m_graphs.end()) {
        auto graph = std::make_shared<PathMeshGraph>();
        const char* meshName = mesh.name.cstr() ? mesh.name.cstr() : "";
        // A mesh that does not build is told by the graph's builder.
        if (!PathMeshGraph::BuildFromPathMesh(mesh, *graph, modelName)) {
            m_graphs.try_emplace({modelName, meshIndex});
            return nullptr;
        }
        if (!standalone && graph->GetConnectionNodes().empty() && graph->GetAreaNodes().empty()) {
            // Not cached: an entity that asks for a standalone graph still
            // gets one.
            qlr::LogSeamF(3, "WARNING: Navigation mesh %s(%s) contains no connection nodes!", modelName, meshName);
            return nullptr;
        }
        Entry entry;
        entry.graph = std::move(graph);
        if (model) {
            entry.model = model;
            model->AddRef();
        }
        found = m_graphs.emplace(std::make_pair(std::string(modelName), meshIndex), std::move(entry)).first;
    }
    if (!found->second.graph)
        return nullptr;
    std::unique_ptr<PathMeshGraphInstance> instance =
        PathMeshGraphInstance::CreateInstance(found->second.graph, &matrix);
    if (instance)
        instance->SetStandalone(standalone);
    return instance;
}

void PathMeshSetUp::Drop()
{
    for (auto& [key, entry] : m_graphs) {
        entry.graph.reset();
        if (entry.model)
            entry.model->Release();
    }
    m_graphs.clear();
}
