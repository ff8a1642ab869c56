// The post-process manager as a world's cameras use it: its effect of a
// name, with a reference added for the caller (null when it has none of
// that name). The post-process subsystem's module implements it; until that
// subsystem exists its stand-in does (the shell's module table makes it
// through its module maker). Worlds ask the current manager only; none is
// current until one is set.
#pragma once

#include "common/qlr_strings.h"
#include "core/qlr_module.h"

namespace qlr {

class PostProcessEffect;

class QLR_API PostProcessManager : public Module {
    QLR_TYPE_INFO(PostProcessManager, Module, MODULE_POSTPROCESSMANAGER)
public:
    using Module::SetCurrent;
    // The current manager (null: none); the caller keeps it.
    static PostProcessManager* GetCurrent();
    static void SetCurrent(PostProcessManager* manager);

    virtual PostProcessEffect* FindOrCreate(CStr name) = 0;
    // The quality the effects are set up for (0 when the manager has none).
    virtual int GetRenderSetting() const { return 0; }
};

} // namespace qlr
