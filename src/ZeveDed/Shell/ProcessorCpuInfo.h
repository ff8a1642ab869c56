// The shell's processor information over the game's processor record: the
// record is filled when this is made, and the processor found is logged.
#pragma once

#include "ZeveDed/Core/ProcessorInfo.h"
#include "ZeveDed/Shell/CpuInfo.h"

class ProcessorCpuInfo : public CpuInfo {
public:
    explicit ProcessorCpuInfo(plat::ICpuid& cpuid = plat::GetMachineCpuid());

    unsigned GetFeatures() const override;
    const ProcessorInfo& GetInfo() const { return m_info; }

private:
    ProcessorInfo m_info;
};
