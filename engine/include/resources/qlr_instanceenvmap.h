// The environment map the world chose for an instance of a visual object,
// which the instance keeps for the views that follow (VObjectInstance::
// GetEnvMap). The world's own record (MEnvMap, world/qlr_baseworld.h)
// derives from it.
#pragma once
#include "qlr_api.h"

namespace qlr {

struct QLR_API InstanceEnvMap {
protected:
    InstanceEnvMap() = default;
    InstanceEnvMap(const InstanceEnvMap&) = default;
    InstanceEnvMap& operator=(const InstanceEnvMap&) = default;
    ~InstanceEnvMap() = default;
};

} // namespace qlr
