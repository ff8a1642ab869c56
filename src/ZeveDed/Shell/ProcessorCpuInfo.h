// The shell's processor information over the game's processor record, which
// is filled when this is made.
#pragma once

#include "ZeveDed/Core/ProcessorInfo.h"
#include "ZeveDed/Shell/CpuInfo.h"

class ProcessorCpuInfo : public CpuInfo {
public:
    explicit ProcessorCpuInfo(plat::ICpuid& cpuid = plat::GetMachineCpuid());

    unsigned GetFeatures() const override;
    // "processor <vendor>: <n> packages, <n> logical processors, features 0x<byte>"
    std::string GetDescription() const override;
    const ProcessorInfo& GetInfo() const { return m_info; }

private:
    ProcessorInfo m_info;
};
