// What the particle fuzz programs share: the particle material classes over
// a headless renderer, the materials effect files name ("fx/spark",
// "fx/dot", "fx/trail", and "fx/tiles" of 4 × 2 tiles), the parameter
// textures, and a log that keeps nothing.
#pragma once
#include <cstdlib>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclasses.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matparticle.h"
#include "particles/qlr_emitortexturegraph.h"
#include "render/qlr_irenderer.h"

#include "../tests/support/render_fixture.h"

namespace fuzz_particles {

struct Setup {
    render_fixture::FakeEngine engine{""};
    qlr::StaticBuffer* pool = qlr::CreateStaticBuffer(1 << 20, qlr::SBF_THREADSAFE);
    qlr::IRenderer* renderer = nullptr;
    qlr::MaterialSystem* system = nullptr;
    qlr::EmitorTextureGraph* graph = nullptr;
    qlr::Material* materials[4] = {};
    // Each material's clone for each usage (16, 32, 64) that has one: what
    // the effects take references on.
    std::vector<qlr::Material*> clones;

    Setup()
    {
        qlr::g_pStatic = pool;
        qlr::SetLogSeamSink([](int, const char*, void*) {}, nullptr);
        renderer = render_fixture::NewRenderer();
        if (!renderer || !(system = qlr::CreateMaterialSystem(renderer, nullptr, false)))
            std::abort();
        for (const char* row : {"MatParticle", "MatParticleSprite", "MatParticlePoint", "MatParticleStreak"})
            if (qlr::RegisterEngineMaterialClass(system, row) != qlr::ClassRegistration::Registered)
                std::abort();
        const struct {
            const char* name;
            const char* cls;
            int tiles;
        } rows[] = {{"fx/spark", "ParticleSprite", 1},
                    {"fx/dot", "ParticlePoint", 1},
                    {"fx/trail", "ParticleStreak", 1},
                    {"fx/tiles", "ParticleSprite", 4}};
        for (int i = 0; i < 4; ++i) {
            qlr::Material* m = system->GetMaterial(qlr::CStr(rows[i].name));
            if (!m || !m->SetMaterialClass(system->FindMaterialClass(qlr::CStr(rows[i].cls))))
                std::abort();
            m->SetInteger(qlr::MatParticle::MV_TILE_U, rows[i].tiles);
            m->SetInteger(qlr::MatParticle::MV_TILE_V, rows[i].tiles > 1 ? 2 : 1);
            m->Finalize();
            materials[i] = m;
            for (qlr::uint usage : {16u, 32u, 64u})
                if (qlr::Material* clone = system->FindMaterialClone(qlr::CStr(rows[i].name), usage))
                    clones.push_back(clone);
        }
        graph = new qlr::EmitorTextureGraph(renderer);
        qlr::EmitorTextureGraph::SetCurrent(graph);
    }
};

inline Setup& Get()
{
    static Setup* setup = new Setup();
    return *setup;
}

} // namespace fuzz_particles
