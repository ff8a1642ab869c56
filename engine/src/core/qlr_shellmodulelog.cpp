#include "core/qlr_shellmodulelog.h"

#include "common/qlr_strings.h"

namespace qlr {

namespace {

BaseString<CStrTraits>& Log()
{
    static auto* s_pLog = new BaseString<CStrTraits>();
    return *s_pLog;
}

} // namespace

const char* GetShellModuleLog()
{
    return Log().cstr();
}

void ClearShellModuleLog()
{
    Log().Empty();
}

void RecordShellModuleCall(const char* call)
{
    Log() += call;
    Log() += ";";
}

} // namespace qlr
