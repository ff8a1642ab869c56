// A character's face without a test framework, for the fuzz program and the
// benchmark of the lip-sync player: a script context with the game's root
// entity class, an animation system, a material system holding "wood", a
// resource manager, and one entity showing a writer-made model whose nodes
// and morph targets the caller names. The stage lives for the whole program.
#pragma once
#include <string>
#include <vector>

#include "ZeveDed/Bridge/GameEntityClass.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "materials/qlr_materialsystem.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_meshobject.h"
#include "../models/xob6_writer.h"
#include "resources/qlr_resourcemanager.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_baseworld.h"

namespace face_stage {

// Nodes in a chain from the first, each a quarter unit above its parent,
// and the morph targets in the order given.
inline xob6::Model FaceModel(const std::vector<std::string>& nodes, const std::vector<std::string>& morphs)
{
    xob6::Model m;
    m.nodes.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        m.nodes[i].name = m.Name(nodes[i]);
        m.nodes[i].translation[2] = 0.25f;
        if (i + 1 < nodes.size())
            m.nodes[i].child = static_cast<uint16_t>(i + 1);
    }
    for (const std::string& morph : morphs)
        m.morphNames.push_back(m.Name(morph));
    xob6::Lod lod;
    lod.meshes.push_back(xob6::Quad(m, "wood"));
    m.lods.push_back(lod);
    return m;
}

struct FaceStage {
    qlr::StaticBuffer* pool = nullptr;
    qlr::ScriptContext* context = nullptr;
    GameEntityClass* entityClass = nullptr;
    qlr::AnimationSystem* animation = nullptr;
    qlr::IResourceManager* manager = nullptr;
    qlr::MeshObject* face = nullptr;
    qlr::Entity* entity = nullptr;

    // The string pool (g_pStatic) and the file system are the caller's; a
    // caller that loads skeletons does so before Show.
    FaceStage()
    {
        if (!qlr::g_pStatic)
            qlr::g_pStatic = qlr::CreateStaticBuffer(1 << 20, 0);
        pool = qlr::g_pStatic;
        context = new qlr::ScriptContext(pool);
        MakeCurrent();
        entityClass = new GameEntityClass(context, "GameEntity", GameEntityClass::NATIVE_SIZE, nullptr);
        animation = new qlr::AnimationSystem();
        animation->SetCurrent();
        auto* materials = new qlr::IMaterialSystem(nullptr);
        materials->SetCurrent();
        materials->GetMaterial("wood");
        manager = new qlr::IResourceManager();
        manager->SetCurrent();
    }
    void MakeCurrent() const
    {
        qlr::ScriptContext::m_pCurrent = context;
        qlr::BaseWorld::m_pCurrent = nullptr;
    }
    // Loads the model and shows it on a new entity; false when either fails.
    bool Show(const xob6::Model& model)
    {
        const xob6::Bytes bytes = xob6::Write(model);
        qlr::CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
        face = new qlr::MeshObject();
        if (!face->Load(&stream))
            return false;
        entity = static_cast<qlr::Entity*>(entityClass->New(nullptr));
        return entity && entity->SetObject(face, "");
    }
};

} // namespace face_stage
