// Set-up of the strategic map's mesh tests: the headless renderer, a
// material system whose one class takes every material (and notes each mesh
// it is asked to draw with its counts), a small pipeline in a frame, and
// the device's lock calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "math/qlr_viewfrustum.h"
#include "plat_gfx9_device.h"
#include "plat_gfx9_record.h"
#include "plat_gfx9_resources.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "script/qlr_scriptcontext.h"
#include "support/shader_root.h"
#include "world/pipeline_fixture.h"
#include "world/qlr_defaultpipeline.h"
#include "world/qlr_entity.h"
#include "world/qlr_visibleentity.h"

namespace strategy_mesh {

// Takes every material of any creation flags; notes "RenderPass:<type>:
// <vertices>:<primitives>" for each mesh drawn.
class AnyClass : public pipeline_fixture::RecordingClass {
public:
    explicit AnyClass(std::vector<std::string>* log) : RecordingClass(log, "strategic"), m_log(log) {}
    bool HasType(qlr::CStr) const override { return true; }
    bool IsCompatible(const qlr::MaterialDescription&) override { return true; }
    void RenderPass(const qlr::MaterialHost*, qlr::PassType, qlr::Material*, qlr::IMesh* mesh, void*) override
    {
        m_log->push_back("RenderPass:" + std::to_string(mesh->primitiveType) + ":" +
                         std::to_string(mesh->vertexCount) + ":" + std::to_string(mesh->primitiveCount));
    }

private:
    std::vector<std::string>* m_log;
};

// An engine entity showing an object, let go of it before it goes.
struct ShowingEntity {
    qlr::Entity* entity = new qlr::Entity();
    explicit ShowingEntity(qlr::VObject* object) { entity->SetObject(object, "mesh"); }
    ~ShowingEntity()
    {
        entity->SetObject(nullptr, nullptr);
        delete entity;
    }
    ShowingEntity(const ShowingEntity&) = delete;
    ShowingEntity& operator=(const ShowingEntity&) = delete;
};

class MeshTest : public ::testing::Test, protected ShaderRoot {
protected:
    // The materials the tests name.
    static constexpr const char* Material = "gui/strategic/test";

    void SetUp() override
    {
        ShaderRoot::Make();
        renderer->SetCurrent();
        device()->SetCallLogCapacity(4096);
        materials = qlr::CreateMaterialSystem(nullptr, nullptr, false);
        ASSERT_NE(materials, nullptr);
        auto* cls = new AnyClass(&drawn);
        materials->AddMaterialClass(cls);
        for (const char* name : {Material, "gui/strategic/gridline", "gui/strategic/gridlinefine"}) {
            qlr::Material* m = materials->GetMaterial(qlr::CStr(name));
            ASSERT_TRUE(m->SetMaterialClass(cls));
            m->Finalize();
        }
        pipeline = new qlr::DefaultPipeline(renderer, pipeline_fixture::SmallDescription(16, 16, 16));
        pipeline->SetTargetExtents(800.0f, 600.0f);
        pipeline->BeginFrame(nullptr, qlr::RENDER_NORMAL, 0, qlr::ViewFrustum());
        // Entities live in the memory of a script context.
        scriptPool = qlr::CreateStaticBuffer(1 << 20, 0);
        ASSERT_NE(scriptPool, nullptr);
        script = new qlr::ScriptContext(scriptPool);
        ASSERT_TRUE(script->IsInitialized());
        // What the set-up itself made is not the tests'.
        device()->ClearRecords();
    }
    void TearDown() override
    {
        delete script;
        delete scriptPool;
        delete pipeline;
        delete materials;
        Free();
    }
    plat::gfx9::Device* device() const { return renderer->GetDXDevice(); }

    // The lock calls of the device's log: (bytes, flags).
    std::vector<std::pair<uint32_t, uint32_t>> Locks() const
    {
        std::vector<std::pair<uint32_t, uint32_t>> locks;
        for (const plat::gfx9::CallRecord& record : device()->GetCallLog())
            if (record.call == plat::gfx9::Call::LockBuffer)
                locks.push_back({record.args[2], record.args[3]});
        return locks;
    }
    // The calls of one kind in the device's log, their arguments.
    std::vector<std::vector<uint32_t>> Calls(plat::gfx9::Call call) const
    {
        std::vector<std::vector<uint32_t>> out;
        for (const plat::gfx9::CallRecord& record : device()->GetCallLog())
            if (record.call == call)
                out.emplace_back(record.args, record.args + 6);
        return out;
    }
    // The first `count` vertices or indices the device holds for a buffer.
    template <class T, class Buffer> static std::vector<T> Contents(const Buffer* buffer, uint32_t count)
    {
        const auto* first = reinterpret_cast<const T*>(buffer->GetD3DBuffer()->Bits());
        return std::vector<T>(first, first + count);
    }
    // The pipeline's filed entries of the ambient sets.
    std::vector<qlr::SetEntry> AmbientEntries()
    {
        std::vector<qlr::SetEntry> out;
        for (qlr::uint g = 0; g < qlr::Pipeline::MAX_SORT_NUM; ++g)
            for (const qlr::SetEntry& e : pipeline->GetAmbientSet(g).entries)
                out.push_back(e);
        return out;
    }
    // Draws the pipeline's ambient sets through the material class; answers
    // the class's notes.
    std::vector<std::string> DrawAmbient()
    {
        drawn.clear();
        for (qlr::uint g = 0; g < qlr::Pipeline::MAX_SORT_NUM; ++g)
            if (pipeline->GetAmbientSet(g).entries.Count())
                pipeline->DrawSet(qlr::PASS_AMBIENT, pipeline->GetAmbientSet(g), nullptr);
        return pipeline_fixture::Only(drawn, "RenderPass");
    }
    static qlr::TVisibleEntity Visible(qlr::Entity* entity)
    {
        qlr::TVisibleEntity visible;
        visible.entity = entity;
        return visible;
    }

    qlr::MaterialSystem* materials = nullptr;
    qlr::DefaultPipeline* pipeline = nullptr;
    std::vector<std::string> drawn;
    qlr::StaticBuffer* scriptPool = nullptr;
    qlr::ScriptContext* script = nullptr;
};

} // namespace strategy_mesh
