#include "ZeveDed/AI/PathMeshSetUp.h"

#include <cstring>
#include <string>

#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "AILib/Pathfinding/PathMeshGraph.h"
#include "AILib/Pathfinding/PathMeshGraphInstance.h"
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

int PathMeshSetUp::Build(qlr::BaseWorld* world, NavGraphRegistry& registry)
{
    Drop();
    if (!world)
        return 0;
    int instances = 0;
    for (qlr::Entity* entity = world->GetNextEntity(nullptr, nullptr); entity;
         entity = world->GetNextEntity(entity, nullptr)) {
        if (!IsOfClass(*entity, kEntityClass))
            continue;
        qlr::VObject* visual = entity->GetVObject();
        const qlr::MeshObject* model = qlr::MeshObject::SafeCast(visual);
        if (!model)
            continue;
        const char* modelName = model->GetName().cstr() ? model->GetName().cstr() : "";
        for (unsigned i = 0; i < model->GetNumPathMeshes(); ++i) {
            const qlr::XPathMesh* mesh = model->GetPathMesh(i);
            if (!mesh || mesh->points.Count() == 0)
                continue;
            auto [slot, made] = m_graphs.try_emplace({modelName, i});
            if (made) {
                auto graph = std::make_shared<PathMeshGraph>();
                const char* meshName = mesh->name.cstr() ? mesh->name.cstr() : "";
                if (!PathMeshGraph::BuildFromPathMesh(*mesh, *graph, modelName)) {
                    qlr::LogSeamF(3, "WARNING: Failed to build navigation graph from mesh %s(%s)!", modelName, meshName);
                } else if (graph->GetConnectionNodes().empty() && graph->GetAreaNodes().empty()) {
                    qlr::LogSeamF(3, "WARNING: Navigation mesh %s(%s) contains no connection nodes!", modelName,
                                  meshName);
                } else {
                    slot->second.graph = std::move(graph);
                    slot->second.model = visual;
                    visual->AddRef();
                }
            }
            if (!slot->second.graph)
                continue;
            std::unique_ptr<NavGraph> instance =
                PathMeshGraphInstance::CreateInstance(slot->second.graph, &entity->IGetMatrix());
            if (!instance)
                continue;
            const std::string name = std::string("Entity ") + entity->GetClass()->GetName() + " id " +
                                     std::to_string(entity->GetID()) + " name '" +
                                     (entity->GetName() ? entity->GetName() : "") + "'";
            if (registry.Add(name.c_str(), instance, 0))
                ++instances;
        }
    }
    for (auto it = m_graphs.begin(); it != m_graphs.end();)
        it = it->second.graph ? std::next(it) : m_graphs.erase(it);
    registry.UpdateAll();
    qlr::LogSeamF(0, "Path-mesh graphs: %d shared, %d instances", GetSharedCount(), instances);
    return instances;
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
