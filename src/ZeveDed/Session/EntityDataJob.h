// A world file's entity data, read by the current entity manager on the
// busy job's thread; null when it cannot be read. The caller releases it.
#pragma once

#include <string>

#include "ZeveDed/Shell/BusyJob.h"
#include "world/qlr_entitydata.h"
#include "world/qlr_entitymanager.h"

class EntityDataJob : public BusyJob {
public:
    explicit EntityDataJob(const std::string& file) : m_file(file) {}
    bool DoWork(void*) override
    {
        if (qlr::g_pEntityManager)
            m_data = qlr::g_pEntityManager->LoadEntityData(qlr::CStr(m_file.c_str()),
                                                           qlr::EntityManager::MODE_RUNTIME, nullptr);
        return m_data != nullptr;
    }

    std::string m_file;
    qlr::EntityData* m_data = nullptr;
};
