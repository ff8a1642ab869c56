// The string pool and the log every material test fixture (and the material
// file fuzz program) sets up: Install puts a fresh pool in place of
// g_pStatic and a log sink that keeps each line as "<level>:<text>"; Remove
// puts back the pool and the sink it replaced and deletes its pool. A
// fixture derives from it, installs first in SetUp and removes last in
// TearDown, after the objects that use the pool are gone.
#pragma once
#include <string>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"

struct PoolAndLog {
    qlr::StaticBuffer* saved = nullptr;
    qlr::StaticBuffer* pool = nullptr;
    std::vector<std::string> log;

    void Install(qlr::uint poolSize, qlr::uint poolFlags = qlr::SBF_THREADSAFE)
    {
        saved = qlr::g_pStatic;
        pool = qlr::CreateStaticBuffer(poolSize, poolFlags);
        qlr::g_pStatic = pool;
        m_PreviousSink = qlr::SetLogSeamSink(
            [](int level, const char* text, void* user) {
                static_cast<std::vector<std::string>*>(user)->push_back(std::to_string(level) + ":" + text);
            },
            &log, &m_PreviousUser);
    }
    void Remove()
    {
        qlr::SetLogSeamSink(m_PreviousSink, m_PreviousUser);
        qlr::g_pStatic = saved;
        delete pool;
        pool = nullptr;
    }

private:
    qlr::LogSeamSink m_PreviousSink = nullptr;
    void* m_PreviousUser = nullptr;
};
