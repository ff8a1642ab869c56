// The world the physics benchmarks step: a script context, an engine world
// of the given bounds and cell size and the Bullet manager, made current,
// with one cloned physics material. The log's warnings and errors go to
// stderr under the program's name, or nowhere when quiet.
#pragma once
#include <cstdio>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "physics/qlr_bulletmanager.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_world.h"

namespace benchscene {

inline const char*& ProgramName()
{
    static const char* name = "bench";
    return name;
}

inline void PrintWarnings(int level, const char* text, void*)
{
    if (level >= 3)
        std::fprintf(stderr, "%s: %s\n", ProgramName(), text);
}

inline void Quiet(int, const char*, void*) {}

struct BulletScene {
    qlr::StaticBuffer* pool = qlr::CreateStaticBuffer(1 << 20, 0);
    qlr::ScriptContext* context = new qlr::ScriptContext(pool);
    qlr::World* world = new qlr::World();
    qlr::BulletManager* manager = new qlr::BulletManager();
    qlr::BulletPhysicsMaterial* material = nullptr;

    BulletScene(const char* program, const char* worldName, const qlr::AAB& bounds, const qlr::Vector3& cell,
                bool quiet = false)
    {
        ProgramName() = program;
        qlr::ScriptContext::m_pCurrent = context;
        qlr::SetLogSeamSink(quiet ? Quiet : PrintWarnings, nullptr);
        // Interned names (materials, bones) live in the engine's string
        // pool, as the engine's own context sets it.
        qlr::g_pStatic = pool;
        world->Create(qlr::CStr(worldName), bounds, cell, 0xFFFFFF, nullptr, 0, false);
        world->SetCurrent();
        manager->SetCurrent();
        material = manager->CloneMaterial(qlr::CStr("material/bench"), 0, nullptr);
    }
};

} // namespace benchscene
