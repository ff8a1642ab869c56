// A world file's entity data, read by the current entity manager on the
// busy job's thread; null when it cannot be read, or when its text ends
// inside an entity (a file cut short makes no world). The caller releases
// the data; Reason says why there is none.
#pragma once

#include <string>

#include "ZeveDed/Shell/BusyJob.h"
#include "core/qlr_logseam.h"
#include "world/qlr_entitydata.h"
#include "world/qlr_entityfilefault.h"
#include "world/qlr_entitymanager.h"

class EntityDataJob : public BusyJob {
public:
    explicit EntityDataJob(const std::string& file) : m_file(file) {}
    bool DoWork(void*) override
    {
        m_fault = qlr::EntityFileFault::MISSING;
        if (qlr::g_pEntityManager)
            m_data = qlr::g_pEntityManager->ReadEntityFile(qlr::CStr(m_file.c_str()),
                                                           qlr::EntityManager::MODE_RUNTIME, nullptr, m_fault);
        if (m_data && m_fault != qlr::EntityFileFault::NONE) {
            m_data->Release();
            m_data = nullptr;
        }
        return m_data != nullptr;
    }

    // Why a file gives no data, as the message of its world tells it.
    static const char* Reason(qlr::EntityFileFault fault)
    {
        switch (fault) {
        case qlr::EntityFileFault::NONE: break;
        case qlr::EntityFileFault::MISSING: return "no such file";
        case qlr::EntityFileFault::CANNOT_READ: return "the file cannot be read";
        case qlr::EntityFileFault::NOT_ENTITY: return "not an entity file";
        case qlr::EntityFileFault::UNKNOWN_CLASS: return "it names an entity class the game does not know";
        case qlr::EntityFileFault::ENDS_EARLY: return "the file ends inside an entity (cut short)";
        case qlr::EntityFileFault::UNREADABLE: break;
        }
        return "its entities cannot be read";
    }
    const char* Reason() const { return Reason(m_fault); }
    // The reason when the data read but no world could be made of it.
    static constexpr const char* Unbuilt = "the world cannot be built from its entities";
    // The one line that tells why a world file does not load.
    static void Report(const std::string& file, const char* reason)
    {
        qlr::LogSeamF(4, "!!! Cannot load world %s: %s", file.c_str(), reason);
    }

    std::string m_file;
    qlr::EntityData* m_data = nullptr;
    qlr::EntityFileFault m_fault = qlr::EntityFileFault::NONE;
};
