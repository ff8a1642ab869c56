// What worlds and effects ask of the post-process manager: an effect of a
// name (with a reference for the caller), taking an effect out of the
// manager's set, and the post-process quality level. The post-process
// manager module implements it and publishes itself as the current one when
// the engine inserts it (Module::SetCurrent); worlds ask the current manager
// only, and none is current until one is published.
#pragma once

#include "common/qlr_strings.h"
#include "core/qlr_module.h"

namespace qlr {

class PostProcessEffect;

class QLR_API PostProcessManagerBase : public Module {
public:
    using Module::SetCurrent;
    // The current manager (null: none); the caller keeps it.
    static PostProcessManagerBase* GetCurrent();
    static void SetCurrent(PostProcessManagerBase* manager);

    // The effect whose type name is `name`, with a reference the caller
    // releases; null when the manager cannot make one of that name.
    virtual PostProcessEffect* FindOrCreate(CStr name) = 0;
    // Takes the effect out of this manager's set; false when it is not
    // registered with this manager.
    virtual bool Remove(PostProcessEffect* effect) = 0;
    // The post-process quality level, 0 to 10.
    virtual uint GetRenderSettings() const = 0;
};

} // namespace qlr
