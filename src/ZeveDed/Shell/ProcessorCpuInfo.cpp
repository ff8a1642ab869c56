#include "ZeveDed/Shell/ProcessorCpuInfo.h"

#include <cstdio>

ProcessorCpuInfo::ProcessorCpuInfo(plat::ICpuid& cpuid) : m_info(cpuid)
{
    m_info.Query();
}

unsigned ProcessorCpuInfo::GetFeatures() const
{
    return m_info.GetFeatures();
}

std::string ProcessorCpuInfo::GetDescription() const
{
    char text[96];
    std::snprintf(text, sizeof text, "processor %s: %u packages, %u logical processors, features 0x%02x",
                  m_info.GetVendor(), unsigned{m_info.GetPackages()}, unsigned{m_info.GetLogicalProcessors()},
                  unsigned{m_info.GetFeatures()});
    return text;
}
