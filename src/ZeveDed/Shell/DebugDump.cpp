#include "ZeveDed/Shell/DebugDump.h"

#include <cstring>

#include "ZeveDed/Shell/DebugDumpSource.h"
#include "core/qlr_logseam.h"

bool DebugDump::Dump(const char* name)
{
    if (name && std::strcmp(name, "discovery") == 0) {
        DumpDiscovery();
        return true;
    }
    return false;
}

void DebugDump::DumpDiscovery()
{
    qlr::LogSeamF(0, "--[ Discovery Info ]--------------");
    const int count = m_source.DumpIslandCount();
    for (int i = 0; i < count; ++i) {
        const char* name = m_source.DumpIslandTemplateName(i);
        qlr::LogSeamF(0, "  %s, discovered %d", name ? name : "", static_cast<int>(m_source.DumpIslandDiscoveries(i)));
    }
}
