#include "ZeveDed/Shell/ProcessorCpuInfo.h"

#include "core/qlr_logseam.h"

ProcessorCpuInfo::ProcessorCpuInfo(plat::ICpuid& cpuid) : m_info(cpuid)
{
    m_info.Query();
    qlr::LogSeamF(0, "processor %s: %u packages, %u logical processors, features 0x%02x", m_info.GetVendor(),
                  unsigned{m_info.GetPackages()}, unsigned{m_info.GetLogicalProcessors()},
                  unsigned{m_info.GetFeatures()});
}

unsigned ProcessorCpuInfo::GetFeatures() const
{
    return m_info.GetFeatures();
}
