// A script object that an AI event keeps until it runs: a reference taken
// through the instance's hooks, and its serial, so that one the scripts
// deleted meanwhile reads as null and is not released.
#pragma once

#include "script/qlr_instanceref.h"

namespace game {

class AIEventInstance {
public:
    explicit AIEventInstance(qlr::Instance* instance) : m_instance(instance)
    {
        if (qlr::Instance* live = m_instance.Get())
            live->AddInstanceRef();
    }
    AIEventInstance(const AIEventInstance&) = delete;
    AIEventInstance& operator=(const AIEventInstance&) = delete;
    ~AIEventInstance()
    {
        if (qlr::Instance* live = m_instance.Get())
            live->ReleaseInstance();
    }
    qlr::Instance* Get() const { return m_instance.Get(); }

private:
    qlr::InstanceRef m_instance;
};

} // namespace game
