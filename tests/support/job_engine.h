// An engine of nothing but its two job threads, "JobManager1" and
// "JobManager2", for the work that the engine's code hands to them. Current
// while it lives.
#pragma once

#include "core/qlr_services.h"
#include "core/qlr_threadmanager.h"

namespace qlr_test {

class JobEngine final : public qlr::EngineService {
public:
    JobEngine()
    {
        first.Start(0, "JobManager1");
        second.Start(0, "JobManager2");
        m_pPrevious = qlr::GetEngineService();
        qlr::SetEngineService(this);
    }
    ~JobEngine()
    {
        qlr::SetEngineService(m_pPrevious);
        first.WaitForIdle();
        second.WaitForIdle();
    }
    JobEngine(const JobEngine&) = delete;
    JobEngine& operator=(const JobEngine&) = delete;

    double GetTimeSlice() const override { return 0.0; }
    qlr::uint GetSignedUsers() override { return 1; }
    qlr::SettingsElement* GetSettingsElement(qlr::CStr) override { return nullptr; }
    void BeforeReset() override {}
    void AfterReset() override {}
    qlr::CThreadManager* GetThreadManager(qlr::uint slot) const override
    {
        return slot == 0 ? &first : slot == 1 ? &second : nullptr;
    }

    mutable qlr::CThreadManager first{256};
    mutable qlr::CThreadManager second{256};

private:
    qlr::EngineService* m_pPrevious = nullptr;
};

} // namespace qlr_test
