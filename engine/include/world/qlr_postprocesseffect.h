// A post-process effect as a world's cameras use it: a reference-counted
// item of type 7000 that makes a handle per material, is told before the
// frame is drawn and runs its pass with stage 0 first, 1 between and 2
// last. The post-process subsystem's effects implement it.
#pragma once

#include "core/qlr_item.h"

namespace qlr {

class BaseWorld;
class Material;
class Pipeline;

class QLR_API PostProcessEffect : public Item {
    QLR_TYPE_INFO(PostProcessEffect, Item, 7000)
public:
    virtual uint CreateInstance(Material*) { return 0; }
    virtual void ReleaseInstance(uint) {}
    virtual void PostProcess(uint stage, Pipeline*, uint camera, BaseWorld*, uint handle, Material*) = 0;
    // Called by the world's outermost pass of the camera while it files the
    // frame, before the frame is drawn and post-processed.
    virtual void BeforeRender(Pipeline*, uint /*camera*/, BaseWorld*, uint /*handle*/, Material*) {}
};

} // namespace qlr
