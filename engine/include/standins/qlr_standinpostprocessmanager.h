// Stand-in: the post-process manager until the post-process subsystem
// exists; it has no effects. Chosen by its module maker
// (MODULE_POSTPROCESSMANAGER); the shell's module table makes it, but it is
// made current only by whoever sets it.
#pragma once

#include "world/qlr_postprocessmanager.h"

namespace qlr {

class QLR_API StandInPostProcessManager : public PostProcessManager {
public:
    PostProcessEffect* FindOrCreate(CStr) override { return nullptr; }
};

} // namespace qlr
