#include "standins/qlr_standinpostprocessmanager.h"

#include "core/qlr_modulemakers.h"
#include "core/qlr_shellmodulelog.h"

namespace qlr {

namespace {

// The post-process manager the shell's module table makes.
[[maybe_unused]] const bool g_bChosen = SetModuleMaker(MODULE_POSTPROCESSMANAGER, []() -> Module* {
    RecordShellModuleCall("PostProcessManager");
    return new StandInPostProcessManager();
});

} // namespace

} // namespace qlr
